/*
 * Draws counts per day as a Qt Charts bar chart behind the ActivityChart interface. The
 * constructor builds the bar set, series, axes and view once; setDays then feeds names and counts
 * into those same objects and rescales the count axis. dayNames and counts read the data back from
 * the axis and the bar set, so there is no second copy to keep in step.
 */
#include "Marbletab/Views/Statistics/ActivityChart.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QValueAxis>

#include <algorithm>

namespace {

class BarActivityChart final : public ActivityChart {
public:
    explicit BarActivityChart(QWidget* parent)
    {
        bars_ = new QBarSet(QStringLiteral("Count"));
        auto* series = new QBarSeries();
        series->append(bars_);
        auto* chart = new QChart();
        chart->addSeries(series);
        chart->legend()->hide();
        chart->setBackgroundVisible(false);
        chart->setMargins(QMargins(0, 0, 0, 0));
        days_ = new QBarCategoryAxis(chart);
        counts_ = new QValueAxis(chart);
        counts_->setLabelFormat(QStringLiteral("%d"));
        // A series can attach only to axes its chart already holds, so both are added first.
        chart->addAxis(days_, Qt::AlignBottom);
        chart->addAxis(counts_, Qt::AlignLeft);
        series->attachAxis(days_);
        series->attachAxis(counts_);
        // The view takes ownership of the chart, and the chart owns its series and axes.
        view_ = new QChartView(chart, parent);
        view_->setRenderHint(QPainter::Antialiasing);
    }

    QWidget* widget() override { return view_; }

    void setDays(const QStringList& names, const QList<qreal>& counts) override
    {
        if (days_->categories() != names)
            days_->setCategories(names);
        if (bars_->count() != counts.size()) {
            bars_->remove(0, bars_->count());
            bars_->append(counts);
        } else {
            // With an unchanged number of days the values are replaced in place, so the set is
            // never empty in between.
            for (int i = 0; i < counts.size(); ++i)
                bars_->replace(i, counts[i]);
        }
        const qreal most = counts.isEmpty() ? 0 : *std::max_element(counts.cbegin(), counts.cend());
        // The axis reaches at least 4, so an empty or all-zero list still gets a usable scale;
        // counts of 3, 9 and 5 give 0 to 9 before the rounding below.
        counts_->setRange(0, std::max<qreal>(most, 4));
        counts_->applyNiceNumbers();
    }

    QStringList dayNames() const override { return days_->categories(); }

    QList<qreal> counts() const override
    {
        QList<qreal> values;
        for (int i = 0; i < bars_->count(); ++i)
            values << bars_->at(i);
        return values;
    }

    void setColors(const QColor& bars, const QColor& labels, const QColor& lines) override
    {
        bars_->setColor(bars);
        bars_->setBorderColor(bars);
        for (QAbstractAxis* axis : {static_cast<QAbstractAxis*>(days_), static_cast<QAbstractAxis*>(counts_)}) {
            axis->setLabelsColor(labels);
            axis->setGridLineColor(lines);
            axis->setLinePenColor(lines);
        }
    }

private:
    // All owned by the view's widget tree.
    QChartView* view_ = nullptr;
    QBarSet* bars_ = nullptr;
    QBarCategoryAxis* days_ = nullptr;
    QValueAxis* counts_ = nullptr;
};

} // namespace

// The unmangled, exported name allows a lookup by string at run time. The parent owns the view,
// not the object returned here.
extern "C" __attribute__((visibility("default"))) ActivityChart* tovan_createActivityChart(QWidget* parent)
{
    return new BarActivityChart(parent);
}
