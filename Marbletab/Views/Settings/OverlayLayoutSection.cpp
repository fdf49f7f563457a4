/*
 * Builds the layout pickers, the "Minimal panel" checkbox and a collapsible group of further
 * switches. Two sources drive it: settings changes run refresh(), which reloads the pickers and
 * the checkbox, and the router's expanded groups run refreshGroup(), which creates or destroys the
 * group's widgets. User input goes the other way, into the settings, the model or the router, and
 * the display follows from their signals. The model handles minimal panel and height, where one
 * control does not map straight onto one key.
 */
#include "Marbletab/Views/Settings/OverlayLayoutSection.h"

#include "Marbletab/Models/PanelDensity.h"
#include "Marbletab/Utilities/SettingsKeys.h"
#include "Marbletab/Views/Settings/NativeDisclosure.h"
#include "Marbletab/Views/Common/SegmentedPicker.h"
#include "Marbletab/Views/Settings/SettingsHighlight.h"
#include "Marbletab/Views/Settings/SettingsRouter.h"
#include "Marbletab/Views/Settings/SettingsSection.h"
#include "Marbletab/Views/Settings/SettingsToggle.h"
#include "Platform/UserDefaults.h"

#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// `custom` is left out because it names no fixed height to offer. When it is the current preset,
// its tag matches no option here.
const QList<OverlayHeightPreset> offeredHeights{OverlayHeightPreset::small, OverlayHeightPreset::medium,
                                                OverlayHeightPreset::large, OverlayHeightPreset::tall};

QString heightTitle(OverlayHeightPreset preset)
{
    // Without a default case, the compiler can warn when a new preset lacks a title. The return
    // after the switch covers values outside the enumerators.
    switch (preset) {
    case OverlayHeightPreset::small: return QStringLiteral("Small");
    case OverlayHeightPreset::medium: return QStringLiteral("Medium");
    case OverlayHeightPreset::large: return QStringLiteral("Large");
    case OverlayHeightPreset::tall: return QStringLiteral("Tall");
    case OverlayHeightPreset::custom: return QStringLiteral("Custom");
    }
    return {};
}

} // namespace

// Both callbacks are moved into members, so the body must use `chromeShortcut_`; the parameter of
// nearly the same name is left in an unspecified state. The member is also needed later, when
// refreshGroup() builds a tooltip.
OverlayLayoutSection::OverlayLayoutSection(platform::UserDefaults& settings, SettingsRouter& router,
                                           std::function<QString()> chromeShortcut, std::function<void()> applyHeight,
                                           QWidget* parent)
    : QWidget(parent)
    , settings_(settings)
    , router_(router)
    , chromeShortcut_(std::move(chromeShortcut))
    , model_(settings, std::move(applyHeight))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);

    auto* section = new SettingsSection(QStringLiteral("Layout"), this);
    density_ = new SegmentedPicker(QStringLiteral("Panel layout"),
                                   {{QStringLiteral("Full"), QStringLiteral("full")},
                                    {QStringLiteral("Compact"), QStringLiteral("compact")},
                                    {QStringLiteral("List"), QStringLiteral("list")}},
                                   section->card());
    density_->setToolTip(QStringLiteral(
        "Full = thumbnails, multi-line preview, metadata and tags. Compact = the same rows, tighter. List = one line "
        "per item (leading glyph + a single line); images show a label, not a thumbnail. \"Minimal panel\" below is "
        "separate — it hides the window's tabs/search/toolbar, not the rows."));
    position_ = new SegmentedPicker(QStringLiteral("Position"),
                                    {{QStringLiteral("Auto"), QStringLiteral("auto")},
                                     {QStringLiteral("Below caret"), QStringLiteral("below")},
                                     {QStringLiteral("Above caret"), QStringLiteral("above")}},
                                    section->card());
    position_->setToolTip(QStringLiteral("Auto flips the panel above the caret when there isn't room below; Above also "
                                         "puts the newest item nearest the caret."));
    QList<SegmentedPicker::Option> heights;
    // The tag is the preset's text form, which the picked handler below turns back into a preset
    // with fromString().
    for (OverlayHeightPreset preset : offeredHeights)
        heights.push_back({heightTitle(preset), toString(preset)});
    height_ = new SegmentedPicker(QStringLiteral("Height"), heights, section->card());
    height_->setToolTip(QStringLiteral(
        "Overlay height: Small, Medium, Large, or Tall. Each is clamped to fit the screen, so Tall is \"as tall as "
        "fits\". You can also drag the panel's top or bottom edge for a custom height — the picker then shows no "
        "selection."));
    section->addRow(density_);
    section->addRow(position_);
    section->addRow(height_);
    SettingsHighlight::attach(density_, QStringLiteral("general.panelDensity"), router_);
    SettingsHighlight::attach(position_, QStringLiteral("general.position"), router_);
    SettingsHighlight::attach(height_, QStringLiteral("general.overlayHeight"), router_);
    layout->addWidget(section);

    auto* visible = new SettingsSection(QStringLiteral("Visible controls"), this);
    minimal_ = new QCheckBox(QStringLiteral("Minimal panel"), visible->card());
    minimal_->setToolTip(QStringLiteral("Hide tabs, filter bar, toolbar, and search. %1 or Ctrl+/ toggles this from "
                                        "the overlay; in a hidden-search panel, just start typing to search.")
                             .arg(chromeShortcut_()));
    visible->addRow(minimal_);
    SettingsHighlight::attach(minimal_, QStringLiteral("general.minimalPanel"), router_);
    visible->addCaption(QStringLiteral("Hide the bars for a simpler panel. Search stays within reach."));
    disclosure_ = new NativeDisclosure(QStringLiteral("Customize visible controls…"), visible->card());
    visible->addRow(disclosure_);
    // This empty holder stays in the section for good, so a group that is destroyed and created
    // again comes back in the same place below the disclosure.
    groupSlot_ = new QWidget(visible->card());
    auto* slotLayout = new QVBoxLayout(groupSlot_);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    visible->addRow(groupSlot_);
    layout->addWidget(visible);

    connect(density_, &SegmentedPicker::picked, this,
            [this](const QString& tag) { SettingsKeys::panelDensity.write(settings_, tag); });
    connect(position_, &SegmentedPicker::picked, this,
            [this](const QString& tag) { SettingsKeys::overlaySide.write(settings_, tag); });
    // A tag that names no preset becomes `custom`, which has no height, so the model stores
    // nothing.
    connect(height_, &SegmentedPicker::picked, this, [this](const QString& tag) {
        model_.setHeightPreset(fromString<OverlayHeightPreset>(tag).value_or(OverlayHeightPreset::custom));
    });
    // `toggled` also fires when code changes the box, which is why refresh() blocks the signal.
    connect(minimal_, &QCheckBox::toggled, this, [this](bool on) { model_.setMinimalPanel(on); });
    // The router owns the expanded state. The header's chevron turns only when
    // expandedGroupsChanged comes back and refreshGroup() passes the state on.
    connect(disclosure_, &NativeDisclosure::toggleRequested, this,
            [this](bool expanded) { router_.setExpanded(SettingsDisclosureGroup::visibleControls, expanded); });
    connect(&router_, &SettingsRouter::expandedGroupsChanged, this, &OverlayLayoutSection::refreshGroup);
    connect(&settings_, &platform::UserDefaults::valueChanged, this, &OverlayLayoutSection::refresh);
    refresh();
    refreshGroup();
}

