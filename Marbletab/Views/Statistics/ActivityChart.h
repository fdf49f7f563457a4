#pragma once

#include <QColor>
#include <QList>
#include <QStringList>

#include <memory>

class QWidget;

// The statistics page's bar chart of the last seven days. Qt Charts (with its OpenGL libraries)
// is a module of its own, opened when the page is first made, not with every launch; without the
// module the page says so where the chart would be.
class ActivityChart {
public:
    static std::unique_ptr<ActivityChart> create(QWidget* parent);

    virtual ~ActivityChart() = default;
    // The chart's widget; its parent owns it.
    virtual QWidget* widget() = 0;
    // One bar per day, in order.
    virtual void setDays(const QStringList& names, const QList<qreal>& counts) = 0;
    virtual QStringList dayNames() const = 0;
    virtual QList<qreal> counts() const = 0;
    virtual void setColors(const QColor& bars, const QColor& labels, const QColor& lines) = 0;
};

// The module's entry: a chart whose widget is a child of `parent`.
extern "C" ActivityChart* tovan_createActivityChart(QWidget* parent);
using CreateActivityChartFunction = decltype(tovan_createActivityChart);
inline constexpr char kChartsModule[] = "libtovan_charts.so";
