/*
 * Paints a title and a key hint around the middle of the widget, and takes the keyboard focus
 * whenever it is shown so that Escape reaches keyPressEvent and closes the overlay.
 */
#include "Marbletab/Views/Overlay/OverlayPlaceholderView.h"

#include "Chordwell/KeyCodes.h"
#include "Chordwell/KeyText.h"
#include "Marbletab/Views/Common/ThemedContainer.h"
#include "Marbletab/Views/Overlay/OverlayController.h"

#include <QKeyEvent>
#include <QPainter>

OverlayPlaceholderView::OverlayPlaceholderView(OverlayController& overlay, QWidget* parent)
    : QWidget(parent), overlay_(overlay)
{
    setFocusPolicy(Qt::StrongFocus);
}

void OverlayPlaceholderView::paintEvent(QPaintEvent*)
{
    const Theme& theme = ThemedContainer::theme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont title = font();
    title.setPointSizeF(title.pointSizeF() * 1.25);
    title.setBold(true);
    painter.setFont(title);
    painter.setPen(theme.textPrimary.resolved());
    // The two texts meet near the middle: at a height of 200 the title sits on the bottom of rows
    // 0 to 99, and the hint starts at 106.
    const QRect upper = rect().adjusted(16, 0, -16, -rect().height() / 2);
    painter.drawText(upper, Qt::AlignHCenter | Qt::AlignBottom, QStringLiteral("Clipboard history"));
    painter.setFont(font());
    painter.setPen(theme.textSecondary.resolved());
    const QRect lower = rect().adjusted(16, rect().height() / 2 + 6, -16, 0);
    painter.drawText(lower, Qt::AlignHCenter | Qt::AlignTop, chordwell::keyText(chordwell::Key::escape) + QStringLiteral(" to close"));
}

void OverlayPlaceholderView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        overlay_.closeOverlay();
        return;
    }
    // Other keys go to the base class, which ignores them so that the parent can handle them.
    QWidget::keyPressEvent(event);
}

void OverlayPlaceholderView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    setFocus();
}
