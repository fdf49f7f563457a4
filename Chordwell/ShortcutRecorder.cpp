#include "Chordwell/ShortcutRecorder.h"

#include "Chordwell/RecordingTextField.h"
#include "Chordwell/ShortcutButton.h"

#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace chordwell {

ShortcutRecorder::ShortcutRecorder(Binding<CustomKeyboardShortcut> shortcut, const QString& title,
                                   Callbacks callbacks, QWidget* parent)
    : QWidget(parent)
    , shortcut_(std::move(shortcut))
    , callbacks_(std::move(callbacks))
    , title_(new QLabel(title, this))
    , button_(new ShortcutButton(this))
    , save_(new QPushButton(QStringLiteral("Save"), this))
    , cancel_(new QPushButton(QStringLiteral("Cancel"), this))
    , clear_(new QPushButton(QStringLiteral("Clear"), this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    title_->setFixedWidth(titleWidth);
    title_->setWordWrap(true);
    layout->addWidget(title_);
    layout->addWidget(button_, 1);
    for (QPushButton* b : {save_, cancel_, clear_}) {
        // As wide as their titles, so the shortcut keeps the room.
        b->setFixedWidth(b->fontMetrics().horizontalAdvance(b->text()) + 24);
        layout->addWidget(b);
    }
    // A click on Save or Cancel must not take the focus from the field: losing it cancels the
    // recording before the click lands. The buttons take none; and the focus a click gives to the
    // nearest widget around that takes it (the scroll area the recorder sits in) stops at the
    // recorder, which hands it to its field while it records, else to its button.
    save_->setFocusPolicy(Qt::TabFocus);
    cancel_->setFocusPolicy(Qt::TabFocus);
    setFocusPolicy(Qt::ClickFocus);
    setFocusProxy(button_);
    button_->setAccessibleName(title);

    connect(button_, &QPushButton::clicked, this, &ShortcutRecorder::startRecording);
    connect(save_, &QPushButton::clicked, this, &ShortcutRecorder::save);
    connect(cancel_, &QPushButton::clicked, this, &ShortcutRecorder::cancel);
    connect(clear_, &QPushButton::clicked, this, &ShortcutRecorder::clear);
    refresh();
}

QString ShortcutRecorder::displayText(const CustomKeyboardShortcut& shortcut)
{
    if (shortcut.displayName.isEmpty() || shortcut.isUnbound())
        return QStringLiteral("None");
    return shortcut.resolvedDisplayName();
}

QPushButton* ShortcutRecorder::shortcutButton() const
{
    return button_;
}

void ShortcutRecorder::refresh()
{
    const CustomKeyboardShortcut current = shortcut_.get();
    button_->setShortcutText(displayText(current), current.isUnbound());
    const bool recording = isRecording();
    button_->setVisible(!recording);
    save_->setVisible(recording);
    cancel_->setVisible(recording);
    clear_->setVisible(!recording);
    clear_->setEnabled(!current.isUnbound());
    save_->setEnabled(candidate_ && (!callbacks_.isCommitEnabled || callbacks_.isCommitEnabled(*candidate_)));
    fitTitle();
}

void ShortcutRecorder::fitTitle()
{
    int title = titleWidth;
    if (field_) {
        // Everything but the title and the field (margins, spacing, buttons) keeps its width.
        const int others = width() - title_->width() - field_->width();
        title = std::clamp(width() - others - field_->wholeTextWidth(), narrowTitleWidth, titleWidth);
    }
    if (title != title_->width() || title_->minimumWidth() != title)
        title_->setFixedWidth(title);
}

void ShortcutRecorder::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitTitle();
}

void ShortcutRecorder::startRecording()
{
    if (isRecording())
        return;
    if (callbacks_.onRecordingChange)
        callbacks_.onRecordingChange(true);
    candidate_.reset();
    auto* field = new RecordingTextField(this);
    field_ = field;
    field->onKeyRecorded = [this](const CustomKeyboardShortcut& shortcut) { setCandidate(shortcut); };
    field->onComplete = [this, field](bool commit) { fieldCompleted(field, commit); };
    static_cast<QHBoxLayout*>(layout())->insertWidget(layout()->indexOf(button_) + 1, field, 1);
    setFocusProxy(field);
    refresh();
    field->show();
    // The field takes the keyboard without a further click once it is laid out in its window.
    QTimer::singleShot(0, field, [field] {
        if (field->window() && field->window()->isVisible())
            field->setFocus(Qt::OtherFocusReason);
    });
}

void ShortcutRecorder::setCandidate(const CustomKeyboardShortcut& shortcut)
{
    if (candidate_ == shortcut)
        return;
    candidate_ = shortcut;
    if (callbacks_.onCandidateChange)
        callbacks_.onCandidateChange(candidate_);
    refresh();
}

void ShortcutRecorder::fieldCompleted(RecordingTextField* field, bool commit)
{
    if (field != field_)
        return; // a late report of a field whose recording already ended
    if (commit && candidate_) {
        if (callbacks_.isCommitEnabled && !callbacks_.isCommitEnabled(*candidate_)) {
            // Refused: the recording goes on, and the field can still end it.
            field->rearm();
            return;
        }
        shortcut_.set(*candidate_);
    }
    endRecording();
}

void ShortcutRecorder::save()
{
    if (!isRecording())
        return;
    if (candidate_)
        shortcut_.set(*candidate_);
    endRecording();
}

void ShortcutRecorder::cancel()
{
    endRecording();
}

void ShortcutRecorder::clear()
{
    if (isRecording())
        return;
    shortcut_.set(CustomKeyboardShortcut::none());
    refresh();
}

void ShortcutRecorder::endRecording()
{
    if (!field_)
        return;
    RecordingTextField* field = field_;
    field_ = nullptr;
    const bool hadFocus = field->hasFocus();
    setFocusProxy(button_);
    button_->show();
    if (hadFocus)
        button_->setFocus(Qt::OtherFocusReason);
    field->hide();
    field->deleteLater(); // it may be inside its own key event
    candidate_.reset();
    if (callbacks_.onCandidateChange)
        callbacks_.onCandidateChange(std::nullopt);
    if (callbacks_.onRecordingChange)
        callbacks_.onRecordingChange(false);
    refresh();
}

void ShortcutRecorder::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // The window closing or the pane going away ends the recording, so nothing stays silenced.
    if (!event->spontaneous())
        cancel();
}

} // namespace chordwell
