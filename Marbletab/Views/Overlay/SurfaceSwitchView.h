#pragma once

#include "Marbletab/Views/Overlay/SurfaceSwitcherModel.h"

#include <QWidget>

class SurfaceMenuPill;
class SurfacePillButton;

// The row of three pills at the top of the overlay's header: History, Saved and Lists, centred
// 6 apart. Shows a SurfaceSwitcherModel and reports taps; it switches nothing itself: the host
// hands groupRequested/smartListRequested/historyRequested to the view model's setReservoir and
// setSmartList, and opens the pickers on the two picker requests.
class SurfaceSwitchView : public QWidget {
    Q_OBJECT
public:
    explicit SurfaceSwitchView(QWidget* parent = nullptr);

    void setModel(const SurfaceSwitcherModel& model);
    const SurfaceSwitcherModel& model() const { return model_; }

    SurfacePillButton* historyPill() const { return history_; }
    SurfaceMenuPill* savedPill() const { return saved_; }
    SurfaceMenuPill* listsPill() const { return lists_; }

Q_SIGNALS:
    void historyRequested();
    void groupRequested(const std::shared_ptr<ClipboardCollection>& group);
    void smartListRequested(const std::shared_ptr<SmartList>& list);
    void groupPickerRequested();
    void listPickerRequested();

private:
    void perform(const SurfaceSwitcherModel::Action& action);

    SurfaceSwitcherModel model_;
    SurfacePillButton* history_;
    SurfaceMenuPill* saved_;
    SurfaceMenuPill* lists_;
};
