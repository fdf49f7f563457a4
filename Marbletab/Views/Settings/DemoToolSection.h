#pragma once

#include "Marbletab/Services/DemoMode/DemoCaptureAppearance.h"
#include "Marbletab/Services/DemoMode/DemoScenario.h"

#include <QList>
#include <QWidget>

#include <functional>

class DemoModeController;
class QPushButton;
class SegmentedPicker;
class QVBoxLayout;
class SettingsRouter;
class SettingsSection;

// The demo tools of the General tab, shown while "Demo & screenshots…" is open: a scenario starts
// demo mode, "Stop Demo Mode" ends it, and the capture appearance forces light or dark for paired
// screenshots. While demo mode is on a banner says so above everything else. The picker reads
// the application's appearance each time the section comes on screen.
class DemoToolSection : public QWidget {
    Q_OBJECT
public:
    struct Dependencies {
        DemoModeController* controller = nullptr;
        // The appearance in effect and the one to force (live: the appearance manager).
        std::function<DemoCaptureAppearance()> currentAppearance;
        std::function<void(DemoCaptureAppearance)> applyAppearance;
        static Dependencies live();
    };

    DemoToolSection(Dependencies dependencies, SettingsRouter& router, QWidget* parent = nullptr);

    QWidget* banner() const { return banner_; }
    QPushButton* stopButton() const { return stop_; }
    const QList<QPushButton*>& scenarioButtons() const { return scenarios_; }
    SegmentedPicker* appearancePicker() const { return appearance_; }
    DemoCaptureAppearance captureAppearance() const { return captureAppearance_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void setCaptureAppearance(DemoCaptureAppearance appearance);

    Dependencies d_;
    DemoCaptureAppearance captureAppearance_;
    QVBoxLayout* layout_;
    SettingsSection* activeSection_;
    QWidget* banner_;
    SettingsSection* idleStopSection_;
    QPushButton* stop_;
    QList<QPushButton*> scenarios_;
    SegmentedPicker* appearance_;
};
