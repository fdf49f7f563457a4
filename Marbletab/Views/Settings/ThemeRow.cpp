#include "Marbletab/Views/Settings/ThemeRow.h"

#include "Marbletab/Views/Common/SelectableButtonAccessible.h"
#include "Marbletab/Views/Common/ThemedContainer.h"
#include "Marbletab/Views/Settings/ThemePaletteStrip.h"
#include "Marbletab/Views/Sheets/SheetWidgets.h"
#include "Platform/IconTheme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

ThemeRow::ThemeRow(const Theme& theme, QWidget* parent)
    : QAbstractButton(parent)
    , theme_(theme)
{
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(theme_.name);
    SelectableButtonAccessible::enable(this);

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
    layout->addSpacing(8);
    mark_ = new QLabel(this);
    layout->addWidget(mark_);
    // The row is one button: its parts take no clicks of their own.
    for (QWidget* part : {static_cast<QWidget*>(strip), static_cast<QWidget*>(name_),
                          static_cast<QWidget*>(tagline), static_cast<QWidget*>(mark_)})
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    refreshMark();
}

void ThemeRow::setSelected(bool selected)
{
    // Also redraws the mark in the accent of a theme just chosen.
    selected_ = selected;
    SelectableButtonAccessible::setSelected(this, selected);
    setAccessibleDescription(selected ? QStringLiteral("Selected") : QString());
    refreshMark();
}

void ThemeRow::refreshMark()
{
    const QString symbol = selected_ ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle");
    QPixmap icon = platform::IconTheme::icon(symbol).pixmap(QSize(20, 20), devicePixelRatioF());
    if (selected_) {
        // Tinted with the window's accent.
        QPainter painter(&icon);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(icon.rect(), ThemedContainer::theme(this).accent.resolved());
    }
    mark_->setPixmap(icon);
    mark_->setEnabled(selected_);
}

bool ThemeRow::event(QEvent* event)
{
    if (event->type() == ThemedContainer::themeChangeEvent())
        refreshMark();
    return QAbstractButton::event(event);
}

void ThemeRow::paintEvent(QPaintEvent*)
{
    // The children draw the row; the button has no face of its own.
}
