/*
 * A fixed-size, translucent widget whose painting is left to TovanMark.
 */
#include "Marbletab/Themes/TovanAppIcon.h"

#include "Marbletab/Themes/TovanMark.h"

#include <QPainter>

#include <cmath>

TovanAppIcon::TovanAppIcon(qreal size, QWidget* parent)
    : QWidget(parent)
    , size_(size)
{
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TranslucentBackground);
}

QSize TovanAppIcon::sizeHint() const
{
    // Rounded up so that a fractional size is not cut off: 63.5 gives an edge of 64.
    const int edge = int(std::ceil(size_));
    return {edge, edge};
}

void TovanAppIcon::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    TovanMark::paintAppIcon(painter, size_);
}
