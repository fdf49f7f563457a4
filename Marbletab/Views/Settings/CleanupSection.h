#pragma once

#include "Marbletab/Views/Settings/CleanupSectionModel.h"
#include "Marbletab/Views/Settings/RetentionNarrowingSheet.h"

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QComboBox;
class SettingsRouter;

// The "History Cleanup" section of the General tab: the switch that arms automatic cleanup, the
// retention picker (enabled while the switch is on) and the sheet that asks before a shorter
// window is stored. It only stores the two settings; the sweep is capture's.
class CleanupSection : public QWidget {
    Q_OBJECT
public:
    CleanupSection(CleanupSectionModel::Dependencies dependencies, SettingsRouter& router, QWidget* parent = nullptr);
    // An open sheet goes with the section, and nothing is stored.
    ~CleanupSection() override;

    CleanupSectionModel& model() { return model_; }
    QCheckBox* cleanupSwitch() const { return switch_; }
    QComboBox* picker() const { return picker_; }
    // The open sheet, if any.
    RetentionNarrowingSheet* sheet() const { return sheet_; }

private:
    void refresh();
    void refreshSheet();

    CleanupSectionModel model_;
    QCheckBox* switch_;
    QComboBox* picker_;
    QPointer<RetentionNarrowingSheet> sheet_;
};
