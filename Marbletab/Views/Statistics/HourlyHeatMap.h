#pragma once

#include "Marbletab/Views/Statistics/AnalyticsSummary.h"

#include <QColor>
#include <QWidget>

// Captures by hour of the day: 24 cells of equal height in two rows (0–11, 12–23), each filled
// with the accent at the hour's share of the busiest hour, grey when the hour has none. The
// hour's count is in its tool tip.
class HourlyHeatMap : public QWidget {
    Q_OBJECT
public:
    explicit HourlyHeatMap(QWidget* parent = nullptr);

    void setCells(QList<AnalyticsSummary::HourCell> cells);
    void setColors(const QColor& accent, const QColor& secondaryText);

    const QList<AnalyticsSummary::HourCell>& cells() const { return cells_; }
    QRectF cellRect(int hour) const;
    // The colour a cell is filled with.
    QColor fillColor(int hour) const;

    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QList<AnalyticsSummary::HourCell> cells_;
    QColor accent_;
    QColor secondaryText_;
};
