#pragma once

#include "Chordwell/KeyEventValue.h"
#include "Marbletab/Models/TovanShortcutAction.h"
#include "Marbletab/ViewModels/OverlayFilter.h"
#include "Marbletab/Views/Overlay/FooterToggle.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class LocalKeyMonitor;
class QWidget;
class QWindow;
namespace chordwell {
class KeyEventFilter;
}

// The overlay's key handling. While attached it sees every key press of the application before
// any widget does, and decodes those aimed at the overlay window: first the keys of the two
// transient states (an in-panel card, the tag completer) and the fixed navigation keys, then the
// rebindable shortcuts through the shortcut engine, then Ctrl+/, Space, type-ahead and "/". Every
// effect is a callback of the overlay's root view; the modifier only decides which callback runs
// and whether the key goes on to the window (and so to the search field). It also reports every
// press and release of Ctrl, in any window of the application.
class KeyboardNavigationModifier {
public:
    using Flags = chordwell::ModifierFlags;

    // What the root view supplies, in the order the root binds them.
    struct Callbacks {
        std::function<void(Flags)> onUpArrow;
        std::function<void(Flags)> onDownArrow;
        std::function<void()> onHome;
        std::function<void()> onEnd;
        std::function<void(Flags)> onEnter;
        std::function<void()> onSlash;
        std::function<void()> onEscape;
        std::function<void()> onSpace;
        std::function<void(OverlayFilter)> onSelectFilter;
        std::function<void()> onDelete;
        std::function<void()> onUndo;
        std::function<void()> onSettings;
        std::function<void()> onHelp;
        std::function<void()> onAddTag;
        std::function<void()> onAddToQueue;
        std::function<void()> onToggleSaved;
        std::function<void()> onCopyItem;
        std::function<void()> onSelectAll;
        std::function<void(int row)> onPasteRow;
        std::function<void()> onToggleClickPaste;
        std::function<void()> onToggleKeepOpen;
        std::function<void(FooterToggle)> onFooterToggle;
        std::function<void(int surface)> onSelectSurface;
        std::function<void(bool forward)> onCycleSurface;
        std::function<void()> onToggleChrome;
        std::function<void(const QString& text)> onTypeAhead;
        std::function<bool()> isSearchHidden;
        std::function<std::optional<TovanShortcutAction>(const chordwell::KeyEventValue&)> engineAction;
        std::function<bool()> isTagCompleterOpen;
        std::function<void(bool down)> onCompleterMove;
        std::function<void()> onCompleterAccept;
        std::function<void()> onCompleterDismiss;
        std::function<void(bool held)> onCtrlHeldChanged;
        std::function<bool()> isPanelModalOpen;
        std::function<void()> onPanelModalDismiss;
    };

    // One key press: its position, modifiers and unshifted characters, and the text it types.
    struct KeyPress {
        chordwell::KeyEventValue value;
        QString text;
    };

    // The text field of the overlay window that has the keyboard, if any.
    struct Focus {
        // The field's whole text while one is being edited; none when no text field has focus.
        std::optional<QString> typedText;
        // Takes the focus away from the field (its text stays).
        std::function<void()> drop;
    };

    explicit KeyboardNavigationModifier(Callbacks callbacks);
    ~KeyboardNavigationModifier();

    // Decodes one key press aimed at the overlay window; true when it was consumed.
    bool handleKeyEvent(const KeyPress& press, const Focus& focus) const;
    // Runs a shortcut's callback; false when the key goes on to the text field instead.
    bool dispatch(TovanShortcutAction action, bool isTyping, const QString& typedText) const;

    // Starts watching the application's keys (once; a second call does nothing) and stops.
    void install();
    void remove();
    bool isInstalled() const { return monitor_ != nullptr; }

    // Whether a window is the overlay's (its top-level widget carries the overlay's identifier).
    static bool isOverlayWindow(const QWindow* window);
    // The text field with the keyboard in a window, as the decoding sees it.
    static Focus focusIn(const QWindow* window);

private:
    Callbacks c_;
    std::unique_ptr<LocalKeyMonitor> monitor_;
    std::unique_ptr<chordwell::KeyEventFilter> flagsMonitor_;
};
