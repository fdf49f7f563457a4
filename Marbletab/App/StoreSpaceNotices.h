#pragma once

#include <QObject>
#include <QString>

#include <functional>

class StoreSpaceWarning;

// Tells the user in a desktop notice when the history cannot be saved because its disk is full,
// once for each such run of failed saves, and again when saving works again. Main thread only.
class StoreSpaceNotices : public QObject {
    Q_OBJECT
public:
    using Post = std::function<void(const QString& title, const QString& body)>;

    // Follows `warning` for as long as both live.
    StoreSpaceNotices(const StoreSpaceWarning& warning, Post post, QObject* parent = nullptr);

    static QString savedAgainTitle();
    static QString savedAgainBody();

private:
    Post post_;
};
