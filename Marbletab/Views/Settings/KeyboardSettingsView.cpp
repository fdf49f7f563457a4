/*
 * Builds the tab once from the binders that exist at construction, then keeps its controls in step
 * by listening to the binders, their stores and the user defaults. An edit goes from a control to
 * a binder or a settings key, and the refresh methods read the stored state back into the
 * controls. The global recorder reports its candidate and recording state through callbacks; the
 * view keeps both, the first for the caption and the second for the destructor. The binders are
 * held weakly, so later callbacks test them before use.
 */
#include "Marbletab/Views/Settings/KeyboardSettingsView.h"

#include "Chordwell/KeyCodes.h"
#include "Chordwell/KeyText.h"
#include "Chordwell/ShortcutCaptionLabel.h"
#include "Chordwell/ShortcutRecorder.h"
#include "Marbletab/Utilities/SettingsKeys.h"
#include "Marbletab/Views/Common/TextStyle.h"
#include "Marbletab/Views/Common/ThemedContainer.h"
#include "Marbletab/Views/Settings/GlobalHotkeyCaption.h"
#include "Marbletab/Views/Settings/KeyboardFixedKeys.h"
#include "Marbletab/Views/Settings/SettingsHighlight.h"
#include "Marbletab/Views/Settings/SettingsSection.h"
#include "Platform/IconTheme.h"
#include "Platform/Logging.h"
#include "Platform/UserDefaults.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

using namespace chordwell;
using Traits = ShortcutActionTraits<TovanShortcutAction>;

TOVAN_LOGGING_CATEGORY(lcKeyboardSettings, "KeyboardSettings")

namespace {

constexpr GlobalHotkeyAction kToggle = GlobalHotkeyAction::toggleOverlay;

// A key text on a small gray chip in the fixed-pitch body font.
QLabel* keyChip(const QString& text, QWidget* parent)
{
    auto* chip = new QLabel(text, parent);
    chip->setFont(textStyleFont(TextStyle::body, true));
    chip->setStyleSheet(QStringLiteral("QLabel { background: rgba(128, 128, 128, 51); border-radius: 4px;"
                                       " padding: 4px 8px; }"));
    return chip;
}

// A label on the left, a key chip on the right.
QWidget* keyRow(const QString& label, const QString& keys, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(label, row));
    layout->addStretch(1);
    layout->addWidget(keyChip(keys, row));
    return row;
}

} // namespace

KeyboardSettingsView::Dependencies KeyboardSettingsView::Dependencies::live()
{
    // Only the settings are filled in. The binder getters and the sync callback stay empty until
    // the caller sets them, and the tab then counts as having no binders.
    Dependencies d;
    d.settings = &platform::UserDefaults::standard();
    return d;
}

const QStringList& KeyboardSettingsView::categoryOrder()
{
    // These strings must equal what Traits::category returns, because actions compares them. A
    // category missing from this list gets neither a section nor anchors.
    static const QStringList order{QStringLiteral("Filters"), QStringLiteral("Surfaces"), QStringLiteral("Actions")};
    return order;
}

std::vector<TovanShortcutAction> KeyboardSettingsView::actions(const QString& category)
{
    // Filters by exact string match; an unknown category gives an empty vector.
    std::vector<TovanShortcutAction> found;
    for (TovanShortcutAction action : Traits::allCases()) {
        if (Traits::category(action) == category)
            found.push_back(action);
    }
    return found;
}

QStringList KeyboardSettingsView::anchors(const Dependencies& dependencies)
{
    QStringList ids{QStringLiteral("kbd.globalHotkey"), QStringLiteral("kbd.autoPasteOnEnter")};
    // Both tests are needed: calling an empty std::function throws, and a set one may still return
    // nullptr. Without a local binder the constructor makes no rows and no reset button, so their
    // anchors are left out as well.
    if (!dependencies.localShortcutBinder || !dependencies.localShortcutBinder())
        return ids;
    for (const QString& category : categoryOrder()) {
        for (TovanShortcutAction action : actions(category))
            ids << KeyboardShortcutRow::anchor(action);
    }
    return ids << QStringLiteral("kbd.resetAllShortcuts");
}

