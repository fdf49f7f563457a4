#pragma once

#include "Marbletab/Views/Statistics/AnalyticsTimePeriod.h"

#include <QList>
#include <QScrollArea>

#include <memory>

class ActivityChart;
class AnalyticsManager;
class HourlyHeatMap;
class QGridLayout;
class QLabel;
class SegmentedPicker;
class StatCard;
class TypeDistributionView;

// The statistics page: the period control, six summary cards, the content-type shares, a bar
// chart of the last seven days and the hourly heat map. It only reads the manager's record and
// follows each change in place; only the first card follows the chosen period.
class AnalyticsView : public QScrollArea {
    Q_OBJECT
public:
    explicit AnalyticsView(AnalyticsManager& manager, QWidget* parent = nullptr);
    ~AnalyticsView() override;

    AnalyticsTimePeriod selectedPeriod() const { return period_; }
    void setSelectedPeriod(AnalyticsTimePeriod period);

    SegmentedPicker* periodPicker() const { return periods_; }
    const QList<StatCard*>& cards() const { return cards_; }
    TypeDistributionView* typeDistribution() const { return types_; }
    const ActivityChart& activityChart() const { return *activity_; }
    HourlyHeatMap* heatMap() const { return heatMap_; }
    // Columns the cards are laid out in at the current width.
    int cardColumns() const { return columns_; }

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* section(const QString& title, QWidget* body);
    void refresh();
    void applyTheme();
    void reflowCards();

    AnalyticsManager& manager_;
    AnalyticsTimePeriod period_ = AnalyticsTimePeriod::week;
    SegmentedPicker* periods_ = nullptr;
    QList<StatCard*> cards_;
    QGridLayout* cardGrid_ = nullptr;
    int columns_ = 0;
    TypeDistributionView* types_ = nullptr;
    std::unique_ptr<ActivityChart> activity_;
    HourlyHeatMap* heatMap_ = nullptr;
};
