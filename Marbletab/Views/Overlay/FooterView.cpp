/*
 * Arranges the count indicator, privacy badge and action bar in one row and passes hover and
 * secondary clicks on as signals. setModel stores a model and pushes it to the indicator and the
 * badge. The badge's colour comes from the theme, so refreshBadge runs after each new model and
 * again on a palette change.
 */
#include "Marbletab/Views/Overlay/FooterView.h"

#include "Marbletab/Themes/SymbolImage.h"
#include "Marbletab/Views/Common/TextStyle.h"
#include "Marbletab/Views/Common/ThemedContainer.h"
#include "Marbletab/Views/Overlay/CountIndicator.h"

#include <QContextMenuEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

FooterView::FooterView(QWidget* parent)
    : QWidget(parent)
    , indicator_(new CountIndicator(this))
    , privacyBadge_(new QWidget(this))
    , badgeSymbol_(new QLabel(privacyBadge_))
    , badgeText_(new QLabel(tr("Privacy Mode"), privacyBadge_))
    , actionBarSlot_(new QWidget(this))
{
    auto* bar = new QHBoxLayout(this);
    bar->setContentsMargins(8, 8, 8, 8);
    bar->addWidget(indicator_, 0, Qt::AlignVCenter);
    bar->addStretch(1);
    bar->addWidget(privacyBadge_, 0, Qt::AlignVCenter);
    bar->addWidget(actionBarSlot_, 0, Qt::AlignVCenter);

    auto* badge = new QHBoxLayout(privacyBadge_);
    badge->setContentsMargins(0, 0, 0, 0);
    badge->setSpacing(4);
    badge->addWidget(badgeSymbol_);
    badge->addWidget(badgeText_);
    badgeText_->setFont(textStyleFont(TextStyle::caption));
    // Text and controls are not the bar's background: a secondary click on them opens nothing.
    for (QWidget* widget : {static_cast<QWidget*>(badgeSymbol_), static_cast<QWidget*>(badgeText_), actionBarSlot_})
        widget->setContextMenuPolicy(Qt::PreventContextMenu);

    auto* slot = new QHBoxLayout(actionBarSlot_);
    slot->setContentsMargins(8, 0, 0, 0);
    slot->setSpacing(0);

    connect(indicator_, &CountIndicator::hoverChanged, this, &FooterView::countHoverChanged);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // This comes last because setModel uses the indicator and the badge labels, including the font
    // set above. The default model starts the badge hidden.
    setModel({});
}

void FooterView::setModel(const FooterModel& model)
{
    model_ = model;
    indicator_->setCounts(model.todayCount, model.shownCount, model.accessibleLabel);
    privacyBadge_->setVisible(model.isPrivacyMode);
    refreshBadge();
}

void FooterView::setActionBar(QWidget* actionBar)
{
    QLayout* slot = actionBarSlot_->layout();
    // Deleting a layout item does not delete its widget, so both are deleted here. This happens at
    // once, so do not call this from a signal of the old bar or pass that same bar again. Null
    // just empties the slot.
    while (QLayoutItem* item = slot->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (actionBar)
        slot->addWidget(actionBar);
}

void FooterView::refreshBadge()
{
    const QColor danger = ThemedContainer::theme(this).danger.resolved();
    // The symbol is as tall as the font's ascent, so it scales with the badge text.
    const int side = QFontMetrics(badgeText_->font()).ascent();
    badgeSymbol_->setPixmap(SymbolImage::tinted(QStringLiteral("eye.slash.fill"), QSize(side, side), danger,
                                                devicePixelRatioF()));
    // The colour goes on the label's own palette. Setting it on this view would send the view
    // another PaletteChange and bring changeEvent back here.
    QPalette palette = badgeText_->palette();
    palette.setColor(QPalette::WindowText, danger);
    badgeText_->setPalette(palette);
}

void FooterView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange)
        refreshBadge();
    QWidget::changeEvent(event);
}

void FooterView::contextMenuEvent(QContextMenuEvent* event)
{
    // Accepting the event keeps it from travelling on to the parent widget.
    event->accept();
    Q_EMIT chromeMenuRequested(event->globalPos());
}
