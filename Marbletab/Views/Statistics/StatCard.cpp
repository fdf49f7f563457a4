/*
 * Stacks an icon, a bold value and a wrapping title over a rounded background that the widget
 * paints itself. setCard brings the content and setColors the theme; the icon pixmap depends on
 * both, so each of them can lead to refreshIcon, which reads the stored card and tint.
 */
#include "Marbletab/Views/Statistics/StatCard.h"

#include "Marbletab/Themes/SymbolImage.h"
#include "Marbletab/Views/Common/TextStyle.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
constexpr QSize iconSize(22, 22);
}

StatCard::StatCard(QWidget* parent)
    : QWidget(parent), icon_(new QLabel(this)), value_(new QLabel(this)), title_(new QLabel(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(8);
    icon_->setFixedSize(iconSize);
    layout->addWidget(icon_);
    QFont valueFont = textStyleFont(TextStyle::title2);
    valueFont.setBold(true);
    value_->setFont(valueFont);
    layout->addWidget(value_);
    title_->setFont(textStyleFont(TextStyle::caption));
    title_->setWordWrap(true);
    layout->addWidget(title_);
    setMinimumWidth(180);
}

void StatCard::setCard(const AnalyticsSummary::Card& card)
{
    if (card == card_)
        return;
    // Compared before card_ is overwritten; a card that differs only in its figure keeps the
    // pixmap it has.
    const bool iconChanged = card.icon != card_.icon;
    card_ = card;
    value_->setText(card.value);
    title_->setText(card.title);
    setAccessibleName(card.title + QStringLiteral(": ") + card.value);
    if (iconChanged)
        refreshIcon();
}

void StatCard::setColors(const QColor& tint, const QColor& background, const QColor& secondaryText)
{
    tint_ = tint;
    background_ = background;
    // A copy of the label's palette with one role changed, so its other colours stay as they were.
    QPalette palette = title_->palette();
    palette.setColor(QPalette::WindowText, secondaryText);
    title_->setPalette(palette);
    refreshIcon();
    update();
}

void StatCard::refreshIcon()
{
    // The pixmap is made here at the widget's current pixel ratio, not on each paint.
    icon_->setPixmap(SymbolImage::tinted(card_.icon, iconSize, tint_, devicePixelRatioF()));
}

void StatCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 12, 12);
    painter.fillPath(shape, background_);
}
