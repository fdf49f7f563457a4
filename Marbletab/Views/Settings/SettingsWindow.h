#pragma once

#include "Marbletab/Views/Settings/SettingsPanes.h"

#include <QTimer>
#include <QWidget>

class SettingsRouter;
class SettingsView;
class SettingsWindowPresenter;

namespace platform {
class UserDefaults;
}

// The settings window: an ordinary top-level window (in the task bar, never above other
// windows) holding the settings view in the selected theme. It remembers its frame and its tab
// in the settings, and announces itself to the presenter that brings it to the front.
class SettingsWindow : public QWidget {
    Q_OBJECT
public:
    SettingsWindow(SettingsPanes::Dependencies dependencies, SettingsRouter& router, platform::UserDefaults& defaults,
                   SettingsWindowPresenter& presenter, QWidget* parent = nullptr);
    ~SettingsWindow() override;

    SettingsView* view() const { return view_; }

    // Selects the tab the window showed last time.
    static void restoreRememberedTab(SettingsRouter& router, const platform::UserDefaults& defaults);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void saveGeometryNow();
    // Within the screen's available area, however tall the tabs' minimum: they scroll instead.
    void fitToScreen();

    platform::UserDefaults& defaults_;
    SettingsWindowPresenter& presenter_;
    SettingsView* view_;
    QTimer saveGeometry_;
};
