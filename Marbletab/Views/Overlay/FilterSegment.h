#pragma once

#include "Marbletab/ViewModels/OverlayFilter.h"

#include <QAbstractButton>

// One segment of the header's type filter bar: the filter's symbol in a 30 × 24 capsule, worn
// like a surface pill (accent while its filter is active). The capsule is the hit area; the help
// text and the accessible name are the filter's name. A click only asks; the host selects the
// filter.
class FilterSegment : public QAbstractButton {
    Q_OBJECT
public:
    explicit FilterSegment(OverlayFilter filter, QWidget* parent = nullptr);

    OverlayFilter filter() const { return filter_; }
    void setActive(bool active);
    bool isActive() const { return active_; }

    QSize sizeHint() const override { return {30, 24}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    void filterRequested(OverlayFilter filter);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    OverlayFilter filter_;
    bool active_ = false;
};