QList<QCheckBox*> OverlayLayoutSection::visibleControlToggles() const
{
    // `group_` is a QPointer, so it reads as null once the group has been destroyed, and the list
    // is then empty.
    return group_ ? group_->findChildren<QCheckBox*>() : QList<QCheckBox*>();
}

void OverlayLayoutSection::refresh()
{
    // Stored values no option has select nothing and stay as stored.
    density_->setCurrent(SettingsKeys::panelDensity.read(settings_));
    position_->setCurrent(SettingsKeys::overlaySide.read(settings_));
    height_->setCurrent(toString(model_.heightPreset()));
    // Without the blocker, showing a state would act like a user's click. Say all four bars are on
    // and the override is 1: minimalPanel() is true, the box gets checked, and
    // setMinimalPanel(true) would then switch off all four stored bars and reset the override.
    const QSignalBlocker blocker(minimal_);
    minimal_->setChecked(model_.minimalPanel());
}

// Brings the group's widgets in line with the router. They exist only while the group is expanded,
// so pointers to its switches must not be kept across a collapse.
void OverlayLayoutSection::refreshGroup()
{
    const bool expanded = router_.isExpanded(SettingsDisclosureGroup::visibleControls);
    disclosure_->setExpanded(expanded);
    if (!expanded) {
        // Deleting null is harmless when the group is already closed. Otherwise the switches go
        // with their parent and the QPointer clears itself, so the next expansion builds afresh.
        delete group_;
        return;
    }
    // The signal can also arrive while this group is already open; returning here avoids a second
    // set of switches.
    if (group_)
        return;
    group_ = new QWidget(groupSlot_);
    auto* rows = new QVBoxLayout(group_);
    rows->setContentsMargins(16, 0, 0, 0);
    // The new value is ignored: whichever way a bar was switched, the override has to be cleared
    // so that the switches decide again.
    const auto barSwitched = [this](bool) { model_.barSwitched(); };
    // One entry per switch, in display order. `isBar` marks those that count towards minimal
    // panel; the last entry only governs reopening, so switching it must leave the override alone.
    const struct {
        const char* title;
        SettingsKey<bool> key;
        const char* anchor;
        bool isBar;
    } toggles[] = {
        {"Show tabs", SettingsKeys::showOverlayTabs, "general.showTabs", true},
        {"Show filter bar", SettingsKeys::showOverlayFilterBar, "general.showFilterBar", true},
        {"Show toolbar", SettingsKeys::showOverlayToolbar, "general.showToolbar", true},
        {"Show search", SettingsKeys::showOverlaySearch, "general.showSearch", true},
        {"Restore these controls on reopen", SettingsKeys::resetChromeOnReopen, "general.resetChromeOnReopen", false},
    };
    for (const auto& t : toggles) {
        // For a row that is not a bar, nullptr converts to an empty std::function, meaning no
        // callback.
        auto* toggle = new SettingsToggle(QString::fromUtf8(t.title), t.key, settings_, group_,
                                          t.isBar ? std::function<void(bool)>(barSwitched) : nullptr);
        rows->addWidget(toggle);
        SettingsHighlight::attach(toggle, QString::fromUtf8(t.anchor), router_);
        if (t.key.key() == SettingsKeys::showOverlaySearch.key())
            toggle->setToolTip(QStringLiteral("When off, the search bar is hidden until you type (type-ahead reveals "
                                              "it) or press / or Ctrl+F."));
        else if (!t.isBar)
            toggle->setToolTip(QStringLiteral("When on, hiding chrome with %1 or Ctrl+/ lasts only for the current "
                                              "panel session — reopening the overlay restores this layout. When off, "
                                              "minimal mode stays until you toggle it back.")
                                   .arg(chromeShortcut_()));
    }
    groupSlot_->layout()->addWidget(group_);
}
