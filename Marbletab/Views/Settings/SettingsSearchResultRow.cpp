/*
 * Shows one search hit as a small widget made of labels. The constructor sets up the fixed parts
 * and leaves what depends on the theme to refresh(), which event() runs again after a theme
 * change. heightForWidth() repeats the layout's arithmetic by hand, so a change to margins or
 * spacing has to suit both.
 */
#include "Marbletab/Views/Settings/SettingsSearchResultRow.h"

#include "Marbletab/Themes/SymbolImage.h"
#include "Marbletab/Views/Common/TextStyle.h"
#include "Marbletab/Views/Common/ThemedContainer.h"
#include "Marbletab/Views/Settings/SettingsSearchHighlight.h"
#include "Marbletab/Views/Sheets/SheetWidgets.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

// The tab label is made from entry_, since the parameter has been moved from by then; entry_ must
// stay declared before tab_.
SettingsSearchResultRow::SettingsSearchResultRow(SettingsIndexEntry entry, QString query, QWidget* parent)
    : QWidget(parent)
    , entry_(std::move(entry))
    , query_(std::move(query))
    , symbol_(new QLabel(this))
    , title_(new QLabel(this))
    , tab_(new QLabel(settingsTabTitle(entry_.tab), this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(8);
    symbol_->setFixedWidth(18);
    layout->addWidget(symbol_);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    title_->setTextFormat(Qt::RichText);
    title_->setWordWrap(true);
    texts->addWidget(title_);
    tab_->setFont(textStyleFont(TextStyle::caption));
    SheetWidgets::makeSecondary(tab_);
    texts->addWidget(tab_);
    layout->addLayout(texts, 1);
    setAccessibleName(entry_.title);
    // The row is the list item's face; clicks belong to the list.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    refresh();
}

int SettingsSearchResultRow::heightForWidth(int width) const
{
    const QMargins margins = layout()->contentsMargins();
    // At a width of 200 the text gets 200 - 6 - 6 - 18 - 8 = 162.
    const int textWidth = width - margins.left() - margins.right() - symbol_->width() - layout()->spacing();
    // The 1 is the spacing between title and tab name set in the constructor.
    return margins.top() + title_->heightForWidth(textWidth) + 1 + tab_->sizeHint().height() + margins.bottom();
}

bool SettingsSearchResultRow::event(QEvent* event)
{
    if (event->type() == ThemedContainer::themeChangeEvent())
        refresh();
    return QWidget::event(event);
}

void SettingsSearchResultRow::refresh()
{
    const QColor accent = ThemedContainer::theme(this).accent.resolved();
    // The accent is written into the markup itself, so a new theme needs the text built again.
    title_->setText(SettingsSearchHighlight::html(query_, entry_.title, accent));
    const int side = QFontMetrics(font()).height();
    symbol_->setPixmap(SymbolImage::tinted(settingsTabSymbol(entry_.tab), QSize(side, side),
                                           palette().color(QPalette::PlaceholderText), devicePixelRatioF()));
}
