/*
 * Decodes key presses for the overlay window and turns them into callbacks. The application-wide
 * monitor set up by install passes on presses whose window is the overlay's; focusIn captures the
 * state of the focused text field, and handleKeyEvent works through its tests in a fixed order,
 * the first match winning. Shortcuts found by the engine go through dispatch, which can hand a key
 * back to a field holding text. A result of true consumes the key, while false lets it travel on
 * to the widgets. A second, purely observing filter reports the state of Ctrl.
 */
#include "Marbletab/Views/Overlay/KeyboardNavigationModifier.h"

#include "Chordwell/KeyCodes.h"
#include "Chordwell/KeyEventFilter.h"
#include "Marbletab/Utilities/LocalKeyMonitor.h"
#include "Marbletab/Utilities/WindowIdentifiers.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWindow>

using chordwell::KeyEventValue;
namespace Key = chordwell::Key;
namespace Modifier = chordwell::Modifier;

namespace {

QWidget* topLevelWidget(const QWindow* window)
{
    // A top-level widget without a native window yet has a null handle, so a null argument would
    // otherwise match such a widget.
    if (!window)
        return nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->windowHandle() == window)
            return widget;
    return nullptr;
}

// A printable character for type-ahead: one character, not "/", neither a control character nor
// white space.
bool isTypeAheadText(const QString& text)
{
    // QString counts UTF-16 units, so a character beyond the basic plane, such as an emoji, has
    // size 2 and is accepted only when it starts with a high surrogate. Empty text, as from a bare
    // modifier key, is refused here.
    if (text.size() != 1 && !(text.size() == 2 && text.at(0).isHighSurrogate()))
        return false;
    if (text == QLatin1String("/"))
        return false;
    const char32_t scalar = text.at(0).isHighSurrogate() ? QChar::surrogateToUcs4(text.at(0), text.at(1)) : text.at(0).unicode();
    return !QChar::isSpace(scalar) && QChar::category(scalar) != QChar::Other_Control;
}

} // namespace

KeyboardNavigationModifier::KeyboardNavigationModifier(Callbacks callbacks)
    : c_(std::move(callbacks))
{
}

// Defaulted here because the header only forward-declares the two monitor types, and unique_ptr
// needs them complete to delete them.
KeyboardNavigationModifier::~KeyboardNavigationModifier() = default;

