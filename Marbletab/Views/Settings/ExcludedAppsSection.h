#pragma once

#include "Platform/Workspace.h"

#include <QWidget>

#include <functional>
#include <vector>

class QPlainTextEdit;
class QMenu;
class QPushButton;
class SettingsRouter;

namespace platform {
class UserDefaults;
}

// "Excluded Apps": the names of applications whose copies are not kept, typed or picked from the
// running applications. Capture reads the list at every copy, so a change counts from the next one.
class ExcludedAppsSection : public QWidget {
    Q_OBJECT
public:
    struct Dependencies {
        // Lists the running applications; called off the main thread.
        std::function<std::vector<platform::RunningApp>()> runningApplications;
        // Runs work off the main thread.
        std::function<void(std::function<void()>)> runInBackground;
        static Dependencies live();
    };

    ExcludedAppsSection(Dependencies dependencies, platform::UserDefaults& settings, SettingsRouter& router,
                        QWidget* parent = nullptr);

    QPlainTextEdit* editor() const { return editor_; }
    QPushButton* addRunningAppButton() const { return addRunning_; }
    // The menu of running applications once they are listed.
    QMenu* runningAppsMenu() const { return menu_; }
    void listRunningApps();
    void exclude(const QString& appName);

Q_SIGNALS:
    void runningAppsListed();

private:
    void showRunningApps(const std::vector<platform::RunningApp>& apps);
    void refresh();

    Dependencies d_;
    platform::UserDefaults& settings_;
    QPlainTextEdit* editor_;
    QPushButton* addRunning_;
    QMenu* menu_;
};
