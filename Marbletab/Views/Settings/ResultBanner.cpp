/*
 * Shows the outcome of an action as a tinted strip with an icon and a text. It starts hidden;
 * present() stores the outcome, sets the text and the icon, and makes it visible. The icon and the
 * background both go by succeeded_, so they share one colour.
 */
#include "Marbletab/Views/Settings/ResultBanner.h"

#include "Marbletab/Themes/SymbolImage.h"
#include "Marbletab/Themes/SystemColor.h"
#include "Marbletab/Views/Common/TextStyle.h"
#include "Marbletab/Views/Common/ThemedContainer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace {

QColor tint(bool succeeded)
{
    return systemColor(succeeded ? SystemColor::green : SystemColor::orange).resolved();
}

} // namespace

ResultBanner::ResultBanner(QWidget* parent)
    : QWidget(parent)
    , icon_(new QLabel(this))
    , text_(new QLabel(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(8);
    layout->addWidget(icon_, 0, Qt::AlignTop);
    layout->addWidget(text_, 1);
    QFont font = textStyleFont(TextStyle::callout);
    font.setWeight(QFont::Medium);
    text_->setFont(font);
    text_->setTextFormat(Qt::PlainText);
    text_->setWordWrap(true);
    // A written file's path can be copied from here.
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    hide();
}

void ResultBanner::present(const QString& text, bool succeeded)
{
    succeeded_ = succeeded;
    text_->setText(text);
    setAccessibleName(text);
    refreshIcon();
    setVisible(true);
    // setVisible() does nothing for a banner already on screen, yet its fill depends on
    // succeeded_, so a repaint is requested here.
    update();
}

QString ResultBanner::text() const
{
    return text_->text();
}

void ResultBanner::refreshIcon()
{
    // The icon is a square as high as one line of the text, which suits its place beside the first
    // line.
    const int side = QFontMetrics(text_->font()).height();
    icon_->setPixmap(succeeded_ ? SymbolImage::filledCircle(QStringLiteral("checkmark"), QSize(side, side), tint(true),
                                                            devicePixelRatioF())
                                : SymbolImage::tinted(QStringLiteral("exclamationmark.triangle.fill"), QSize(side, side),
                                                      tint(false), devicePixelRatioF()));
}

bool ResultBanner::event(QEvent* event)
{
    // The icon is a finished pixmap with its colour drawn in, so a new theme needs a new one.
    // paintEvent() resolves its colour on each call instead.
    if (event->type() == ThemedContainer::themeChangeEvent() && isVisible())
        refreshIcon();
    return QWidget::event(event);
}

void ResultBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = tint(succeeded_);
    fill.setAlphaF(0.12f);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 6, 6);
    painter.fillPath(path, fill);
}
