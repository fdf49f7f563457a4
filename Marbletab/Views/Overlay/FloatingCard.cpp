/*
 * Paints a rounded card with a drop shadow around one replaceable content widget and keeps Tab
 * navigation inside it. setContent swaps the widget in the layout that the constructor installs.
 * focusNextPrevChild asks focusableControls for a fresh list at each step, so controls hidden or
 * disabled in the meantime are skipped.
 */
#include "Marbletab/Views/Overlay/FloatingCard.h"

#include "Marbletab/Views/Common/ThemedContainer.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

FloatingCard::FloatingCard(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(QColor(0, 0, 0, int(0.33 * 255)));
    shadow->setOffset(0, 4);
    shadow->setBlurRadius(24); // Qt's radius is about twice the blur's standard deviation
    setGraphicsEffect(shadow);
}

void FloatingCard::setContent(QWidget* content)
{
    // Without this check, setting the current content again would schedule it for deletion while
    // it stays in use.
    if (content_ == content)
        return;
    if (content_) {
        // The old content may be the sender of the signal that led here.
        content_->hide();
        content_->deleteLater();
    }
    content_ = content;
    if (content_)
        layout()->addWidget(content_);
}

void FloatingCard::paintEvent(QPaintEvent*)
{
    const Theme& theme = ThemedContainer::theme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = theme.solidSurface.resolved();
    fill.setAlphaF(0.96);
    QPainterPath card;
    // The half-pixel inset centres the 1-wide outline on pixels, so it stays sharp and is not
    // clipped at the widget's edge.
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius, kCornerRadius);
    painter.fillPath(card, fill);
    painter.setPen(QPen(theme.hairline.resolved(), 1));
    painter.drawPath(card);
}

void FloatingCard::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

QList<QWidget*> FloatingCard::focusableControls() const
{
    QList<QWidget*> controls;
    // The focus chain is a ring through the window's widgets, so the walk ends on coming back to
    // the card.
    for (QWidget* widget = nextInFocusChain(); widget && widget != this; widget = widget->nextInFocusChain()) {
        if (isAncestorOf(widget) && widget->isVisible() && widget->isEnabled() &&
            (widget->focusPolicy() & Qt::TabFocus))
            controls.append(widget);
    }
    return controls;
}

bool FloatingCard::focusNextPrevChild(bool next)
{
    const QList<QWidget*> controls = focusableControls();
    if (controls.isEmpty())
        return false;
    const qsizetype at = controls.indexOf(QApplication::focusWidget());
    const qsizetype count = controls.size();
    // Adding count - 1 steps back without going negative: with 3 controls, index 0 goes to (0 + 2)
    // % 3 = 2. If the focus is on none of them, Tab starts at the first and Shift+Tab at the last.
    const qsizetype target = at < 0 ? (next ? 0 : count - 1) : (at + (next ? 1 : count - 1)) % count;
    controls[target]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}
