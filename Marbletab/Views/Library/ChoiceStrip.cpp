/*
 * Paints and hit-tests a row of named choices that all lie where choiceRect() puts them, so the
 * size hint, the painting and the clicks agree on one geometry. A press emits `picked` and leaves
 * `chosen_` alone; the mark moves when the owner answers with setChosen(), which repaints.
 */
#include "Marbletab/Views/Library/ChoiceStrip.h"

#include "Marbletab/Themes/SymbolImage.h"
#include "Marbletab/Views/Common/ThemedContainer.h"
#include "Marbletab/Views/Library/LibraryChoices.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

QSize cellSize(ChoiceStrip::Kind kind)
{
    return kind == ChoiceStrip::Kind::icons ? QSize(24, 22) : QSize(18, 18);
}

int spacing(ChoiceStrip::Kind kind)
{
    return kind == ChoiceStrip::Kind::icons ? 6 : 8;
}

} // namespace

ChoiceStrip::ChoiceStrip(Kind kind, QStringList names, QWidget* parent)
    : QWidget(parent)
    , kind_(kind)
    , names_(std::move(names))
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(kind == Kind::icons ? QStringLiteral("Icon") : QStringLiteral("Color"));
}

void ChoiceStrip::setChosen(const QString& name)
{
    if (chosen_ == name)
        return;
    chosen_ = name;
    setAccessibleDescription(name);
    update();
}

QRect ChoiceStrip::choiceRect(int index) const
{
    const QSize cell = cellSize(kind_);
    // Two points of room around the colours for their outline.
    const int inset = kind_ == Kind::colors ? 2 : 0;
    // Icons step by 30 points (24 + 6) from 0, colours by 26 (18 + 8) from 2: the colour at index
    // 2 starts at x = 54.
    return QRect(QPoint(inset + index * (cell.width() + spacing(kind_)), inset), cell);
}

QSize ChoiceStrip::sizeHint() const
{
    const QRect last = choiceRect(int(names_.size()) - 1);
    const int inset = kind_ == Kind::colors ? 2 : 0;
    // QRect::right() is the last column inside, one less than x + width, hence the + 1. With three
    // colours the last covers 54 to 71, so the width is 71 + 1 + 2 = 74.
    return QSize(last.right() + 1 + inset, last.bottom() + 1 + inset);
}

void ChoiceStrip::paintEvent(QPaintEvent*)
{
    const Theme& theme = ThemedContainer::theme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = theme.accent.resolved();
    for (int i = 0; i < names_.size(); ++i) {
        const QRect cell = choiceRect(i);
        const bool chosen = names_[i] == chosen_;
        if (kind_ == Kind::icons) {
            if (chosen) {
                QColor fill = accent;
                fill.setAlphaF(0.2f);
                painter.setPen(Qt::NoPen);
                painter.setBrush(fill);
                painter.drawRoundedRect(QRectF(cell), cell.height() / 2.0, cell.height() / 2.0);
            }
            const QRect glyph(cell.center().x() - 7, cell.center().y() - 7, 14, 14);
            painter.drawPixmap(glyph, SymbolImage::tinted(names_[i], glyph.size(), theme.textPrimary.resolved(),
                                                          devicePixelRatioF()));
            continue;
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(LibraryChoices::color(names_[i], accent));
        painter.drawEllipse(QRectF(cell));
        if (chosen) {
            painter.setPen(QPen(theme.textPrimary.resolved(), 2));
            painter.setBrush(Qt::NoBrush);
            // The 2-point pen is centred on a path 1 point outside the circle, so it reaches 2
            // points out: just the inset choiceRect() leaves.
            painter.drawEllipse(QRectF(cell).adjusted(-1, -1, 1, 1));
        }
    }
}

void ChoiceStrip::mousePressEvent(QMouseEvent* event)
{
    for (int i = 0; i < names_.size(); ++i) {
        // The gaps belong to no choice, so a press there goes on to the base class.
        if (choiceRect(i).contains(event->position().toPoint())) {
            Q_EMIT picked(names_[i]);
            return;
        }
    }
    QWidget::mousePressEvent(event);
}
