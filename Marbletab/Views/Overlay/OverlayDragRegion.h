#pragma once

#include <QWidget>

#include <functional>

// An invisible strip along the top of the overlay by which the borderless panel is moved. A left
// press starts the move at once, even while the panel is not active (the window manager then
// moves it); right and middle presses and right releases pass through to the view underneath.
// The pointer over it is the open hand.
class OverlayDragRegion : public QWidget {
    Q_OBJECT
public:
    // `beginDrag` receives the left press; without one a press does nothing.
    using BeginDrag = std::function<void(QWidget* source, const QMouseEvent& press)>;

    explicit OverlayDragRegion(BeginDrag beginDrag, QWidget* parent = nullptr);

    static constexpr int kHeight = 8;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    BeginDrag beginDrag_;
};
