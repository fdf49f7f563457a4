#include "Marbletab/Views/Settings/ThemeRow.h"

#include "Marbletab/Views/Common/SelectableButtonAccessible.h"
#include "Marbletab/Views/Common/ThemedContainer.h"
#include "Marbletab/Views/Settings/ThemePaletteStrip.h"
#include "Marbletab/Views/Sheets/SheetWidgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

ThemeRow::ThemeRow(const Theme& theme, QWidget* parent)
    : QAbstractButton(parent)
    , theme_(theme)
{
    // Before the name: naming the row creates its accessible interface when a screen reader
    // listens, and it must be the one that tells whether the row is selected.
    SelectableButtonAccessible::enable(this);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(theme_.name);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(12);
    auto* strip = new ThemePaletteStrip(theme_, this);
    layout->addWidget(strip);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    name_ = new QLabel(theme_.name, this);
    texts->addWidget(name_);
    QLabel* tagline = SheetWidgets::caption(theme_.tagline, this);
    texts->addWidget(tagline);
    layout->addLayout(texts);
    layout->addStretch(1);
    // Room for the mark, which the row paints itself.
    layout->addSpacing(8 + markSize);
    // The row is one button: its parts take no clicks of their own.
    for (QWidget* part : {static_cast<QWidget*>(strip), static_cast<QWidget*>(name_), static_cast<QWidget*>(tagline)})
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ThemeRow::setSelected(bool selected)
{
    selected_ = selected;
    SelectableButtonAccessible::setSelected(this, selected);
    setAccessibleDescription(selected ? QStringLiteral("Selected") : QString());
    update();
}

void ThemeRow::paintEvent(QPaintEvent*)
{
    // The children draw the row; the button paints only its mark: a check on an accent disc when
    // selected, else an empty ring in a faint text colour.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF mark(width() - markSize - 0.5, (height() - markSize) / 2.0, markSize, markSize);
    const Theme& theme = ThemedContainer::theme(this);
    if (!selected_) {
        QColor ring = palette().color(QPalette::WindowText);
        ring.setAlphaF(0.35f);
        painter.setPen(QPen(ring, 1.5));
        painter.drawEllipse(mark.adjusted(1, 1, -1, -1));
        return;
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme.accent.resolved());
    painter.drawEllipse(mark);
    QPen check(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(check);
    const QPointF c = mark.center();
    painter.drawPolyline(QList<QPointF>{c + QPointF(-4.5, 0.5), c + QPointF(-1.5, 3.5), c + QPointF(4.5, -3)});
}
