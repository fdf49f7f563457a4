#pragma once

class QWidget;

// The desktop's keys for closing a window from the keyboard: Ctrl+W closes an ordinary window;
// Escape closes a dialog-like one as well (sheets and dialogs have it from QDialog already). The
// keys close the window the way its close button does.
namespace WindowCloseKeys {

enum class Escape { keepsWindow, closesWindow };

// Adds the keys to `holder`, the window itself or a widget inside it; they act while that window
// is the active one.
void install(QWidget* holder, Escape escape = Escape::keepsWindow);

} // namespace WindowCloseKeys
