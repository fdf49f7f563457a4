/*
 * Shows an EmptyStateModel as a centred column of glyph, title, message and link. setModel stores
 * the model and updates the widgets; the title is fitted again on every resize and the colours are
 * renewed when the palette or style changes, both from the stored model. A click on the link is
 * only signalled, and the owner changes the filter.
 */
#include "Marbletab/Views/Overlay/EmptyStateView.h"

#include "Marbletab/Themes/SymbolImage.h"
#include "Marbletab/Views/Common/PlainToolTip.h"
#include "Marbletab/Views/Common/TextStyle.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kGlyphSide = 48;

} // namespace

EmptyStateView::EmptyStateView(QWidget* parent)
    : QWidget(parent)
    , glyph_(new QLabel(this))
    , title_(new QLabel(this))
    , message_(new QLabel(this))
    , button_(new QPushButton(this))
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(16, 16, 16, 16);
    stack->setSpacing(12);
    stack->addWidget(glyph_, 0, Qt::AlignHCenter);
    stack->addWidget(title_);
    stack->addWidget(message_);
    stack->addWidget(button_, 0, Qt::AlignHCenter);

    glyph_->setFixedSize(kGlyphSide, kGlyphSide);
    for (QLabel* label : {title_, message_}) {
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    }
    title_->setFont(textStyleFont(TextStyle::headline));
    message_->setFont(textStyleFont(TextStyle::subheadline));
    message_->setWordWrap(true);

    // A link: no button chrome, the link colour, a pointing hand.
    button_->setFlat(true);
    button_->setCursor(Qt::PointingHandCursor);
    // Without a focus policy, a click on the link leaves the keyboard focus where it was.
    button_->setFocusPolicy(Qt::NoFocus);
    connect(button_, &QPushButton::clicked, this, &EmptyStateView::showAllTypesRequested);

    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Gives the labels and the button a first state, so the view is never shown half filled.
    setModel(EmptyStateModel::make(false, OverlayFilter::all, {}));
}

void EmptyStateView::setModel(const EmptyStateModel& model)
{
    model_ = model;
    // A hidden widget takes neither room nor spacing in the box layout, so the column closes up
    // around a missing message or button.
    message_->setVisible(model_.message.has_value());
    message_->setText(model_.message.value_or(QString()));
    button_->setVisible(model_.buttonTitle.has_value());
    button_->setText(model_.buttonTitle.value_or(QString()));
    refreshTitle();
    // The glyph depends on the model as well as on the palette, so it is redrawn here too.
    refreshLook();
    updateGeometry();
}

void EmptyStateView::refreshTitle()
{
    // The room's title stays on one line, cut at its end; the other titles wrap.
    const bool oneLine = model_.kind == EmptyStateModel::Kind::room;
    title_->setWordWrap(!oneLine);
    // A one-line title takes the width it is given rather than asking for its whole text.
    title_->setSizePolicy(oneLine ? QSizePolicy::Ignored : QSizePolicy::Preferred, QSizePolicy::Preferred);
    if (oneLine) {
        // 32 is the left and right margin of 16 each: a width of 300 leaves 268 for the title.
        // Below 32 the result is held at 0.
        const int room = qMax(0, width() - 32);
        // Cuts the model's full title, not the label's present text, so letters lost in a narrow
        // view return when it widens.
        title_->setText(title_->fontMetrics().elidedText(model_.title, Qt::ElideRight, room));
        // The tooltip appears only when something was cut off.
        title_->setToolTip(title_->text() == model_.title ? QString() : plainToolTip(model_.title));
    } else {
        title_->setText(model_.title);
        title_->setToolTip(QString());
    }
}

// Reads this widget's palette and sets only those of its children, so calling it from changeEvent
// doesn't trigger another palette change here.
void EmptyStateView::refreshLook()
{
    const QColor secondary = secondaryTextColor(palette());
    glyph_->setPixmap(SymbolImage::tinted(model_.glyph, QSize(kGlyphSide, kGlyphSide), secondary, devicePixelRatioF()));
    QPalette text = palette();
    text.setColor(QPalette::WindowText, secondary);
    title_->setPalette(text);
    message_->setPalette(text);
    QPalette link = palette();
    // A push button draws its text in the ButtonText role, so the link colour has to be copied
    // there.
    link.setColor(QPalette::ButtonText, palette().color(QPalette::Link));
    button_->setPalette(link);
}

void EmptyStateView::changeEvent(QEvent* event)
{
    // The glyph's tint is baked into its pixmap, and the children hold palettes of their own, so
    // neither would follow a theme change by itself.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        refreshLook();
    QWidget::changeEvent(event);
}

void EmptyStateView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The cut depends on the width, which is final only now. Setting the text can't start a loop
    // of width changes, because the one-line title's width hint is ignored.
    refreshTitle();
}
