/*
 * Paints hour cells with their labels and shows a tool tip for the one under the pointer. setCells
 * and setColors store their values and schedule a repaint; painting and hit testing both take
 * positions from cellRect, so they agree. A cell is placed by its own hour, but fillColor uses the
 * hour as a list index, so hour h has to sit at index h.
 */
#include "Marbletab/Views/Statistics/HourlyHeatMap.h"

#include "Marbletab/Views/Common/TextStyle.h"

#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace {
constexpr int columns = 12;
constexpr int columnSpacing = 8;
constexpr int rowSpacing = 4;
constexpr int cellHeight = 40;
constexpr int labelHeight = 16;
// Cell, a gap of 2 and the label: 40 + 2 + 16 = 58.
constexpr int rowHeight = cellHeight + 2 + labelHeight;
}

HourlyHeatMap::HourlyHeatMap(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMinimumWidth(columns * 10 + (columns - 1) * columnSpacing);
}

void HourlyHeatMap::setCells(QList<AnalyticsSummary::HourCell> cells)
{
    cells_ = std::move(cells);
    update();
}

void HourlyHeatMap::setColors(const QColor& accent, const QColor& secondaryText)
{
    accent_ = accent;
    secondaryText_ = secondaryText;
    update();
}

QSize HourlyHeatMap::sizeHint() const
{
    return {columns * 40, 2 * rowHeight + rowSpacing};
}

QRectF HourlyHeatMap::cellRect(int hour) const
{
    // The 11 gaps come off before dividing: at a width of 448 a cell is (448 − 88) / 12 = 30 wide,
    // and hour 14 lands in column 2 of row 1, at x 76 and y 62.
    const double cellWidth = (width() - (columns - 1) * columnSpacing) / double(columns);
    const int column = hour % columns;
    const int row = hour / columns;
    return QRectF(column * (cellWidth + columnSpacing), row * (rowHeight + rowSpacing), cellWidth, cellHeight);
}

QColor HourlyHeatMap::fillColor(int hour) const
{
    const auto& opacity = cells_.value(hour).accentOpacity;
    QColor color = opacity ? accent_ : QColor(Qt::gray);
    // The hour's opacity scales the accent's own alpha: 0.5 on an accent of 0.8 gives 0.4.
    color.setAlphaF(float(opacity ? *opacity * accent_.alphaF() : 0.1));
    return color;
}

bool HourlyHeatMap::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        for (const auto& cell : std::as_const(cells_)) {
            if (cellRect(cell.hour).contains(help->pos())) {
                QToolTip::showText(help->globalPos(), cell.toolTip, this);
                return true;
            }
        }
        QToolTip::hideText();
        // Reached over gaps and labels, which lie outside cellRect. Ignoring the event lets Qt
        // offer it to the parent widget.
        event->ignore();
        return true;
    }
    return QWidget::event(event);
}

void HourlyHeatMap::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(textStyleFont(TextStyle::caption2));
    for (const auto& cell : std::as_const(cells_)) {
        const QRectF rect = cellRect(cell.hour);
        QPainterPath shape;
        shape.addRoundedRect(rect, 4, 4);
        painter.fillPath(shape, fillColor(cell.hour));
        painter.setPen(secondaryText_);
        painter.drawText(QRectF(rect.left(), rect.bottom() + 2, rect.width(), labelHeight), Qt::AlignCenter,
                         QString::number(cell.hour));
    }
}
