/*
 * Lays the three pills out in a row and turns their taps into requests. A tap asks the model for
 * an Action, and perform() emits the signal that matches its kind. Nothing here changes the model
 * in answer to a tap, so the pills keep their look until the host calls setModel().
 */
#include "Marbletab/Views/Overlay/SurfaceSwitchView.h"

#include "Marbletab/Views/Overlay/SurfacePill.h"

#include <QHBoxLayout>

SurfaceSwitchView::SurfaceSwitchView(QWidget* parent)
    : QWidget(parent)
    , history_(new SurfacePillButton(this))
    , saved_(new SurfaceMenuPill(this))
    , lists_(new SurfaceMenuPill(this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addStretch(1);
    row->addWidget(history_, 0, Qt::AlignVCenter);
    row->addWidget(saved_, 0, Qt::AlignVCenter);
    row->addWidget(lists_, 0, Qt::AlignVCenter);
    row->addStretch(1);

    // The label handlers read model_ when the tap comes, not when they are connected, so a later
    // setModel() needs no new connections.
    connect(history_, &QAbstractButton::clicked, this, [this] { perform(SurfaceSwitcherModel::historyTap()); });
    connect(saved_, &SurfaceMenuPill::labelTapped, this, [this] { perform(model_.savedLabelTap()); });
    connect(saved_, &SurfaceMenuPill::chevronTapped, this,
            [this] { perform(SurfaceSwitcherModel::savedChevronTap()); });
    connect(lists_, &SurfaceMenuPill::labelTapped, this, [this] { perform(model_.listsLabelTap()); });
    connect(lists_, &SurfaceMenuPill::chevronTapped, this,
            [this] { perform(SurfaceSwitcherModel::listsChevronTap()); });
    // Gives the pills content before the host supplies a model: with empty inputs History is
    // active and the other two have no target.
    setModel(SurfaceSwitcherModel::make({}));
}

void SurfaceSwitchView::setModel(const SurfaceSwitcherModel& model)
{
    model_ = model;
    history_->setPill(model_.history);
    saved_->setPill(model_.saved);
    lists_->setPill(model_.lists);
}

void SurfaceSwitchView::perform(const SurfaceSwitcherModel::Action& action)
{
    using Kind = SurfaceSwitcherModel::Action::Kind;
    switch (action.kind) {
    case Kind::showHistory: Q_EMIT historyRequested(); break;
    case Kind::showGroup: Q_EMIT groupRequested(action.group); break;
    case Kind::showSmartList: Q_EMIT smartListRequested(action.list); break;
    case Kind::openGroupPicker: Q_EMIT groupPickerRequested(); break;
    case Kind::openListPicker: Q_EMIT listPickerRequested(); break;
    }
}
