#include "Marbletab/Views/Overlay/PanelToastPill.h"

#include "Marbletab/Themes/SymbolImage.h"
#include "Marbletab/Views/Common/ThemedContainer.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kHorizontalPadding = 14;
constexpr int kVerticalPadding = 9;
constexpr int kSpacing = 6;
constexpr int kSymbol = 14;
constexpr int kBottomInset = 16;
constexpr int kShadow = 8;
} // namespace

PanelToastPill::PanelToastPill(const QString& text, QWidget* parent) : QWidget(parent), text_(text)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(text);
}

QFont PanelToastPill::textFont() const
{
    QFont font = this->font();
    font.setWeight(QFont::Medium);
    return font;
}

QSize PanelToastPill::pillSize() const
{
    const QFontMetrics metrics(textFont());
    return {kHorizontalPadding * 2 + kSymbol + kSpacing + metrics.horizontalAdvance(text_),
            kVerticalPadding * 2 + std::max(kSymbol, metrics.height())};
}

QSize PanelToastPill::sizeHint() const
{
    const QSize pill = pillSize();
    return {pill.width() + kShadow * 2, pill.height() + kBottomInset + kShadow};
}

void PanelToastPill::paintEvent(QPaintEvent*)
{
    const Theme& theme = ThemedContainer::theme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QSize size = pillSize();
    const QRectF pill(QPointF((width() - size.width()) / 2.0, height() - kBottomInset - size.height()), size);
    const qreal radius = pill.height() / 2;
    // A soft shadow, 3 below: a few widening outlines of falling opacity.
    for (int i = kShadow; i > 0; i -= 2) {
        QColor shade(0, 0, 0, int(255 * 0.18 * (1.0 - qreal(i) / kShadow) / 2));
        painter.setPen(Qt::NoPen);
        painter.setBrush(shade);
        painter.drawRoundedRect(pill.translated(0, 3).adjusted(-i / 2.0, -i / 2.0, i / 2.0, i / 2.0), radius + i / 2.0,
                                radius + i / 2.0);
    }
    painter.setBrush(theme.control.resolved());
    painter.setPen(QPen(theme.hairline.resolved(), 1));
    painter.drawRoundedRect(pill.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);

    const QRectF symbol(pill.left() + kHorizontalPadding, pill.center().y() - kSymbol / 2.0, kSymbol, kSymbol);
    painter.drawPixmap(symbol.toRect(),
                       SymbolImage::filledCircle(QStringLiteral("checkmark"), QSize(kSymbol, kSymbol), theme.accent.resolved()));
    painter.setFont(textFont());
    painter.setPen(theme.textPrimary.resolved());
    painter.drawText(QRectF(symbol.right() + kSpacing, pill.top(), pill.right() - symbol.right(), pill.height()),
                     Qt::AlignVCenter | Qt::AlignLeft, text_);
}
