/*
 * Draws the toast's background in one of two ways, chosen by the compositing flag. The flag and
 * the window size together decide the mask, so a change of either recomputes it.
 */
#include "Marbletab/Services/PasteFeedbackPanel.h"
#include "Marbletab/Utilities/RoundedWindowMask.h"
#include "Marbletab/Utilities/WindowIdentifiers.h"

#include <QPainter>
#include <QPainterPath>

PasteFeedbackPanel::PasteFeedbackPanel(QWidget* parent)
    // A tool-tip window is override-redirect on X11: it shows on every desktop, and the window
    // manager neither focuses nor lists it.
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(WindowIdentifiers::pasteFeedback());
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    // The flag starts out false and setCompositing(false) then returns early, so the first mask
    // has to be set here.
    updateMask();
}

void PasteFeedbackPanel::setCompositing(bool on)
{
    if (compositing_ == on)
        return;
    compositing_ = on;
    updateMask();
    update();
}

void PasteFeedbackPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The mask is built from the current rect; an old one would cut a grown panel at its former
    // size.
    updateMask();
}

void PasteFeedbackPanel::updateMask()
{
    if (compositing_) {
        clearMask();
        return;
    }
    setMask(RoundedWindowMask::region(rect(), kCornerRadius));
}

void PasteFeedbackPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QColor fill = palette().color(QPalette::Window);
    if (!compositing_) {
        // Every pixel inside the mask opaque, the rounded edge included.
        painter.fillRect(rect(), fill);
    }
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The half-pixel inset keeps the one-pixel outline inside the widget: at a width of 100 the
    // path runs from 0.5 to 99.5 and its stroke covers 0 to 100.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius, kCornerRadius);
    if (compositing_) {
        fill.setAlphaF(0.94);
        painter.fillPath(path, fill);
    }
    QColor edge = palette().color(QPalette::WindowText);
    edge.setAlphaF(0.15);
    painter.setPen(QPen(edge, 1));
    painter.drawPath(path);
}
