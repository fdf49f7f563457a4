#pragma once

#include "Chordwell/GlobalHotkeyBinder.h"
#include "Chordwell/ShortcutBinder.h"
#include "Chordwell/ShortcutRowCaption.h"
#include "Marbletab/Models/GlobalHotkeyAction.h"
#include "Marbletab/Models/TovanShortcutAction.h"

#include <QPointer>
#include <QWidget>

class QToolButton;
class SettingsRouter;

namespace chordwell {
class ShortcutCaptionLabel;
class ShortcutRecorder;
} // namespace chordwell

// The row of one overlay action in the Keyboard tab: its recorder, saved through the overlay's
// binder, a button that puts the default back, and the caption of the candidate, of a refused
// save or of a desktop-shortcut collision. While it records, the overlay's shortcuts and the
// global hot key are lifted; both come back when the recording ends or the row goes away.
class KeyboardShortcutRow : public QWidget {
    Q_OBJECT
public:
    using LocalBinder = chordwell::ShortcutBinder<TovanShortcutAction>;
    using GlobalBinder = chordwell::GlobalHotkeyBinder<GlobalHotkeyAction>;

    // The anchor a search hit or deep link uses for the action's row.
    static QString anchor(TovanShortcutAction action);

    KeyboardShortcutRow(TovanShortcutAction action, LocalBinder& binder, GlobalBinder* globalBinder,
                        SettingsRouter& router, QWidget* parent = nullptr);
    ~KeyboardShortcutRow() override;

    TovanShortcutAction action() const { return action_; }
    chordwell::ShortcutRecorder* recorder() const { return recorder_; }
    QToolButton* resetButton() const { return reset_; }
    chordwell::ShortcutCaptionLabel* caption() const { return caption_; }

protected:
    bool event(QEvent* event) override;

private:
    void recordingChanged(bool recording);
    void refresh();
    void refreshCaption();

    TovanShortcutAction action_;
    QPointer<LocalBinder> binder_;
    QPointer<GlobalBinder> globalBinder_;
    chordwell::ShortcutRecorder* recorder_;
    QToolButton* reset_;
    chordwell::ShortcutCaptionLabel* caption_;
    std::optional<chordwell::CustomKeyboardShortcut> candidate_;
    bool recording_ = false;
};
