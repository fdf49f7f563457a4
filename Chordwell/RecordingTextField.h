#pragma once

#include "Chordwell/CustomKeyboardShortcut.h"

#include <QLineEdit>

#include <functional>

namespace chordwell {

// The field that takes the keys of one recording. Every key press becomes the candidate, also
// Tab, Backspace and combinations that a shortcut of the window or the desktop would take first;
// Escape cancels and Return asks for a commit, each reported once. Modifiers held alone only show
// what is held. Losing focus cancels.
class RecordingTextField : public QLineEdit {
    Q_OBJECT
public:
    explicit RecordingTextField(QWidget* parent = nullptr);

    std::function<void(const CustomKeyboardShortcut&)> onKeyRecorded;
    std::function<void(bool commit)> onComplete;

    bool didComplete() const { return didComplete_; }
    bool hasCandidate() const { return hasCandidate_; }
    // After the owner refused a commit: the field can report Escape, Return, focus loss and
    // removal again, so the recording can always be ended.
    void rearm() { didComplete_ = false; }
    // Reports a cancel unless the field already completed.
    void cancelIfRecording();

    // What the field shows while only modifiers are held: "Super+Alt+..." for Super and Alt, the
    // prompt with none, and nothing once a candidate was captured (the candidate stays).
    static std::optional<QString> flagsDisplay(ModifierFlags modifiers, bool hasCandidate);
    static QString prompt();
    // The hint after a candidate: "  —  Save or " and the Return key's name.
    static QString saveHint();

    // The width that shows the whole text: the candidate and its hint, or the prompt.
    int wholeTextWidth() const;
    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // A candidate is drawn in the field's font, its hint after it in the interface font, italic.
    void paintEvent(QPaintEvent* event) override;

private:
    void capture(const KeyEventValue& event);
    void complete(bool commit);
    void showModifiers(ModifierFlags modifiers);

    QFont hintFont() const;
    // The text area, as QLineEdit lays it out.
    QRect textArea() const;

    bool didComplete_ = false;
    bool hasCandidate_ = false;
    QString candidateText_;
};

} // namespace chordwell
