#pragma once

#include "Marbletab/Utilities/SettingsKey.h"
#include "Marbletab/Views/Settings/CleanupSectionModel.h"
#include "Marbletab/Views/Settings/DataToolsSection.h"
#include "Marbletab/Views/Settings/DemoToolSection.h"
#include "Marbletab/Views/Settings/LaunchAtLogin.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <memory>

class CleanupSection;
class NativeDisclosure;
class QCheckBox;
class SettingsRouter;

namespace platform {
class UserDefaults;
}

// The General tab: notifications, launch at login and allow-quit, the history cleanup section,
// the "Data & maintenance…" group with the data tools and the "Demo & screenshots…" group with the
// demo tools, which stays open while demo mode is on. "Launch at login" shows the login item
// on disk each time it is shown and whenever the window is activated again.
class GeneralSettingsView : public QWidget {
    Q_OBJECT
public:
    struct Dependencies {
        platform::UserDefaults* settings = nullptr;
        LaunchAtLogin::Dependencies launchAtLogin;
        CleanupSectionModel::Dependencies cleanup;
        DataToolsSection::Dependencies dataTools;
        DemoToolSection::Dependencies demoTools;
        static Dependencies live();
    };

    GeneralSettingsView(Dependencies dependencies, SettingsRouter& router, QWidget* parent = nullptr);

    // The anchors of the controls this tab can show.
    static QStringList anchors(const Dependencies& dependencies);

    QCheckBox* notificationsToggle() const { return notifications_; }
    QCheckBox* launchAtLoginToggle() const { return launchAtLogin_; }
    QCheckBox* allowQuitToggle() const { return allowQuit_; }
    CleanupSection* cleanupSection() const { return cleanup_; }
    NativeDisclosure* dataDisclosure() const { return dataDisclosure_; }
    // The data tools while their group is open.
    DataToolsSection* dataTools() const { return dataTools_; }
    NativeDisclosure* demoDisclosure() const { return demoDisclosure_; }
    // The demo tools while their group is open.
    DemoToolSection* demoTools() const { return demoTools_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QCheckBox* toggle(const QString& title, const SettingsKey<bool>& key, const QString& anchor, QWidget* parent);
    void refreshToggles();
    void refreshDataGroup();
    void refreshDemoGroup();
    void settingChanged(const QString& key);

    Dependencies d_;
    SettingsRouter& router_;
    LaunchAtLogin launch_;
    bool shown_ = false;
    QCheckBox* notifications_;
    QCheckBox* launchAtLogin_;
    QCheckBox* allowQuit_;
    CleanupSection* cleanup_;
    NativeDisclosure* dataDisclosure_;
    QWidget* dataSlot_;
    QPointer<DataToolsSection> dataTools_;
    NativeDisclosure* demoDisclosure_;
    QWidget* demoSlot_;
    QPointer<DemoToolSection> demoTools_;
};