// The binders are asked for once, here, so one created later does not appear in a tab already
// built. The getters are read from d_, which is declared before the binder members and thus
// initialized first; the dependencies parameter has been moved from by then.
KeyboardSettingsView::KeyboardSettingsView(Dependencies dependencies, SettingsRouter& router, QWidget* parent)
    : QWidget(parent)
    , d_(std::move(dependencies))
    , router_(router)
    , globalBinder_(d_.hotkeyBinder ? d_.hotkeyBinder() : nullptr)
    , localBinder_(d_.localShortcutBinder ? d_.localShortcutBinder() : nullptr)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(makeGlobalSection());

    if (localBinder_) {
        for (const QString& category : categoryOrder()) {
            auto* section = new SettingsSection(category, this);
            for (TovanShortcutAction action : actions(category)) {
                auto* row = new KeyboardShortcutRow(action, *localBinder_, globalBinder_, router_, section->card());
                // rows_ holds plain pointers for lookup; the widgets belong to their Qt parent.
                rows_.push_back(row);
                section->addRow(row);
            }
            layout->addWidget(section);
        }
        auto* reset = new SettingsSection(QString(), this);
        resetAll_ = new QPushButton(platform::IconTheme::icon(QStringLiteral("arrow.uturn.backward")),
                                    QStringLiteral("Reset all shortcuts to defaults"), reset->card());
        QPalette red = resetAll_->palette();
        red.setColor(QPalette::ButtonText, ShortcutCaptionLabel::refusalRed());
        resetAll_->setPalette(red);
        // The binder can be destroyed while the button still exists, so it is tested at the click.
        connect(resetAll_, &QPushButton::clicked, this, [this] {
            if (localBinder_)
                localBinder_->resetAll();
        });
        reset->addRow(resetAll_);
        SettingsHighlight::attach(resetAll_, QStringLiteral("kbd.resetAllShortcuts"), router_);
        layout->addWidget(reset);
        // The binder and its store each announce changes, and either signal leads to the same
        // refresh. The direct call sets the first state, since connecting emits nothing.
        connect(localBinder_, &ObservableObject::changed, this, &KeyboardSettingsView::refreshResetAll);
        connect(&localBinder_->store(), &ObservableObject::changed, this, &KeyboardSettingsView::refreshResetAll);
        refreshResetAll();
    }

    layout->addWidget(makeFixedKeysSection());
    layout->addStretch(1);
    // Why a shortcut was refused, also for the log.
    for (auto* caption : findChildren<ShortcutCaptionLabel*>()) {
        // The search covers the whole widget subtree, so it must run after the sections are built;
        // it finds the captions of the rows as well as the global one. Texts set during
        // construction came before this connection and are not logged.
        connect(caption, &ShortcutCaptionLabel::shown, this,
                [](const QString& text) { qCInfo(lcKeyboardSettings).noquote() << "Caption:" << text; });
    }
    // The slot does not look at which setting changed; it reads its own key again.
    connect(d_.settings, &platform::UserDefaults::valueChanged, this, &KeyboardSettingsView::refreshAutoPaste);
    refreshAutoPaste();
}

KeyboardSettingsView::~KeyboardSettingsView()
{
    // The rows still to go change the binders; this view no longer listens.
    if (globalBinder_) {
        // Cutting these connections before the recording is ended below keeps the global binder's
        // signals out of refreshGlobal while the view is being taken down.
        globalBinder_->disconnect(this);
        globalBinder_->store().disconnect(this);
    }
    // Gone mid-recording: the global hot key comes back.
    if (globalRecording_)
        globalRecordingChanged(false);
}

