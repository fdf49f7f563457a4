/*
 * Shows one recording in a read-only line edit: key events come in through event(), become the
 * held modifiers or a candidate, and leave through the callbacks onKeyRecorded and onComplete.
 * hasCandidate_ splits the behaviour: until it is set, the base class paints the prompt or the
 * held modifiers; afterwards paintEvent draws the candidate and its hint in two fonts, and
 * modifiers no longer change the text. Escape, Return and losing the focus all end in complete(),
 * whose didComplete_ flag lets one report through until rearm() is called.
 */
#include "Chordwell/RecordingTextField.h"

#include "Chordwell/KeyCodes.h"
#include "Chordwell/KeyText.h"
#include "Chordwell/USANSIKeyboard.h"

#include <QFocusEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

namespace chordwell {

namespace {

// The modifier a modifier key stands for; 0 for any other key.
ModifierFlags modifierOfKey(int key)
{
    switch (key) {
    case Qt::Key_Shift: return Modifier::shift;
    case Qt::Key_Control: return Modifier::ctrl;
    case Qt::Key_Alt:
    case Qt::Key_AltGr: return Modifier::alt;
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R: return Modifier::super;
    default: return 0;
    }
}

QColor candidateGreen(const QPalette& palette)
{
    // The lighter green goes on dark backgrounds (base lightness below 0.5), the darker one on
    // light backgrounds, so the candidate stays readable in both.
    return palette.color(QPalette::Base).lightnessF() < 0.5 ? QColor(0x32, 0xD7, 0x4B) : QColor(0x1E, 0x8E, 0x3E);
}

} // namespace

RecordingTextField::RecordingTextField(QWidget* parent)
    : QLineEdit(parent)
{
    setReadOnly(true);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setFocusPolicy(Qt::StrongFocus);
    setContextMenuPolicy(Qt::NoContextMenu);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(10);
    font.setWeight(QFont::Medium);
    setFont(font);
    setText(prompt());
}

QString RecordingTextField::prompt()
{
    return QStringLiteral("Press a key...");
}

QString RecordingTextField::saveHint()
{
    return QStringLiteral("  \u2014  Save or ") + keyText(Key::returnKey);
}

std::optional<QString> RecordingTextField::flagsDisplay(ModifierFlags modifiers, bool hasCandidate)
{
    if (hasCandidate)
        return std::nullopt;
    // Flags outside the shortcut mask are dropped first, so holding nothing but such a flag still
    // shows the prompt.
    modifiers &= Modifier::shortcutMask;
    if (modifiers == 0)
        return prompt();
    return symbols(modifiers) + QStringLiteral("...");
}

QFont RecordingTextField::hintFont() const
{
    QFont hint = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    hint.setPointSizeF(font().pointSizeF());
    hint.setItalic(true);
    return hint;
}

QRect RecordingTextField::textArea() const
{
    QStyleOptionFrame option;
    initStyleOption(&option);
    // QLineEdit keeps 2 pixels between its contents and the text on either side.
    return style()->subElementRect(QStyle::SE_LineEditContents, &option, this).marginsRemoved(textMargins())
        .adjusted(2, 0, -2, 0);
}

int RecordingTextField::wholeTextWidth() const
{
    // A candidate is measured in two fonts because it is painted in two; the prompt and held
    // modifiers need just one.
    const int text = hasCandidate_
        ? fontMetrics().horizontalAdvance(candidateText_) + QFontMetrics(hintFont()).horizontalAdvance(saveHint())
        : fontMetrics().horizontalAdvance(this->text());
    // Whatever the frame and margins take around the text area.
    return text + width() - textArea().width() + 1;
}

QSize RecordingTextField::sizeHint() const
{
    return {wholeTextWidth(), QLineEdit::sizeHint().height()};
}

void RecordingTextField::paintEvent(QPaintEvent* event)
{
    if (!hasCandidate_) {
        QLineEdit::paintEvent(event);
        return;
    }
    // QLineEdit would draw its whole text in one font, so the frame is drawn through the style and
    // both parts are painted by hand.
    QPainter painter(this);
    QStyleOptionFrame option;
    initStyleOption(&option);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
    const QRect area = textArea();
    painter.setClipRect(area);
    painter.setPen(palette().color(QPalette::Text));
    painter.setFont(font());
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, candidateText_);
    QRect hint = area;
    // Only the left edge moves: with the area starting at 10 and a candidate 60 wide, the hint
    // starts at 70 and still ends at the area's right edge.
    hint.setLeft(area.left() + fontMetrics().horizontalAdvance(candidateText_));
    painter.setFont(hintFont());
    painter.drawText(hint, Qt::AlignLeft | Qt::AlignVCenter, saveHint());
}

