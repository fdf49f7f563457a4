/*
 * Lays out the General tab and ties its controls to state kept elsewhere. A check box writes its
 * setting, and the store's change signal leads through settingChanged() back to the boxes, so
 * changes made in other places show up too. A disclosure does not unfold its group directly: it
 * asks the router, whose change signal runs refreshDataGroup() and refreshDemoGroup(), and these
 * create or delete the tool sections. The launch-at-login helper is synced when the tab appears
 * and when its window becomes active again.
 */
#include "Marbletab/Views/Settings/GeneralSettingsView.h"

#include "Chordwell/KeyCodes.h"
#include "Chordwell/KeyText.h"
#include "Marbletab/Services/DemoMode/DemoModeController.h"
#include "Marbletab/Utilities/SettingsKeys.h"
#include "Marbletab/Views/Settings/CleanupSection.h"
#include "Marbletab/Views/Settings/NativeDisclosure.h"
#include "Marbletab/Views/Settings/SettingsHighlight.h"
#include "Marbletab/Views/Settings/SettingsRouter.h"
#include "Marbletab/Views/Settings/SettingsSection.h"
#include "Platform/UserDefaults.h"

#include <QCheckBox>
#include <QEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

GeneralSettingsView::Dependencies GeneralSettingsView::Dependencies::live()
{
    Dependencies d;
    d.settings = &platform::UserDefaults::standard();
    d.launchAtLogin = LaunchAtLogin::Dependencies::live();
    d.cleanup = CleanupSectionModel::Dependencies::live();
    d.dataTools = DataToolsSection::Dependencies::live();
    d.demoTools = DemoToolSection::Dependencies::live();
    return d;
}

// `dependencies` is moved from, so all later code reads d_. Members are initialized in the order
// of their declaration, so d_ has to be declared before launch_, which is built from it.
// `settings` must not be null, as it is dereferenced here.
GeneralSettingsView::GeneralSettingsView(Dependencies dependencies, SettingsRouter& router, QWidget* parent)
    : QWidget(parent)
    , d_(std::move(dependencies))
    , router_(router)
    , launch_(d_.launchAtLogin, *d_.settings)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);

    auto* general = new SettingsSection(QStringLiteral("General"), this);
    notifications_ = toggle(QStringLiteral("Show notifications"), SettingsKeys::enableNotifications,
                            QStringLiteral("general.showNotifications"), general->card());
    launchAtLogin_ = toggle(QStringLiteral("Launch at login"), SettingsKeys::autoStartOnLogin,
                            QStringLiteral("general.launchAtLogin"), general->card());
    allowQuit_ = toggle(QStringLiteral("Allow quit"), SettingsKeys::allowQuit, QStringLiteral("general.allowQuit"),
                        general->card());
    const QString quitKey = chordwell::keyText(chordwell::Key::q, chordwell::Modifier::ctrl);
    allowQuit_->setToolTip(QStringLiteral("When off, %1 and the Quit menu item are blocked (with a reminder) so an "
                                          "accidental %1 can't take down the overlay. Restart still works. Turn this "
                                          "on to quit.")
                               .arg(quitKey));
    for (QCheckBox* box : {notifications_, launchAtLogin_, allowQuit_})
        general->addRow(box);
    layout->addWidget(general);

    cleanup_ = new CleanupSection(d_.cleanup, router_, this);
    layout->addWidget(cleanup_);

    auto* data = new SettingsSection(QString(), this);
    dataDisclosure_ = new NativeDisclosure(QStringLiteral("Data & maintenance…"), data->card());
    data->addRow(dataDisclosure_);
    layout->addWidget(data);
    // An empty holder that marks the place of the tools in the column. They can be added later
    // without working out a layout index, and land between their own disclosure and the demo
    // group.
    dataSlot_ = new QWidget(this);
    auto* slotLayout = new QVBoxLayout(dataSlot_);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(dataSlot_);

    auto* demo = new SettingsSection(QString(), this);
    demoDisclosure_ = new NativeDisclosure(QStringLiteral("Demo & screenshots…"), demo->card());
    demo->addRow(demoDisclosure_);
    layout->addWidget(demo);
    demoSlot_ = new QWidget(this);
    auto* demoSlotLayout = new QVBoxLayout(demoSlot_);
    demoSlotLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(demoSlot_);
    layout->addStretch(1);

    connect(dataDisclosure_, &NativeDisclosure::toggleRequested, this,
            [this](bool expanded) { router_.setExpanded(SettingsDisclosureGroup::dataMaintenance, expanded); });
    connect(&router_, &SettingsRouter::expandedGroupsChanged, this, &GeneralSettingsView::refreshDataGroup);
    connect(demoDisclosure_, &NativeDisclosure::toggleRequested, this,
            [this](bool expanded) { router_.setExpanded(SettingsDisclosureGroup::demoScreenshots, expanded); });
    connect(&router_, &SettingsRouter::expandedGroupsChanged, this, &GeneralSettingsView::refreshDemoGroup);
    // Demo mode turned on elsewhere (the tray's demo menu) opens the group too, so that its
    // banner and "Stop Demo Mode" are in sight.
    if (d_.demoTools.controller)
        connect(d_.demoTools.controller, &DemoModeController::activeChanged, this, &GeneralSettingsView::refreshDemoGroup);
    connect(d_.settings, &platform::UserDefaults::valueChanged, this, &GeneralSettingsView::settingChanged);
    // The signals connected above report only changes, so the state at the start is read once by
    // hand. If demo mode is already running, the last call also unfolds its group.
    refreshToggles();
    refreshDataGroup();
    refreshDemoGroup();
}

