/*
 * Ties one action's recorder, reset button and caption to the overlay's binder. The recorder saves
 * through the binding the binder supplies and reports candidates and recording state by callback,
 * while a change of the binder or its store leads to refresh, which updates all three widgets. The
 * row keeps the candidate for its caption and the recording flag for its destructor. Both binders
 * are held weakly and tested before later use.
 */
#include "Marbletab/Views/Settings/KeyboardShortcutRow.h"

#include "Chordwell/ShortcutCaptionLabel.h"
#include "Chordwell/ShortcutRecorder.h"
#include "Marbletab/Views/Common/ThemedContainer.h"
#include "Marbletab/Views/Settings/SettingsHighlight.h"
#include "Platform/IconTheme.h"
#include "Platform/Logging.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace chordwell;
using Traits = ShortcutActionTraits<TovanShortcutAction>;

TOVAN_LOGGING_CATEGORY(lcKeyboardShortcutRow, "KeyboardShortcutRow")

QString KeyboardShortcutRow::anchor(TovanShortcutAction action)
{
    // KeyboardSettingsView::anchors calls this too, so the listed anchors and the attached ones
    // cannot drift apart.
    return QStringLiteral("kbd.") + toString(action);
}

KeyboardShortcutRow::KeyboardShortcutRow(TovanShortcutAction action, LocalBinder& binder, GlobalBinder* globalBinder,
                                         SettingsRouter& router, QWidget* parent)
    : QWidget(parent)
    , action_(action)
    , binder_(&binder)
    , globalBinder_(globalBinder)
    , reset_(new QToolButton(this))
    , caption_(new ShortcutCaptionLabel(this))
{
    ShortcutRecorder::Callbacks callbacks;
    callbacks.onRecordingChange = [this](bool recording) { recordingChanged(recording); };
    callbacks.onCandidateChange = [this](const std::optional<CustomKeyboardShortcut>& candidate) {
        candidate_ = candidate;
        refreshCaption();
    };
    callbacks.isCommitEnabled = [this](const CustomKeyboardShortcut& shortcut) {
        // A binder that is gone counts as a refusal.
        return binder_ && !ShortcutRowCaption::isBlocking(binder_->conflicts(action_, shortcut));
    };
    // The callbacks are moved into the recorder, so all of them must be set before this line.
    recorder_ = new ShortcutRecorder(binder.binding(action), Traits::displayName(action), std::move(callbacks), this);

    reset_->setIcon(platform::IconTheme::icon(QStringLiteral("arrow.uturn.backward")));
    reset_->setAutoRaise(true);
    reset_->setToolTip(QStringLiteral("Reset to default (") + Traits::defaultShortcut(action).resolvedDisplayName() +
                       QStringLiteral(")"));
    // The button shows only an icon, so the tooltip text also serves as its name for screen
    // readers.
    reset_->setAccessibleName(reset_->toolTip());
    connect(reset_, &QToolButton::clicked, this, [this] {
        if (binder_)
            binder_->reset(action_);
    });

    auto* line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    // The stretch gives the recorder all spare width, including the reset button's place while
    // that is hidden.
    line->addWidget(recorder_, 1);
    line->addWidget(reset_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addLayout(line);
    caption_->setContentsMargins(ShortcutRecorder::titleWidth + ShortcutRecorder::spacing, 0, 0, 0);
    layout->addWidget(caption_);

    SettingsHighlight::attach(this, anchor(action), router);
    // A deep link to the row gives the keyboard to its recorder; Tab goes past the row itself.
    setFocusPolicy(Qt::ClickFocus);
    setFocusProxy(recorder_->shortcutButton());
    connect(&binder, &ObservableObject::changed, this, &KeyboardShortcutRow::refresh);
    connect(&binder.store(), &ObservableObject::changed, this, &KeyboardShortcutRow::refresh);
    refresh();
}

KeyboardShortcutRow::~KeyboardShortcutRow()
{
    // Gone mid-recording (window closed, tab switched): both binders resume.
    if (recording_)
        recordingChanged(false);
}

void KeyboardShortcutRow::recordingChanged(bool recording)
{
    recording_ = recording;
    // Its room goes to the recording field, which shows the candidate and its hint whole.
    reset_->setVisible(!recording);
    qCInfo(lcKeyboardShortcutRow).noquote() << (recording ? "Recording started for" : "Recording ended for")
                                            << QStringLiteral("\u201C%1\u201D").arg(Traits::displayName(action_));
    // Each start must be followed by an end for both binders, or the shortcuts they lifted would
    // stay off.
    if (binder_)
        binder_->onRecordingChange(recording);
    if (globalBinder_)
        globalBinder_->onRecordingChange(recording);
}

void KeyboardShortcutRow::refresh()
{
    if (!binder_)
        return;
    recorder_->refresh();
    // Compares the stored shortcut, not the candidate, so the button is enabled only when a reset
    // would change what is saved.
    reset_->setEnabled(binder_->store().shortcut(action_) != Traits::defaultShortcut(action_));
    refreshCaption();
}

void KeyboardShortcutRow::refreshCaption()
{
    // An empty candidate_ is passed on as well; choose then has only the binder's own state to go
    // by. With the binder gone, the last caption stays.
    if (binder_)
        caption_->setCaption(ShortcutRowCaption::choose(*binder_, action_, candidate_),
                             ThemedContainer::theme(this).warning.resolved());
}

bool KeyboardShortcutRow::event(QEvent* event)
{
    // The caption holds a colour resolved from the old theme until it is set again.
    if (event->type() == ThemedContainer::themeChangeEvent())
        refreshCaption();
    return QWidget::event(event);
}
