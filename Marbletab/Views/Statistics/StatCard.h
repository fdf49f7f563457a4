#pragma once

#include "Marbletab/Views/Statistics/AnalyticsSummary.h"

#include <QColor>
#include <QWidget>

class QLabel;

// One summary card of the statistics window: a tinted symbol, the figure and its title on the
// theme's control colour, in a rounded rectangle.
class StatCard : public QWidget {
    Q_OBJECT
public:
    explicit StatCard(QWidget* parent = nullptr);

    void setCard(const AnalyticsSummary::Card& card);
    // The icon tint, the card background and the caption colour of the active theme.
    void setColors(const QColor& tint, const QColor& background, const QColor& secondaryText);

    const AnalyticsSummary::Card& card() const { return card_; }
    QLabel* valueLabel() const { return value_; }
    QLabel* titleLabel() const { return title_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refreshIcon();

    AnalyticsSummary::Card card_;
    QColor tint_;
    QColor background_;
    QLabel* icon_;
    QLabel* value_;
    QLabel* title_;
};
