#pragma once

#include "Chordwell/KeyEventFilter.h"
#include "Chordwell/ShortcutEngine.h"
#include "Chordwell/USANSIKeyboard.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

#include <functional>
#include <memory>

namespace chordwell {

// Routes the application's key events through an engine to callbacks; keys typed into a text
// field are left alone.
template <ShortcutAction A>
class KeyboardEventMonitor {
public:
    KeyboardEventMonitor(ShortcutEngine<A>& engine, std::function<void(A)> onAction,
                         std::function<bool(const KeyEventValue&, std::optional<A>)> shouldConsume,
                         std::function<void(const KeyEventValue&)> onKeyUp)
        : engine_(engine), onAction_(std::move(onAction)), shouldConsume_(std::move(shouldConsume)),
          onKeyUp_(std::move(onKeyUp))
    {
    }

    ~KeyboardEventMonitor() { stop(); }
    KeyboardEventMonitor(const KeyboardEventMonitor&) = delete;
    KeyboardEventMonitor& operator=(const KeyboardEventMonitor&) = delete;

    bool isRunning() const { return monitor_ != nullptr; }

    void start()
    {
        if (monitor_)
            return;
        monitor_ = std::make_unique<KeyEventFilter>([this](QObject* receiver, QEvent* event) {
            if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
                return false;
            // The filter sees a key event once per delivery: to its window, then to the focus
            // widget and to each parent that ignores it. The window's delivery comes first and
            // stands for the event; swallowing it there keeps it from every widget.
            if (!receiver->isWindowType())
                return false;
            const auto value = KeyEventValue::fromQKeyEvent(*static_cast<QKeyEvent*>(event));
            if (!value)
                return false;
            return !handle(*value, textViewHasFocus());
        });
    }

    void stop() { monitor_.reset(); }

    // Routes one event; true passes it on, false swallows it. A modifier key alone is no key
    // event of a shortcut (only a change of the held modifiers) and passes untouched.
    bool handle(const KeyEventValue& event, bool textViewFocused)
    {
        if (USANSIKeyboard::isModifierKey(event.keyCode) || engine_.isRecording || textViewFocused)
            return true;
        if (event.type == KeyEventValue::Type::keyUp) {
            if (onKeyUp_)
                onKeyUp_(event);
            return true;
        }
        const std::optional<A> action = engine_.actionFor(event);
        if (action && onAction_)
            onAction_(*action);
        return !(shouldConsume_ && shouldConsume_(event, action));
    }

private:
    static bool textViewHasFocus()
    {
        QWidget* focus = QApplication::focusWidget();
        return qobject_cast<QLineEdit*>(focus) || qobject_cast<QTextEdit*>(focus)
            || qobject_cast<QPlainTextEdit*>(focus);
    }

    ShortcutEngine<A>& engine_;
    std::function<void(A)> onAction_;
    std::function<bool(const KeyEventValue&, std::optional<A>)> shouldConsume_;
    std::function<void(const KeyEventValue&)> onKeyUp_;
    std::unique_ptr<KeyEventFilter> monitor_;
};

} // namespace chordwell
