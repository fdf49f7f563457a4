#pragma once

#include "Chordwell/Binding.h"
#include "Chordwell/CustomKeyboardShortcut.h"
#include "Chordwell/RecordingTextField.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace chordwell {

class ShortcutButton;

// Sets one action's key combination: its title, the current shortcut on a button that starts a
// recording, and Clear. While recording, a field takes the keys and shows the candidate; Save or
// Return stores it (when the owner allows it), Escape, Cancel, focus loss or hiding the recorder
// abandons it. The recorder checks nothing itself: the owner decides through isCommitEnabled,
// hears every candidate and every start and end of a recording. Main thread only.
class ShortcutRecorder : public QWidget {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void(bool isRecording)> onRecordingChange;
        std::function<void(const std::optional<CustomKeyboardShortcut>&)> onCandidateChange;
        std::function<bool(const CustomKeyboardShortcut&)> isCommitEnabled;
    };

    static constexpr int titleWidth = 180;
    // The title's narrowest width, wrapped, while a recording needs the room for its field.
    static constexpr int narrowTitleWidth = 64;
    static constexpr int spacing = 8;

    ShortcutRecorder(Binding<CustomKeyboardShortcut> shortcut, const QString& title, Callbacks callbacks,
                     QWidget* parent = nullptr);

    bool isRecording() const { return field_ != nullptr; }
    const std::optional<CustomKeyboardShortcut>& candidate() const { return candidate_; }
    // "None" for an unbound shortcut or one without text, else its text on the current layout.
    static QString displayText(const CustomKeyboardShortcut& shortcut);

    // Re-reads the bound shortcut and the owner's verdict on the candidate.
    void refresh();

    void startRecording();
    void save();
    void cancel();
    void clear();

    QLabel* titleLabel() const { return title_; }
    QPushButton* shortcutButton() const;
    RecordingTextField* field() const { return field_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* clearButton() const { return clear_; }

protected:
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The title narrows while the field needs the room to show its whole text.
    void fitTitle();
    void fieldCompleted(RecordingTextField* field, bool commit);
    void setCandidate(const CustomKeyboardShortcut& shortcut);
    void endRecording();

    Binding<CustomKeyboardShortcut> shortcut_;
    Callbacks callbacks_;
    std::optional<CustomKeyboardShortcut> candidate_;
    QLabel* title_;
    ShortcutButton* button_;
    QPointer<RecordingTextField> field_;
    QPushButton* save_;
    QPushButton* cancel_;
    QPushButton* clear_;
};

} // namespace chordwell
