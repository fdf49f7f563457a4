#pragma once

#include "Chordwell/ShortcutBinder.h"
#include "Chordwell/ShortcutCaptionLabel.h"
#include "Chordwell/ShortcutRecorder.h"

#include <QPointer>
#include <QVBoxLayout>

namespace chordwell {

// The library's settings row for one action: a recorder whose saves go through the binder, and
// under it the caption of the candidate, of a refused save or of a desktop-shortcut collision.
// While the row records, the binder's engine matches no key; a row that goes away mid-recording
// ends that silence.
template <ShortcutAction A>
class ShortcutRow : public QWidget {
public:
    static QColor advisoryOrange() { return QColor(0xF0, 0x8C, 0x00); }

    ShortcutRow(A action, ShortcutBinder<A>& binder, QWidget* parent = nullptr)
        : QWidget(parent), action_(action), binder_(&binder)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(2);
        ShortcutRecorder::Callbacks callbacks;
        callbacks.onRecordingChange = [this](bool recording) {
            recording_ = recording;
            if (binder_)
                binder_->onRecordingChange(recording);
        };
        callbacks.onCandidateChange = [this](const std::optional<CustomKeyboardShortcut>& candidate) {
            candidate_ = candidate;
            refreshCaption();
        };
        callbacks.isCommitEnabled = [this](const CustomKeyboardShortcut& shortcut) {
            return binder_ && !ShortcutRowCaption::isBlocking(binder_->conflicts(action_, shortcut));
        };
        recorder_ = new ShortcutRecorder(binder.binding(action), ShortcutActionTraits<A>::displayName(action),
                                         std::move(callbacks), this);
        caption_ = new ShortcutCaptionLabel(this);
        caption_->setContentsMargins(ShortcutRecorder::titleWidth + ShortcutRecorder::spacing, 0, 0, 0);
        layout->addWidget(recorder_);
        layout->addWidget(caption_);
        QObject::connect(&binder, &ObservableObject::changed, this, [this] { refresh(); });
        QObject::connect(&binder.store(), &ObservableObject::changed, this, [this] { refresh(); });
        refresh();
    }

    ~ShortcutRow() override
    {
        if (recording_ && binder_)
            binder_->onRecordingChange(false);
    }

    ShortcutRecorder* recorder() const { return recorder_; }
    ShortcutCaptionLabel* caption() const { return caption_; }

private:
    void refresh()
    {
        recorder_->refresh();
        refreshCaption();
    }

    void refreshCaption()
    {
        if (binder_)
            caption_->setCaption(ShortcutRowCaption::choose(*binder_, action_, candidate_), advisoryOrange());
    }

    A action_;
    QPointer<ShortcutBinder<A>> binder_;
    ShortcutRecorder* recorder_;
    ShortcutCaptionLabel* caption_;
    std::optional<CustomKeyboardShortcut> candidate_;
    bool recording_ = false;
};

} // namespace chordwell
