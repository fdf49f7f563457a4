#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace platform {
class UserDefaults;
}

// Tells the user about the settings file, once per run each: that it could not be read at launch
// (it was kept aside under another name and Tovan started on its defaults), that a change could
// not be written (a full disk; the file keeps its last good contents and the change lasts only
// until Tovan quits), and that a change was refused because it would have made the file too large
// to read back. Main thread only.
class SettingsFileNotices : public QObject {
    Q_OBJECT
public:
    using Post = std::function<void(const QString& title, const QString& body)>;

    // Starts listening for failed writes of `settings`.
    SettingsFileNotices(platform::UserDefaults& settings, Post post, QObject* parent = nullptr);

    // Tells of a file the launch could not read, if there was one.
    void reportUnreadableFile();

    static QString unreadableTitle();
    static QString unreadableBody(const QString& keptFile);
    static QString writeFailedTitle();
    static QString writeFailedBody(const QString& error);
    static QString writeRefusedTitle();
    static QString writeRefusedBody();

private:
    platform::UserDefaults& settings_;
    Post post_;
    bool toldUnreadable_ = false;
    bool toldWriteFailed_ = false;
    bool toldWriteRefused_ = false;
};