// Makes either a live recorder or a static row for the hot key, and the paste switch in both
// cases. Without a binder, globalRecorder_ and globalCaption_ stay null, which refreshGlobal
// checks for the recorder.
QWidget* KeyboardSettingsView::makeGlobalSection()
{
    auto* section = new SettingsSection(QStringLiteral("Global"), this);
    const QString title = QStringLiteral("Show clipboard history");
    if (globalBinder_) {
        ShortcutRecorder::Callbacks callbacks;
        callbacks.onRecordingChange = [this](bool recording) { globalRecordingChanged(recording); };
        // The candidate is stored because refreshGlobal also runs on binder and theme changes,
        // when the recorder passes none.
        callbacks.onCandidateChange = [this](const std::optional<CustomKeyboardShortcut>& candidate) {
            globalCandidate_ = candidate;
            refreshGlobal();
        };
        // Only a blocking conflict stops the commit; a milder one can still show in the caption
        // while the shortcut is saved. With the binder gone, nothing can be committed.
        callbacks.isCommitEnabled = [this](const CustomKeyboardShortcut& shortcut) {
            return globalBinder_ && !ShortcutRowCaption::isBlocking(globalBinder_->conflicts(kToggle, shortcut));
        };
        // Every change, taken or not, leaves the overlay's binder reserving what is stored now.
        Binding<CustomKeyboardShortcut> binding{
            [this] { return globalBinder_ ? globalBinder_->store().shortcut(kToggle) : CustomKeyboardShortcut::none(); },
            [this](const CustomKeyboardShortcut& value) {
                if (globalBinder_)
                    globalBinder_->commit(value, kToggle);
                // Must come after the commit: called earlier, it would reserve the combination
                // that is about to be replaced.
                if (d_.syncReservedGlobalHotkey)
                    d_.syncReservedGlobalHotkey();
            }};
        globalRecorder_ = new ShortcutRecorder(std::move(binding), title, std::move(callbacks), section->card());
        globalCaption_ = new ShortcutCaptionLabel(section->card());
        // The margin is the width of the recorder's title plus its gap, so the caption starts
        // under the field and not under the title.
        globalCaption_->setContentsMargins(ShortcutRecorder::titleWidth + ShortcutRecorder::spacing, 0, 0, 0);
        section->addRow(globalRecorder_);
        section->addRow(globalCaption_);
        SettingsHighlight::attach(globalRecorder_, QStringLiteral("kbd.globalHotkey"), router_);
        connect(globalBinder_, &ObservableObject::changed, this, &KeyboardSettingsView::refreshGlobal);
        connect(&globalBinder_->store(), &ObservableObject::changed, this, &KeyboardSettingsView::refreshGlobal);
        refreshGlobal();
    } else {
        // There is no store to ask, so the default combination is shown. The row carries the same
        // anchor as the recorder would, because anchors lists it in either state.
        const CustomKeyboardShortcut fallback = ShortcutActionTraits<GlobalHotkeyAction>::defaultShortcut(kToggle);
        QWidget* row = keyRow(title + QStringLiteral(":"), fallback.resolvedDisplayName(), section->card());
        section->addRow(row);
        SettingsHighlight::attach(row, QStringLiteral("kbd.globalHotkey"), router_);
    }

    autoPaste_ = new QCheckBox(QStringLiteral("Auto-paste on Enter"), section->card());
    autoPaste_->setToolTip(
        QStringLiteral("When enabled, pressing Enter on an item closes the overlay and pastes into the "
                       "previously-focused app. Hold ") +
        keyText(Key::returnKey, Modifier::alt) +
        QStringLiteral(" to copy without pasting."));
    connect(autoPaste_, &QCheckBox::toggled, this,
            [this](bool on) { SettingsKeys::autoPasteOnEnter.write(*d_.settings, on); });
    section->addRow(autoPaste_);
    SettingsHighlight::attach(autoPaste_, QStringLiteral("kbd.autoPasteOnEnter"), router_);
    return section;
}

QWidget* KeyboardSettingsView::makeFixedKeysSection()
{
    auto* section = new SettingsSection(QStringLiteral("Navigation (fixed)"), this);
    // These rows have neither a recorder nor a highlight, and anchors names none of them.
    for (const KeyboardFixedKey& key : keyboardFixedKeys())
        section->addRow(keyRow(key.label, key.keys, section->card()));
    section->addCaption(QStringLiteral("These keys are always available and can't be rebound — they keep the overlay "
                                       "usable no matter how the shortcuts above are set."));
    return section;
}

KeyboardShortcutRow* KeyboardSettingsView::row(TovanShortcutAction action) const
{
    // Gives nullptr for an action without a row, which is the case for every action when the tab
    // was built without a local binder.
    for (KeyboardShortcutRow* row : rows_) {
        if (row->action() == action)
            return row;
    }
    return nullptr;
}

void KeyboardSettingsView::globalRecordingChanged(bool recording)
{
    // Kept even when the binder is gone; the destructor reads it to see whether a recording is
    // still open.
    globalRecording_ = recording;
    qCInfo(lcKeyboardSettings).noquote() << (recording ? "Recording started for" : "Recording ended for")
                                         << QStringLiteral("\u201CShow clipboard history\u201D");
    if (globalBinder_)
        globalBinder_->onRecordingChange(recording);
}

void KeyboardSettingsView::refreshGlobal()
{
    // Covers the read-only tab, where no recorder was made, and a binder destroyed later.
    if (!globalBinder_ || !globalRecorder_)
        return;
    globalRecorder_->refresh();
    // The caption receives a resolved colour, so it must be set again whenever the theme changes.
    globalCaption_->setCaption(GlobalHotkeyCaption::choose(*globalBinder_, globalCandidate_),
                               ThemedContainer::theme(this).warning.resolved(), false);
}

void KeyboardSettingsView::refreshResetAll()
{
    // resetAll_ is null in a tab built without a local binder.
    if (resetAll_ && localBinder_)
        resetAll_->setEnabled(localBinder_->canResetAll());
}

void KeyboardSettingsView::refreshAutoPaste()
{
    // When the stored value differs from the box, setChecked would emit toggled and write that
    // same value back to the settings. The blocker stops this echo.
    const QSignalBlocker blocker(autoPaste_);
    autoPaste_->setChecked(SettingsKeys::autoPasteOnEnter.read(*d_.settings));
}

bool KeyboardSettingsView::event(QEvent* event)
{
    // Only the global caption is handled here; each row reacts to the theme event itself. The
    // event still goes on to QWidget.
    if (event->type() == ThemedContainer::themeChangeEvent())
        refreshGlobal();
    return QWidget::event(event);
}
