/*
 * A left press is handed to the callback with this widget as its source, and the strip keeps no
 * drag state.
 */
#include "Marbletab/Views/Overlay/OverlayDragRegion.h"

#include <QMouseEvent>

OverlayDragRegion::OverlayDragRegion(BeginDrag beginDrag, QWidget* parent)
    : QWidget(parent)
    , beginDrag_(std::move(beginDrag))
{
    setCursor(Qt::OpenHandCursor);
    setFixedHeight(kHeight);
    // Pressing the strip leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
}

void OverlayDragRegion::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        // Right and middle presses belong to the view underneath (the header's menu).
        event->ignore();
        return;
    }
    event->accept();
    if (beginDrag_)
        beginDrag_(this, *event);
}

void OverlayDragRegion::mouseReleaseEvent(QMouseEvent* event)
{
    // An ignored event is passed on by Qt to the parent widget.
    if (event->button() == Qt::RightButton)
        event->ignore();
    else
        event->accept();
}
