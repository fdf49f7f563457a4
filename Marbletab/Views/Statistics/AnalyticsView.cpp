/*
 * Lays out the statistics page once and then updates its widgets in place. The constructor builds
 * the sections, and refresh() pulls fresh figures from the manager whenever it reports a change or
 * the period changes. applyTheme() pushes resolved colours into the same widgets on theme and
 * palette events, while reflowCards() moves the cards between grid columns as the width changes.
 * Figures come before colours at start-up, because a card's colour depends on the tint that
 * refresh() gives it.
 */
#include "Marbletab/Views/Statistics/AnalyticsView.h"

#include "Marbletab/Services/Statistics/AnalyticsManager.h"
#include "Marbletab/Views/Common/SegmentedPicker.h"
#include "Marbletab/Views/Common/TextStyle.h"
#include "Marbletab/Views/Common/ThemedContainer.h"
#include "Marbletab/Views/Statistics/ActivityChart.h"
#include "Marbletab/Views/Statistics/HourlyHeatMap.h"
#include "Marbletab/Views/Statistics/StatCard.h"
#include "Marbletab/Views/Statistics/TypeDistributionView.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Together with the spacing this decides in reflowCards() how many columns fit; it is not set as a
// minimum size on the cards.
constexpr int cardMinimumWidth = 180;
constexpr int cardSpacing = 16;
constexpr int padding = 16;

// A hairline between sections, painted in the theme's hairline colour.
QWidget* divider(QWidget* parent)
{
    auto* line = new QWidget(parent);
    // applyTheme() finds the dividers by this name, so both places must use the same text.
    line->setObjectName(QStringLiteral("analyticsDivider"));
    line->setFixedHeight(1);
    // Makes Qt fill the line with the palette's Window colour, which applyTheme() sets to the
    // hairline colour.
    line->setAutoFillBackground(true);
    return line;
}

} // namespace

AnalyticsView::AnalyticsView(AnalyticsManager& manager, QWidget* parent)
    : QScrollArea(parent), manager_(manager)
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setMinimumSize(480, 360);
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("analyticsPage"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(20);
    layout->addWidget(buildHeader());

    auto* cardArea = new QWidget(page);
    cardGrid_ = new QGridLayout(cardArea);
    cardGrid_->setContentsMargins(0, 0, 0, 0);
    cardGrid_->setSpacing(cardSpacing);
    // One widget for each entry of AnalyticsSummary::cards(). They get their grid cells later,
    // from reflowCards().
    for (int i = 0; i < 6; ++i)
        cards_.append(new StatCard(cardArea));
    layout->addWidget(cardArea);

    layout->addWidget(divider(page));
    types_ = new TypeDistributionView(page);
    layout->addWidget(section(QStringLiteral("Content Type Distribution"), types_));
    layout->addWidget(divider(page));

    activity_ = ActivityChart::create(page);
    QWidget* chartView = activity_->widget();
    chartView->setFixedHeight(200);
    chartView->setAccessibleName(QStringLiteral("Activity (Last 7 Days)"));
    layout->addWidget(section(QStringLiteral("Activity (Last 7 Days)"), chartView));
    layout->addWidget(divider(page));

    heatMap_ = new HourlyHeatMap(page);
    layout->addWidget(section(QStringLiteral("Hourly Distribution"), heatMap_));
    layout->addStretch(1);
    // Must come before applyTheme(), which searches for the dividers through widget().
    setWidget(page);

    connect(&manager_, &AnalyticsManager::statisticsChanged, this, &AnalyticsView::refresh);
    // Runs before applyTheme(), which reads the tint of each card set here.
    refresh();
    applyTheme();
    reflowCards();
}

AnalyticsView::~AnalyticsView() = default;

QWidget* AnalyticsView::buildHeader()
{
    auto* header = new QWidget(this);
    auto* layout = new QVBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto* title = new QLabel(QStringLiteral("Analytics"), header);
    QFont font = textStyleFont(TextStyle::title2);
    font.setBold(true);
    title->setFont(font);
    layout->addWidget(title);

    QList<SegmentedPicker::Option> options;
    for (AnalyticsTimePeriod period : allAnalyticsTimePeriods)
        options.append({toString(period), toString(period)});
    periods_ = new SegmentedPicker(QString(), options, header);
    periods_->setAccessibleName(QStringLiteral("Clip count period"));
    periods_->setCurrent(toString(period_));
    connect(periods_, &SegmentedPicker::picked, this, [this](const QString& tag) {
        // The tag is the period's title, so it is parsed back; a tag that gives no period is
        // ignored.
        if (const auto period = fromString<AnalyticsTimePeriod>(tag))
            setSelectedPeriod(*period);
    });
    layout->addWidget(periods_, 0, Qt::AlignLeft);
    return header;
}