bool KeyboardNavigationModifier::handleKeyEvent(const KeyPress& press, const Focus& focus) const
{
    const KeyEventValue& event = press.value;
    const qint64 key = event.keyCode;

    // An open card outranks the rest: Escape closes it, and any other key goes on to the window
    // without reaching navigation or shortcuts.
    if (c_.isPanelModalOpen()) {
        if (key != Key::escape)
            return false;
        c_.onPanelModalDismiss();
        return true;
    }
    // The completer claims just these five keys. Others fall through to the normal decoding, so
    // letters still reach the field being typed in.
    if (c_.isTagCompleterOpen()) {
        switch (key) {
        case Key::returnKey:
        case Key::tab: c_.onCompleterAccept(); return true;
        case Key::escape: c_.onCompleterDismiss(); return true;
        case Key::downArrow: c_.onCompleterMove(true); return true;
        case Key::upArrow: c_.onCompleterMove(false); return true;
        default: break;
        }
    }

    // A focused but empty field counts as typing, unlike no field at all. Both give an empty
    // typedText below, so tests that must tell them apart use this flag.
    const bool typing = focus.typedText.has_value();
    const QString typedText = focus.typedText.value_or(QString());
    const auto dropFocus = [&] {
        if (typing && focus.drop)
            focus.drop();
    };

    switch (key) {
    case Key::upArrow:
    case Key::downArrow:
        dropFocus();
        (key == Key::upArrow ? c_.onUpArrow : c_.onDownArrow)(event.modifiers);
        return true;
    case Key::home:
    case Key::end:
        dropFocus();
        (key == Key::home ? c_.onHome : c_.onEnd)();
        return true;
    case Key::returnKey: c_.onEnter(event.modifiers); return true;
    // Tab switches between field and list: it leaves a focused field, and otherwise runs the same
    // callback as "/".
    case Key::tab:
        if (typing)
            dropFocus();
        else
            c_.onSlash();
        return true;
    case Key::escape:
        // With text in the field, the first Escape only gives up the focus and keeps the text; the
        // next one finds no field and reaches onEscape. An empty field goes to onEscape at once.
        if (typing && !typedText.isEmpty())
            dropFocus();
        else
            c_.onEscape();
        return true;
    default: break;
    }

    // Bindings are looked up before the fixed Ctrl+/, Space and "/" handling, so a shortcut bound
    // to one of those keys wins. They come after the navigation keys, which therefore cannot be
    // rebound.
    if (const std::optional<TovanShortcutAction> action = c_.engineAction(event))
        return dispatch(*action, typing, typedText);

    const QString unshifted = event.charactersIgnoringModifiers.value_or(QString());
    if ((event.modifiers & Modifier::ctrl) && unshifted == QLatin1String("/")) {
        c_.onToggleChrome();
        return true;
    }
    // Space counts as a command with no field focused or with an empty one. Once the field holds
    // text, it falls to the test below and is typed.
    if (key == Key::space && typedText.isEmpty()) {
        dropFocus();
        c_.onSpace();
        return true;
    }
    if (typing)
        return false;
    // Shift is left out of the mask, so a capital letter still starts type-ahead.
    const bool plain = !(event.modifiers & (Modifier::ctrl | Modifier::super | Modifier::alt));
    const QString typed = press.text.isEmpty() ? unshifted : press.text;
    if (c_.isSearchHidden() && plain && isTypeAheadText(typed)) {
        c_.onTypeAhead(typed);
        return true;
    }
    if (unshifted == QLatin1String("/")) {
        c_.onSlash();
        return true;
    }
    return false;
}

bool KeyboardNavigationModifier::dispatch(TovanShortcutAction action, bool isTyping, const QString& typedText) const
{
    using A = TovanShortcutAction;
    // Inside a search field that holds text these keep their editing meaning.
    const bool editing = isTyping && !typedText.isEmpty();
    // Actions that return false while editing leave the key to the field, so copying or selecting
    // all there works on its text. The others run and consume the key even in mid-search.
    switch (action) {
    case A::filterAll: c_.onSelectFilter(OverlayFilter::all); break;
    case A::filterText: c_.onSelectFilter(OverlayFilter::text); break;
    case A::filterLinks: c_.onSelectFilter(OverlayFilter::links); break;
    case A::filterImages: c_.onSelectFilter(OverlayFilter::images); break;
    case A::filterFiles: c_.onSelectFilter(OverlayFilter::files); break;
    case A::surfaceHistory: c_.onSelectSurface(1); break;
    case A::surfaceSaved: c_.onSelectSurface(2); break;
    case A::surfaceLists: c_.onSelectSurface(3); break;
    case A::cycleSurfaceForward: c_.onCycleSurface(true); break;
    case A::cycleSurfaceBackward: c_.onCycleSurface(false); break;
    case A::deleteSelected:
        if (editing)
            return false;
        c_.onDelete();
        break;
    case A::undoDelete:
        if (editing)
            return false;
        c_.onUndo();
        break;
    case A::quickLook: c_.onSpace(); break;
    case A::toggleChrome: c_.onToggleChrome(); break;
    case A::openSettings: c_.onSettings(); break;
    case A::focusSearchAlt: c_.onSlash(); break;
    case A::toggleClickPaste: c_.onToggleClickPaste(); break;
    case A::toggleKeepOpen: c_.onToggleKeepOpen(); break;
    case A::openHelp: c_.onHelp(); break;
    case A::addTag: c_.onAddTag(); break;
    case A::addToQueue: c_.onAddToQueue(); break;
    case A::toggleSaved: c_.onToggleSaved(); break;
    case A::copyOnly:
        if (editing)
            return false;
        c_.onCopyItem();
        break;
    case A::selectAll:
        if (editing)
            return false;
        c_.onSelectAll();
        break;
    case A::togglePrivacy: c_.onFooterToggle(FooterToggle::privacy); break;
    case A::toggleSort: c_.onFooterToggle(FooterToggle::sort); break;
    case A::toggleSnippets: c_.onFooterToggle(FooterToggle::snippets); break;
    case A::openPasteQueue: c_.onFooterToggle(FooterToggle::pasteQueue); break;
    case A::pasteRow1:
    case A::pasteRow2:
    case A::pasteRow3:
    case A::pasteRow4:
    case A::pasteRow5:
    case A::pasteRow6:
    case A::pasteRow7:
    case A::pasteRow8:
    // Relies on the nine row actions being consecutive in the enum: pasteRow1 gives row 1 and
    // pasteRow3 gives 2 + 1 = 3.
    case A::pasteRow9: c_.onPasteRow(int(action) - int(A::pasteRow1) + 1); break;
    }
    return true;
}

