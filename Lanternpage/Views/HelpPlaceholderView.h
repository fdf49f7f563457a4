#pragma once

#include <QWidget>

class QLabel;

namespace lanternpage {

// An empty pane's message: a symbol over a title and a line of explanation, centred.
class HelpPlaceholderView : public QWidget {
    Q_OBJECT
public:
    HelpPlaceholderView(const QString& symbolName, const QString& title, const QString& description,
                        QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const;
    QString description() const;

private:
    QLabel* title_;
    QLabel* description_;
};

} // namespace lanternpage