QWidget* AnalyticsView::section(const QString& title, QWidget* body)
{
    auto* box = new QWidget(this);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto* heading = new QLabel(title, box);
    heading->setFont(textStyleFont(TextStyle::headline));
    layout->addWidget(heading);
    // The body moves from the page to the section box, which owns it from here on.
    body->setParent(box);
    layout->addWidget(body);
    return box;
}

void AnalyticsView::setSelectedPeriod(AnalyticsTimePeriod period)
{
    // Done before the early return, so the picker shows the period even when the figures need no
    // update.
    periods_->setCurrent(toString(period));
    if (period == period_)
        return;
    period_ = period;
    refresh();
}

void AnalyticsView::refresh()
{
    const ClipboardStatistics& statistics = manager_.statistics();
    const auto cards = AnalyticsSummary::cards(statistics, period_, manager_.getMostProductiveHour());
    for (int i = 0; i < cards_.size(); ++i)
        cards_[i]->setCard(cards[i]);

    // typeShares() calls the function while it runs and does not keep it, so capturing this is
    // enough.
    types_->setShares(
        AnalyticsSummary::typeShares([this](ContentType type) { return manager_.getTypePercentage(type); }));

    const auto week = manager_.getLast7DaysActivity();
    QStringList dayNames;
    QList<qreal> counts;
    for (const auto& [day, count] : week) {
        // The time is converted to local before its date is taken. In a zone two hours ahead of
        // UTC, 22:00 UTC on the 3rd is labelled as the 4th.
        dayNames << QLocale::system().toString(day.toLocalTime().date(), QStringLiteral("ddd d"));
        counts << qreal(count);
    }
    activity_->setDays(dayNames, counts);

    heatMap_->setCells(AnalyticsSummary::hourCells(statistics.hourlyDistribution));
}

void AnalyticsView::applyTheme()
{
    const Theme& theme = ThemedContainer::theme(this);
    const QColor secondary = theme.textSecondary.resolved();
    for (StatCard* card : std::as_const(cards_)) {
        const ContentType tint = card->card().tint;
        // A type the theme gives no colour for uses the secondary text colour.
        const QColor color = theme.typeColors.contains(tint) ? theme.typeColors.value(tint).resolved() : secondary;
        card->setColors(color, theme.control.resolved(), secondary);
    }
    QHash<ContentType, QColor> typeColors;
    for (auto it = theme.typeColors.cbegin(); it != theme.typeColors.cend(); ++it)
        typeColors.insert(it.key(), it.value().resolved());
    types_->setColors(typeColors, secondary, secondary);
    const QColor accent = theme.accent.resolved();
    const QColor hairline = theme.hairline.resolved();
    activity_->setColors(accent, palette().color(QPalette::WindowText), hairline);
    heatMap_->setColors(accent, secondary);
    for (QWidget* line : widget()->findChildren<QWidget*>(QStringLiteral("analyticsDivider"))) {
        QPalette linePalette = line->palette();
        linePalette.setColor(QPalette::Window, hairline);
        line->setPalette(linePalette);
    }
}

void AnalyticsView::reflowCards()
{
    // The page margins on both sides do not count as room for cards.
    const int available = viewport()->width() - 2 * padding;
    // n cards need n - 1 gaps, so one spacing is added before dividing. For a viewport of 700,
    // available is 668 and 684 / 196 gives 3 columns: three cards need 572, four would need 768.
    // The clamp keeps one column in a very narrow view.
    const int columns = std::clamp((available + cardSpacing) / (cardMinimumWidth + cardSpacing), 1, 6);
    // columns_ starts at 0 and the result is at least 1, so the first call always places the
    // cards.
    if (columns == columns_)
        return;
    columns_ = columns;
    // Adding a card again moves it to its new cell. With 3 columns, card 4 lands in row 1, column
    // 1.
    for (int i = 0; i < cards_.size(); ++i)
        cardGrid_->addWidget(cards_[i], i / columns, i % columns);
    // Columns no longer in use go back to stretch 0; otherwise they would keep taking a share of
    // the width after the view narrows.
    for (int c = 0; c < 6; ++c)
        cardGrid_->setColumnStretch(c, c < columns ? 1 : 0);
}

void AnalyticsView::resizeEvent(QResizeEvent* event)
{
    // The base class goes first, since its scroll bar update can change the viewport width that
    // reflowCards() reads.
    QScrollArea::resizeEvent(event);
    reflowCards();
}

bool AnalyticsView::event(QEvent* event)
{
    if (event->type() == ThemedContainer::themeChangeEvent() || event->type() == QEvent::PaletteChange)
        applyTheme();
    // The event is passed on after recolouring, so the base class still does its own handling.
    return QScrollArea::event(event);
}