bool KeyboardNavigationModifier::isOverlayWindow(const QWindow* window)
{
    const QWidget* top = topLevelWidget(window);
    return top && top->objectName() == WindowIdentifiers::overlay();
}

KeyboardNavigationModifier::Focus KeyboardNavigationModifier::focusIn(const QWindow* window)
{
    Focus focus;
    QWidget* top = topLevelWidget(window);
    QWidget* field = top ? top->focusWidget() : nullptr;
    if (!field)
        return focus;
    if (auto* line = qobject_cast<QLineEdit*>(field))
        focus.typedText = line->text();
    else if (auto* text = qobject_cast<QTextEdit*>(field))
        focus.typedText = text->toPlainText();
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(field))
        focus.typedText = plain->toPlainText();
    else
        return focus;
    // The keyboard goes to the panel itself: keys keep reaching the window.
    focus.drop = [field, top] {
        // The closure holds plain pointers to both widgets, so it must be called while they are
        // alive; handleKeyEvent uses it within the key press that created it.
        field->clearFocus();
        top->setFocus(Qt::OtherFocusReason);
    };
    return focus;
}

void KeyboardNavigationModifier::install()
{
    if (monitor_)
        return;
    LocalKeyMonitor::install(monitor_, [this](QWindow* window, const QKeyEvent& event) {
        if (!isOverlayWindow(window))
            return false;
        const std::optional<KeyEventValue> value = KeyEventValue::fromQKeyEvent(event);
        if (!value)
            return false;
        return handleKeyEvent({*value, event.text()}, focusIn(window));
    });
    if (flagsMonitor_)
        return;
    flagsMonitor_ = std::make_unique<chordwell::KeyEventFilter>([this](QObject* receiver, QEvent* event) {
        // Once per key event, at its window, in every window of the application.
        const bool isKey = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
        // Qt delivers a key event to the window object first and then to widgets. Accepting window
        // receivers only keeps one press from being reported several times.
        if (!isKey || !receiver->isWindowType())
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // The event type decides for Ctrl itself. For another modifier the event's flags are read
        // instead, so pressing Shift reports true with Ctrl held and false without it, bringing a
        // stale state up to date.
        if (key->key() == Qt::Key_Control)
            c_.onCtrlHeldChanged(event->type() == QEvent::KeyPress);
        else if (key->key() == Qt::Key_Shift || key->key() == Qt::Key_Alt || key->key() == Qt::Key_Meta ||
                 key->key() == Qt::Key_Super_L || key->key() == Qt::Key_Super_R)
            c_.onCtrlHeldChanged(key->modifiers().testFlag(Qt::ControlModifier));
        return false;
    });
}

void KeyboardNavigationModifier::remove()
{
    LocalKeyMonitor::remove(monitor_);
    flagsMonitor_.reset();
}
