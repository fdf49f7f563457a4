/*
 * Lays out two cards of switches for how the overlay behaves, plus a picker for the row-number
 * badge. Each switch is handed its settings key when it is built, while the picker's choice is
 * written by a handler in the constructor. A settings change runs refresh(), which updates the two
 * widgets that depend on stored values but are not switches: the row-number caption and the badge
 * picker. The constructor calls refresh() once at the end to give them their first contents.
 */
#include "Marbletab/Views/Settings/OverlayBehaviorSection.h"

#include "Marbletab/Models/RowNumberBadgeStyle.h"
#include "Marbletab/Utilities/SettingsKeys.h"
#include "Marbletab/Views/Common/SegmentedPicker.h"
#include "Marbletab/Views/Settings/SettingsHighlight.h"
#include "Marbletab/Views/Settings/SettingsSection.h"
#include "Marbletab/Views/Settings/SettingsToggle.h"
#include "Marbletab/Views/Sheets/SheetWidgets.h"
#include "Platform/UserDefaults.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

// Makes the secondary-styled text rows that introduce a group of switches inside a card.
QLabel* subheadline(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    SheetWidgets::makeSecondary(label);
    return label;
}

} // namespace

// Both functions in `shortcuts` are called here while the tooltips are built, so both must be set:
// calling an empty std::function throws. The texts are fixed from then on, and `shortcuts` itself
// is not kept.
OverlayBehaviorSection::OverlayBehaviorSection(platform::UserDefaults& settings, SettingsRouter& router,
                                               const ShortcutTexts& shortcuts, QWidget* parent)
    : QWidget(parent)
    , settings_(settings)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);

    auto* behavior = new SettingsSection(QStringLiteral("Behavior"), this);
    QWidget* card = behavior->card();
    auto* rememberFilter = new SettingsToggle(QStringLiteral("Remember last filter"),
                                              SettingsKeys::rememberOverlayFilter, settings_, card);
    rememberFilter->setToolTip(QStringLiteral("When enabled, the type filter (All / Text / Links / Images / Files) "
                                              "survives closing and reopening the overlay. When off, every %1 opens "
                                              "on All.")
                                   .arg(shortcuts.summon()));
    auto* keepOpen = new SettingsToggle(QStringLiteral("Keep the overlay open"), SettingsKeys::keepOverlayOpen,
                                        settings_, card);
    keepOpen->setToolTip(QStringLiteral("When on, the overlay stays visible after you switch apps, click away, or "
                                        "paste — so you can grab several clips in a row. Escape or the summon ")
                         + QStringLiteral("hotkey still close it. Also toggles with ") + shortcuts.keepOpen()
                         + QStringLiteral(" (rebindable) and the pin ") + QStringLiteral("button in the overlay footer."));
    auto* rowNumbers = new SettingsToggle(QStringLiteral("Always show row numbers"), SettingsKeys::alwaysShowRowNumbers,
                                          settings_, card);
    rowNumbers->setToolTip(QStringLiteral("When on, the first nine overlay rows always show a 1–9 number you can paste "
                                          "with Ctrl+1–Ctrl+9. When off (default), the numbers appear only while you "
                                          "hold Ctrl."));
    // Created empty; refresh() supplies the wording, which depends on the switch above it.
    rowNumbersCaption_ = SheetWidgets::caption(QString(), card, true);
    // The tags are written to the settings as they stand, and refresh() selects by the text form
    // of the style, so they must match what toString() gives for it.
    badgeStyle_ = new SegmentedPicker(QStringLiteral("Badge style"),
                                      {{QStringLiteral("Bare digit"), QStringLiteral("bareDigit")},
                                       {QStringLiteral("Chip"), QStringLiteral("chip")}},
                                      card);
    badgeStyle_->setToolTip(QStringLiteral("How the 1–9 number looks: a plain accent-coloured digit, or a digit on a "
                                           "small rounded chip."));
    // The casts give the braced list a single element type, which the range-for needs since the
    // pointers have different classes. Rows are added in list order, which puts the caption
    // directly after the switch it explains.
    for (QWidget* row : {static_cast<QWidget*>(rememberFilter), static_cast<QWidget*>(keepOpen),
                         static_cast<QWidget*>(rowNumbers), static_cast<QWidget*>(rowNumbersCaption_),
                         static_cast<QWidget*>(badgeStyle_)})
        behavior->addRow(row);
    // These anchor strings are spelled again in OverlaySettingsView::anchors(), so a rename has to
    // be made in both places.
    SettingsHighlight::attach(rememberFilter, QStringLiteral("general.rememberLastFilter"), router);
    SettingsHighlight::attach(keepOpen, QStringLiteral("paste.keepOpen"), router);
    SettingsHighlight::attach(rowNumbers, QStringLiteral("paste.alwaysShowRowNumbers"), router);
    SettingsHighlight::attach(badgeStyle_, QStringLiteral("paste.badgeStyle"), router);
    layout->addWidget(behavior);

    auto* surfaces = new SettingsSection(QString(), this);
    // `card` now points at the second section, so the widgets created from here on get that card
    // as their parent.
    card = surfaces->card();
    QLabel* surfaceLabel = subheadline(QStringLiteral("Remember last surface on reopen"), card);
    surfaces->addRow(surfaceLabel);
    // One anchor stands for all three switches below, so it is attached to their shared label and
    // not to a single switch.
    SettingsHighlight::attach(surfaceLabel, QStringLiteral("general.stickySurface"), router);
    surfaces->addRow(new SettingsToggle(QStringLiteral("History"), SettingsKeys::stickyHistory, settings_, card));
    surfaces->addRow(new SettingsToggle(QStringLiteral("Saved"), SettingsKeys::stickySaved, settings_, card));
    auto* lists = new SettingsToggle(QStringLiteral("Lists"), SettingsKeys::stickyLists, settings_, card);
    lists->setToolTip(QStringLiteral(
        "When on, reopening the overlay returns to whichever surface was active when you last closed it. Each surface "
        "opts in independently; all off = every open starts on History. \"Saved\" covers the merged Saved ▾ pill (the "
        "default Saved group and any named groups). A restored Smart List re-resolves its results for the current "
        "open (Current App tracks the app you summoned over)."));
    surfaces->addRow(lists);
    surfaces->addRow(subheadline(QStringLiteral("Single-tap pill opens"), card));
    auto* savedGroup = new SettingsToggle(QStringLiteral("Saved → last-used group"), SettingsKeys::groupsOpenLastGroup,
                                          settings_, card);
    savedGroup->setToolTip(QStringLiteral(
        "When on, tapping the Saved pill (from another surface) jumps to the last reservoir you opened — Saved or a "
        "named group — instead of always the default Saved group. The chevron always opens the full picker."));
    auto* lastList = new SettingsToggle(QStringLiteral("Lists → last-used list"), SettingsKeys::listsOpenLastList,
                                        settings_, card);
    lastList->setToolTip(QStringLiteral(
        "When on, tapping the Lists pill (from another surface) jumps to the last list you opened instead of the "
        "built-in Current App list. The chevron always opens the full picker."));
    surfaces->addRow(savedGroup);
    surfaces->addRow(lastList);
    SettingsHighlight::attach(savedGroup, QStringLiteral("general.savedLastGroup"), router);
    SettingsHighlight::attach(lastList, QStringLiteral("general.listsLastList"), router);
    layout->addWidget(surfaces);

    // Only the setting is written here; the resulting valueChanged brings the picker up to date
    // through refresh().
    connect(badgeStyle_, &SegmentedPicker::picked, this,
            [this](const QString& tag) { SettingsKeys::rowNumberBadgeStyle.write(settings_, tag); });
    // Qt drops the signal's key argument because refresh() takes none, so a change to any key runs
    // it. That is harmless, as refresh() only reads settings and sets widgets.
    connect(&settings_, &platform::UserDefaults::valueChanged, this, &OverlayBehaviorSection::refresh);
    refresh();
}

// Finds a switch by its visible title, since the switches are not kept in members. The search
// covers all nested children and compares the whole text, so "Saved" does not match "Saved →
// last-used group". The first match wins, so titles must stay unique within this section; an
// unknown title gives null.
QCheckBox* OverlayBehaviorSection::toggle(const QString& title) const
{
    for (QCheckBox* box : findChildren<QCheckBox*>()) {
        if (box->text() == title)
            return box;
    }
    return nullptr;
}

void OverlayBehaviorSection::refresh()
{
    // The caption follows the stored value and not the checkbox, so it is also right after a
    // change made outside this page.
    rowNumbersCaption_->setText(SettingsKeys::alwaysShowRowNumbers.read(settings_)
                                    ? QStringLiteral("Rows 1–9 always show their Ctrl-number.")
                                    : QStringLiteral("Rows 1–9 show their Ctrl-number only while you hold Ctrl "
                                                     "(default)."));
    // The stored text is converted to a style and back, so the picker receives the tag of a real
    // style even if the stored text is not one. The setting itself is not rewritten.
    badgeStyle_->setCurrent(toString(rowNumberBadgeStyleOrChip(SettingsKeys::rowNumberBadgeStyle.read(settings_))));
}
