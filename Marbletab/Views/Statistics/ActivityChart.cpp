/*
 * Opens the charts module on the first call to create() and asks it for a chart; if the entry
 * function cannot be found, a text label stands in behind the same interface.
 */
#include "Marbletab/Views/Statistics/ActivityChart.h"

#include "Platform/LoadableModule.h"

#include <QLabel>

namespace {

// Where the charts module is missing: the page keeps its other sections.
class MissingActivityChart final : public ActivityChart {
public:
    explicit MissingActivityChart(QWidget* parent)
        : label_(new QLabel(QStringLiteral("The chart cannot be shown: its module is missing."), parent))
    {
        label_->setAlignment(Qt::AlignCenter);
    }

    QWidget* widget() override { return label_; }
    // The data is kept though nothing is drawn, so dayNames() and counts() still answer with what
    // was set.
    void setDays(const QStringList& names, const QList<qreal>& counts) override
    {
        names_ = names;
        counts_ = counts;
    }
    QStringList dayNames() const override { return names_; }
    QList<qreal> counts() const override { return counts_; }
    void setColors(const QColor&, const QColor&, const QColor&) override {}

private:
    QLabel* label_;
    QStringList names_;
    QList<qreal> counts_;
};

} // namespace

std::unique_ptr<ActivityChart> ActivityChart::create(QWidget* parent)
{
    // Both statics are set up once, so a failed lookup is not tried again and later calls get the
    // label as well.
    static platform::LoadableModule module(kChartsModule);
    static CreateActivityChartFunction* const createChart = module.function<CreateActivityChartFunction>("tovan_createActivityChart");
    if (createChart)
        return std::unique_ptr<ActivityChart>(createChart(parent));
    return std::make_unique<MissingActivityChart>(parent);
}
