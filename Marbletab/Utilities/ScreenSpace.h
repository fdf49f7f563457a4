#pragma once

#include <QList>
#include <QPointF>
#include <QRect>
#include <QRectF>

#include <optional>

class QWidget;

// A screen in the space where placement and sizing are computed: origin at the bottom-left
// corner of the primary screen, y growing upwards.
struct ScreenFrame {
    QRectF frame;
    // Without the desktop's panels and docks.
    QRectF visibleFrame;

    friend bool operator==(const ScreenFrame&, const ScreenFrame&) = default;
};

// The screens, and the one conversion between Qt's screen space (top-left origin, y down) and
// the bottom-left, y-up space above. Windows cross between the two only through frame() and
// setFrame(). A value: a snapshot of the screens when it was made.
class ScreenSpace {
public:
    // A screen as Qt reports it.
    struct QtScreen {
        QRect geometry;
        QRect availableGeometry;
    };

    // No screen at all.
    ScreenSpace() = default;
    // `screens` in the system's order; `primary` and `main` index into it (-1: none).
    ScreenSpace(const QList<QtScreen>& screens, int primary, int main);
    // Qt's screens now; the main screen is that of the focused window, else the primary.
    static ScreenSpace current();

    const QList<ScreenFrame>& screens() const { return screens_; }
    std::optional<ScreenFrame> mainScreen() const;
    // The screen holding the largest part of a frame, as a window's screen; none when the frame
    // lies on no screen.
    std::optional<ScreenFrame> screenOf(const QRectF& frame) const;

    QRectF fromQt(const QRectF& rect) const;
    QPointF fromQt(const QPointF& point) const;
    QRectF toQt(const QRectF& rect) const;

    QRectF frame(const QWidget& window) const;
    void setFrame(QWidget& window, const QRectF& frame) const;

private:
    QList<ScreenFrame> screens_;
    QRectF primary_;
    int main_ = -1;
};
