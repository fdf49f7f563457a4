#pragma once

#include "Marbletab/Views/Statistics/AnalyticsSummary.h"

#include <QHash>
#include <QWidget>

// The share of each content type with captures: a row of symbol, name, bar and percentage per
// type, painted in the types' theme colours.
class TypeDistributionView : public QWidget {
    Q_OBJECT
public:
    explicit TypeDistributionView(QWidget* parent = nullptr);

    void setShares(QList<AnalyticsSummary::TypeShare> shares);
    void setColors(QHash<ContentType, QColor> typeColors, const QColor& fallback, const QColor& secondaryText);

    const QList<AnalyticsSummary::TypeShare>& shares() const { return shares_; }
    // Where the bar of row `row` is drawn, track and fill.
    QRectF trackRect(int row) const;
    QRectF fillRect(int row) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor colorOf(ContentType type) const;

    QList<AnalyticsSummary::TypeShare> shares_;
    QHash<ContentType, QColor> typeColors_;
    QColor fallback_;
    QColor secondaryText_;
};
