/*
 * Shows or hides a warning card as the followed StoreSpaceWarning reports the disk full or not.
 * The texts are fixed at construction; only visibility and look change later. refresh() handles
 * visibility and announces each change through shownChanged(), while refreshLook() applies the
 * theme to the icon and texts, once at the start and again on each theme change. The card behind
 * them reads the theme every time it is painted.
 */
#include "Marbletab/Views/Overlay/StoreSpaceBanner.h"

#include "Marbletab/Persistence/StoreSpaceWarning.h"
#include "Marbletab/Themes/SymbolImage.h"
#include "Marbletab/Views/Common/TextStyle.h"
#include "Marbletab/Views/Common/ThemedContainer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// The card's distance from the panel's edges, and its text's from the card's.
constexpr int kInset = 8;
constexpr int kPadding = 10;

} // namespace

StoreSpaceBanner::StoreSpaceBanner(const StoreSpaceWarning* warning, QWidget* parent)
    : QWidget(parent)
    , warning_(warning)
    , icon_(new QLabel(this))
    , title_(new QLabel(StoreSpaceWarning::title(), this))
    , body_(new QLabel(StoreSpaceWarning::body(), this))
{
    auto* layout = new QHBoxLayout(this);
    // Left, top and right hold the card's inset plus its padding, 18 in all; the bottom holds only
    // the padding, as the card reaches the widget's lower edge.
    layout->setContentsMargins(kInset + kPadding, kInset + kPadding, kInset + kPadding, kPadding);
    layout->setSpacing(8);
    layout->addWidget(icon_, 0, Qt::AlignTop);
    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    QFont titleFont = textStyleFont(TextStyle::callout);
    titleFont.setWeight(QFont::DemiBold);
    title_->setFont(titleFont);
    body_->setFont(textStyleFont(TextStyle::callout));
    for (QLabel* label : {title_, body_}) {
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        text->addWidget(label);
    }
    layout->addLayout(text, 1);
    // The banner may be squeezed but never grows taller than its size hint.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    setAccessibleName(StoreSpaceWarning::title());
    setAccessibleDescription(StoreSpaceWarning::body());
    if (warning_)
        connect(warning_, &StoreSpaceWarning::diskFullChanged, this, &StoreSpaceBanner::refresh);
    // An explicit hide, so that showing the parent does not show the banner too. It comes before
    // refresh(), which returns early when nothing has to change.
    setVisible(false);
    refresh();
    refreshLook();
}

QString StoreSpaceBanner::title() const
{
    return title_->text();
}

QString StoreSpaceBanner::body() const
{
    return body_->text();
}

void StoreSpaceBanner::refresh()
{
    // warning_ is a QPointer, so a destroyed warning reads as null and counts as not full.
    const bool shown = warning_ && warning_->isDiskFull();
    // isHidden() tells the banner's own state; isVisible() would also be false while just the
    // overlay is hidden, and a shown banner would look like a change.
    if (shown == !isHidden())
        return;
    setVisible(shown);
    Q_EMIT shownChanged();
}

void StoreSpaceBanner::refreshLook()
{
    const Theme& theme = ThemedContainer::theme(this);
    const int side = QFontMetrics(title_->font()).height();
    icon_->setPixmap(SymbolImage::tinted(QStringLiteral("exclamationmark.triangle.fill"), QSize(side, side),
                                         theme.warning.resolved(), devicePixelRatioF()));
    QPalette text = palette();
    text.setColor(QPalette::WindowText, theme.textPrimary.resolved());
    title_->setPalette(text);
    body_->setPalette(text);
}

bool StoreSpaceBanner::event(QEvent* event)
{
    // The icon's tint and the label palettes are copies of theme colours, so they must be made
    // again.
    if (event->type() == ThemedContainer::themeChangeEvent())
        refreshLook();
    return QWidget::event(event);
}

void StoreSpaceBanner::paintEvent(QPaintEvent*)
{
    const QColor warning = ThemedContainer::theme(this).warning.resolved();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    // The half pixels centre the 1 wide edge on whole pixels.
    card.addRoundedRect(QRectF(rect()).adjusted(kInset + 0.5, kInset + 0.5, -kInset - 0.5, -0.5), 8, 8);
    QColor fill = warning;
    fill.setAlphaF(0.14f);
    painter.fillPath(card, fill);
    QColor edge = warning;
    edge.setAlphaF(0.45f);
    painter.setPen(QPen(edge, 1));
    painter.drawPath(card);
}
