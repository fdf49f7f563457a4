#pragma once

#include "Marbletab/Views/Settings/AboutInfo.h"

#include <QMetaObject>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <functional>

class QPushButton;
class SettingsRouter;

// The About tab: icon, name, version and tagline, the feature list, help, welcome and update
// checks, and two pages of the web site. Entries whose windows the app does not have are empty
// and their buttons disabled.
class AboutView : public QWidget {
    Q_OBJECT
public:
    struct Dependencies {
        AboutInfo info;
        std::function<void()> openHelp;
        std::function<void()> showWelcome;
        std::function<void()> checkForUpdates;
        std::function<bool()> canCheckForUpdates;
        // Calls `changed` while `receiver` lives whenever canCheckForUpdates() may have changed.
        std::function<void(QObject* receiver, std::function<void()> changed)> observeUpdater;
        // Shows a web page in the default browser.
        std::function<void(const QUrl&)> openURL;
        static Dependencies live();
    };

    AboutView(Dependencies dependencies, SettingsRouter& router, QWidget* parent = nullptr);

    static QStringList anchors(const Dependencies& dependencies);

    QPushButton* helpButton() const { return help_; }
    QPushButton* welcomeButton() const { return welcome_; }
    QPushButton* updatesButton() const { return updates_; }

protected:
    bool event(QEvent* event) override;

private:
    void refreshUpdates();
    void refreshSymbols();

    Dependencies d_;
    QPushButton* help_;
    QPushButton* welcome_;
    QPushButton* updates_;
};
