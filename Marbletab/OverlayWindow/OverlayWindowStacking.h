#pragma once

#include "Marbletab/OverlayWindow/WindowManagerHandOver.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

// Keeps every window the application shows while the overlay is up above the overlay, which
// floats above ordinary windows: library windows, settings, help, statistics, welcome, file
// dialogs and message boxes alike, through one application-wide watch instead of a fix per
// window. Such a window floats too, for as long as the overlay is up; brought forward while the
// overlay is up, it floats as well. When the last of them closes with the overlay still up, the
// overlay takes the keyboard back, so no key goes to the application behind: also from another
// window, of ours or not, that the window manager activates in its place, but never from one the
// user switched to (see WindowManagerHandOver). Main thread only.
class OverlayWindowStacking : public QObject {
    Q_OBJECT
public:
    // `takeKeyboard` gives the overlay the keyboard again; `keyboardLeft` tells that the user took
    // it elsewhere right after such a window closed, which the overlay takes as a focus loss.
    OverlayWindowStacking(QWidget* overlay, std::function<void()> takeKeyboard, std::function<void()> keyboardLeft,
                          WindowManagerHandOver::Dependencies handOver = WindowManagerHandOver::Dependencies::live(),
                          QObject* parent = nullptr);
    ~OverlayWindowStacking() override;

    // Whether a window of the application goes above the overlay while it is up: ordinary windows
    // and dialogs, not menus, tool tips or the floating panels.
    static bool floatsAboveOverlay(const QWidget& window, const QWidget& overlay);
    // The windows floating above the overlay now.
    QList<QWidget*> floatingWindows() const;
    // Whether a focus loss now is the window manager's doing after such a window closed: the
    // keyboard comes back to the overlay.
    bool keyboardComesBack() { return handOver_.keyboardComesBack(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void lift(QWidget* window);
    bool isLifted(const QWidget* window) const;
    void windowHidden(QWidget* window);
    // Another window of ours became active right after a window above the overlay closed.
    void activatedAfterClose(QWidget* window);
    // Gives the overlay the keyboard back, unless the user took it elsewhere since the close.
    void takeKeyboardBack();
    // Each window back to the level it asked for itself.
    void settleAll();

    static constexpr int kFocusSettleMs = 150;

    QPointer<QWidget> overlay_;
    std::function<void()> takeKeyboard_;
    std::function<void()> keyboardLeft_;
    QList<QPointer<QWidget>> lifted_;
    WindowManagerHandOver handOver_;
};
