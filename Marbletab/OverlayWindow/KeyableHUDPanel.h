#pragma once

#include "Marbletab/OverlayWindow/FloatingPanel.h"

// The paste-queue panel's window: floats above other windows on every desktop and is shown
// without taking the focus. It takes the keyboard only in keyboard mode: outside it the window
// tells the window manager that it takes no input, so a click on its buttons leaves the keyboard
// (and the paste) with the application the user works in.
class KeyableHUDPanel : public FloatingPanel {
    Q_OBJECT
public:
    explicit KeyableHUDPanel(QWidget* parent = nullptr);

    static constexpr qreal kCornerRadius = 8;

    bool keyboardModeEngaged() const { return keyboardModeEngaged_; }
    void setKeyboardModeEngaged(bool engaged);
    bool canBecomeKey() const { return keyboardModeEngaged_; }

    // The panel's content, filling it; the panel owns it.
    void setContent(QWidget* content);
    QWidget* content() const { return content_; }
    // The size the content wants.
    QSize fittingSize() const;

Q_SIGNALS:
    // The content came to want another size while the panel shows: rows added to its list, a
    // row's second line, the list opened (its own notice for that comes before its layout has
    // the new size).
    void fittingSizeChanged();

protected:
    bool event(QEvent* event) override;

private:
    bool keyboardModeEngaged_ = false;
    QWidget* content_ = nullptr;
};
