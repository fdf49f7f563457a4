#pragma once

#include "Marbletab/OverlayWindow/FloatingPanel.h"

// The paste-queue panel's window: floats above other windows on every desktop and is shown
// without taking the focus. It holds the keyboard only in keyboard mode: X11 cannot stop a
// window from being focused, so the window stays focusable and the mode decides whether its
// focus counts.
class KeyableHUDPanel : public FloatingPanel {
    Q_OBJECT
public:
    explicit KeyableHUDPanel(QWidget* parent = nullptr);

    static constexpr qreal kCornerRadius = 8;

    bool keyboardModeEngaged = false;
    bool canBecomeKey() const { return keyboardModeEngaged; }

    // The panel's content, filling it; the panel owns it.
    void setContent(QWidget* content);
    QWidget* content() const { return content_; }
    // The size the content wants.
    QSize fittingSize() const;

private:
    QWidget* content_ = nullptr;
};
