/*
 * Stacks an icon, a title and a description in the middle of an otherwise empty pane.
 */
#include "Lanternpage/Views/HelpPlaceholderView.h"

#include "Platform/IconTheme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace lanternpage {

HelpPlaceholderView::HelpPlaceholderView(const QString& symbolName, const QString& title, const QString& description,
                                         QWidget* parent)
    : QWidget(parent)
    , title_(new QLabel(title))
    , description_(new QLabel(description))
{
    auto* icon = new QLabel;
    icon->setPixmap(platform::IconTheme::icon(symbolName).pixmap(40, 40));
    icon->setAlignment(Qt::AlignCenter);
    QFont titleFont = title_->font();
    // Scaled from the label's own size, so 10 points become 13.5.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.35);
    titleFont.setBold(true);
    title_->setFont(titleFont);
    // The sidebar puts the typed search text into a title, so markup in it has to show as typed.
    title_->setTextFormat(Qt::PlainText);
    title_->setAlignment(Qt::AlignCenter);
    title_->setWordWrap(true);
    description_->setTextFormat(Qt::PlainText);
    description_->setAlignment(Qt::AlignCenter);
    description_->setWordWrap(true);
    description_->setForegroundRole(QPalette::PlaceholderText);

    // Installed on this widget, the layout makes the labels its children, so they are deleted with
    // it.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    // Equal stretches here and at the end keep the group centred vertically.
    layout->addStretch();
    layout->addWidget(icon);
    layout->addWidget(title_);
    layout->addWidget(description_);
    layout->addStretch();
}

void HelpPlaceholderView::setTitle(const QString& title)
{
    title_->setText(title);
}

QString HelpPlaceholderView::title() const
{
    return title_->text();
}

QString HelpPlaceholderView::description() const
{
    return description_->text();
}

} // namespace lanternpage