// Works from the dependencies alone, without a view. The ids of controls in folded groups are
// therefore listed too, although those controls do not exist until the group opens.
QStringList GeneralSettingsView::anchors(const Dependencies& dependencies)
{
    QStringList ids{
        QStringLiteral("general.showNotifications"), QStringLiteral("general.launchAtLogin"),
        QStringLiteral("general.allowQuit"),         QStringLiteral("general.historyCleanupEnabled"),
        QStringLiteral("general.historyRetention"),  QStringLiteral("advanced.importHistory"),
        QStringLiteral("advanced.exportHistory"),    QStringLiteral("advanced.clearLinkCache"),
        QStringLiteral("demo.scenario"),             QStringLiteral("demo.disable"),
        QStringLiteral("demo.appearance"),
    };
    // This id depends on the analytics dependency and is left out when that is not set.
    if (dependencies.dataTools.analytics)
        ids << QStringLiteral("advanced.resetStatistics");
    return ids;
}

// Connects only the direction from box to setting; the box stays unchecked until refreshToggles()
// loads the stored value. The key is copied into the handler, which outlives the reference passed
// in.
QCheckBox* GeneralSettingsView::toggle(const QString& title, const SettingsKey<bool>& key, const QString& anchor,
                                       QWidget* parent)
{
    auto* box = new QCheckBox(title, parent);
    SettingsHighlight::attach(box, anchor, router_);
    connect(box, &QCheckBox::toggled, this, [this, key](bool on) { key.write(*d_.settings, on); });
    return box;
}

void GeneralSettingsView::refreshToggles()
{
    const std::pair<QCheckBox*, SettingsKey<bool>> bound[] = {
        {notifications_, SettingsKeys::enableNotifications},
        {launchAtLogin_, SettingsKeys::autoStartOnLogin},
        {allowQuit_, SettingsKeys::allowQuit},
    };
    for (const auto& [box, key] : bound) {
        // Loading a value must not count as a click: without the blocker, setChecked() would emit
        // toggled and write the setting again from within its own change handler.
        const QSignalBlocker blocker(box);
        box->setChecked(key.read(*d_.settings));
    }
}

void GeneralSettingsView::settingChanged(const QString& key)
{
    // Any key reloads all three boxes, which is cheap and saves matching them one by one. The
    // login setting is passed on to launch_ only while the tab is on screen; a change made while
    // it is hidden updates just the box.
    refreshToggles();
    if (shown_ && key == SettingsKeys::autoStartOnLogin.key())
        launch_.setLaunchAtLogin(SettingsKeys::autoStartOnLogin.read(*d_.settings));
}

// Runs on every change of the router's groups, including the other group's, so it compares the
// wanted state with what exists. Open without tools creates them, folded with tools deletes them,
// and otherwise the tools are left alone, so unfolding the demo group does not reset a result
// shown here.
void GeneralSettingsView::refreshDataGroup()
{
    const bool expanded = router_.isExpanded(SettingsDisclosureGroup::dataMaintenance);
    dataDisclosure_->setExpanded(expanded);
    if (expanded && !dataTools_) {
        dataTools_ = new DataToolsSection(d_.dataTools, router_, dataSlot_);
        dataSlot_->layout()->addWidget(dataTools_);
    } else if (!expanded && dataTools_) {
        // Closing the group discards the tools' transient state, such as the last result.
        delete dataTools_;
    }
}

void GeneralSettingsView::refreshDemoGroup()
{
    // While demo mode runs the group cannot fold: it holds the only way out of demo mode. It stays
    // open when demo mode ends, until the user folds it.
    const bool demoActive = d_.demoTools.controller && d_.demoTools.controller->isActive();
    // With the group folded when demo mode starts, the request to the router emits its change
    // signal and this method runs again inside the call. That inner run finds the group expanded,
    // builds the tools and locks the disclosure, so the outer one has nothing left to do. The same
    // path reopens the group if it is folded through the router during demo mode.
    if (demoActive && !router_.isExpanded(SettingsDisclosureGroup::demoScreenshots)) {
        router_.setExpanded(SettingsDisclosureGroup::demoScreenshots, true); // comes back here
        return;
    }
    const bool expanded = router_.isExpanded(SettingsDisclosureGroup::demoScreenshots);
    demoDisclosure_->setExpanded(expanded);
    // Locks the disclosure against clicks while demo mode runs. When it ends, activeChanged leads
    // back here and unlocks it, with the group still expanded.
    demoDisclosure_->setEnabled(!demoActive);
    demoDisclosure_->setToolTip(demoActive ? QStringLiteral("Stays open while demo mode is on") : QString());
    if (expanded && !demoTools_) {
        demoTools_ = new DemoToolSection(d_.demoTools, router_, demoSlot_);
        demoSlot_->layout()->addWidget(demoTools_);
    } else if (!expanded && demoTools_) {
        // Destroying the widget also removes it from the slot's layout, so the slot shrinks back
        // to nothing.
        delete demoTools_;
    }
}

void GeneralSettingsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Set before the sync, so that a change of the login setting arriving during it already passes
    // the test in settingChanged().
    shown_ = true;
    launch_.syncFromService();
}

// Also reached when another tab covers this one. From here on, neither a settings change nor a
// window activation reaches launch_ until the next showEvent().
void GeneralSettingsView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    shown_ = false;
}

// The activation event comes both when the window gains and when it loses the focus;
// isActiveWindow() picks out the gain. A hidden tab skips the sync, since showEvent() does it on
// return.
void GeneralSettingsView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Back from the file manager or a terminal: the login item may have been changed by hand.
    if (event->type() == QEvent::ActivationChange && shown_ && isActiveWindow())
        launch_.syncFromService();
}