bool RecordingTextField::event(QEvent* event)
{
    // Claimed before any shortcut of the window sees it, and Tab before focus moves.
    if (event->type() == QEvent::ShortcutOverride) {
        // Accepting the override makes Qt deliver the same key as an ordinary KeyPress, which the
        // next branch handles.
        event->accept();
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        keyPressEvent(static_cast<QKeyEvent*>(event));
        return true;
    }
    return QLineEdit::event(event);
}

void RecordingTextField::keyPressEvent(QKeyEvent* event)
{
    event->accept();
    if (const ModifierFlags own = modifierOfKey(event->key())) {
        // The pressed key's own flag is added because a modifier's press event need not count that
        // key as held yet. If the event can't be converted, that flag alone is shown.
        if (auto value = KeyEventValue::fromQKeyEvent(*event))
            showModifiers(value->modifiers | own);
        else
            showModifiers(own);
        return;
    }
    if (auto value = KeyEventValue::fromQKeyEvent(*event); value && !USANSIKeyboard::isModifierKey(value->keyCode))
        capture(*value);
}

void RecordingTextField::keyReleaseEvent(QKeyEvent* event)
{
    event->accept();
    if (const ModifierFlags own = modifierOfKey(event->key())) {
        const auto value = KeyEventValue::fromQKeyEvent(*event);
        // The released key's flag is removed in case the event still reports it: with Ctrl and Alt
        // held, releasing Alt leaves Ctrl on show.
        showModifiers((value ? value->modifiers : 0) & ~own);
    }
}

void RecordingTextField::showModifiers(ModifierFlags modifiers)
{
    const std::optional<QString> text = flagsDisplay(modifiers, hasCandidate_);
    if (!text)
        return;
    QPalette p = palette();
    p.setColor(QPalette::Text, (modifiers & Modifier::shortcutMask) == 0 ? palette().color(QPalette::WindowText)
                                                                         : palette().color(QPalette::PlaceholderText));
    setPalette(p);
    setText(*text);
    updateGeometry();
}

void RecordingTextField::capture(const KeyEventValue& event)
{
    // Only the key code is compared, so Return with modifiers asks for a commit as well, and
    // neither key can become a candidate.
    if (event.keyCode == Key::escape || event.keyCode == Key::returnKey) { // keypad Enter is recorded
        complete(event.keyCode == Key::returnKey);
        return;
    }
    const CustomKeyboardShortcut shortcut = CustomKeyboardShortcut::fromEvent(event);
    QPalette p = palette();
    p.setColor(QPalette::Text, candidateGreen(p));
    setPalette(p);
    candidateText_ = shortcut.displayName;
    hasCandidate_ = true;
    // The line edit's own text holds candidate and hint joined, while paintEvent takes the
    // candidate from candidateText_; both must be set together.
    setText(shortcut.displayName + saveHint());
    setCursorPosition(0);
    updateGeometry();
    if (onKeyRecorded)
        onKeyRecorded(shortcut);
}

void RecordingTextField::complete(bool commit)
{
    if (didComplete_)
        return;
    // Set before the callback, because the callback may call rearm() when a commit is refused;
    // setting it afterwards would undo that and leave the field unable to end its recording.
    didComplete_ = true;
    if (onComplete)
        onComplete(commit);
}

void RecordingTextField::cancelIfRecording()
{
    complete(false);
}

void RecordingTextField::focusOutEvent(QFocusEvent* event)
{
    // A menu popping up keeps the recording; focus going anywhere else ends it at once, before a
    // click that took the focus starts a recording elsewhere.
    QLineEdit::focusOutEvent(event);
    if (event->reason() != Qt::PopupFocusReason)
        cancelIfRecording();
}

} // namespace chordwell
