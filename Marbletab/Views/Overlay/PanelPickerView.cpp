/*
 * Turns one part of a picker model into widgets: a vertical stack of row buttons, divider lines
 * and notes. The view copies the rows of its part and builds everything once in its constructor,
 * so a changed model needs a new view. A click on a button leaves the view as rowChosen with the
 * row's data. The buttons are laid out by an inner layout of two labels, which also answers all
 * their size questions, while the button itself paints only the focus fill behind them.
 */
#include "Marbletab/Views/Overlay/PanelPickerView.h"

#include "Marbletab/Themes/SymbolImage.h"
#include "Marbletab/Views/Common/Mnemonics.h"
#include "Marbletab/Views/Common/ThemedContainer.h"

#include <QEvent>

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {
constexpr QMargins kRowPadding(8, 5, 8, 5);
constexpr int kSymbolGap = 6;
} // namespace

PanelPickerRowButton::PanelPickerRowButton(const QString& title, const QString& symbol, QWidget* parent)
    : QAbstractButton(parent)
    , symbol_(symbol)
    , symbolLabel_(new QLabel(this))
    , title_(new QLabel(title, this))
{
    // The title shows in its label; the button's own text is what a screen reader reads.
    setText(Mnemonics::literal(title));
    setAccessibleName(title);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(kRowPadding);
    layout->setSpacing(kSymbolGap);
    // The symbol's square is one text line high, so with top alignment it sits beside the first
    // line of a wrapped title.
    const int side = fontMetrics().height();
    symbolLabel_->setFixedSize(side, side);
    // Needs the label's fixed size set above, since the pixmap is drawn at that size.
    refreshSymbol();
    title_->setTextFormat(Qt::PlainText);
    title_->setWordWrap(true);
    // The labels cover much of the button; without this they, not the button, would be the target
    // of the mouse.
    for (QLabel* label : {symbolLabel_, title_})
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(symbolLabel_, 0, Qt::AlignTop);
    layout->addWidget(title_, 1);
}

void PanelPickerRowButton::refreshSymbol()
{
    symbolLabel_->setPixmap(SymbolImage::tinted(symbol_, symbolLabel_->size(), palette().color(QPalette::WindowText),
                                                devicePixelRatioF()));
}

void PanelPickerRowButton::changeEvent(QEvent* event)
{
    // The tint is baked into the pixmap, so a new palette needs a new pixmap.
    if (event->type() == QEvent::PaletteChange)
        refreshSymbol();
    QAbstractButton::changeEvent(event);
}

void PanelPickerRowButton::paintEvent(QPaintEvent*)
{
    if (!hasFocus())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = ThemedContainer::theme(this).accent.resolved();
    fill.setAlphaF(0.18f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), 6, 6);
}

void PanelPickerRowButton::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    // Return and Enter click at once. Down and Up move focus as Tab and Shift+Tab would, so
    // disabled rows are skipped. Space falls through to the base class, which handles it.
    case Qt::Key_Return:
    case Qt::Key_Enter: click(); return;
    case Qt::Key_Down: focusNextPrevChild(true); return;
    case Qt::Key_Up: focusNextPrevChild(false); return;
    default: QAbstractButton::keyPressEvent(event);
    }
}

QSize PanelPickerRowButton::sizeHint() const
{
    return layout()->sizeHint();
}

QSize PanelPickerRowButton::minimumSizeHint() const
{
    return layout()->minimumSize();
}

int PanelPickerRowButton::heightForWidth(int width) const
{
    // A wrapping title makes the height depend on the width; the layout works it out from the
    // label.
    return layout()->heightForWidth(width);
}

PanelPickerView::PanelPickerView(const PanelPickerModel& model, Part part, QWidget* parent)
    : QWidget(parent)
    , part_(part)
    , rows_(part == Part::body ? model.body : model.footer)
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(part == Part::body ? model.bodyInsets : model.footerInsets);
    stack->setSpacing(2);
    setMinimumWidth(model.minimumWidth);
    for (const PanelPickerModel::Row& row : rows_) {
        switch (row.kind) {
        case PanelPickerModel::Row::Kind::divider: {
            auto* line = new QFrame(this);
            line->setFrameShape(QFrame::HLine);
            line->setFrameShadow(QFrame::Sunken);
            stack->addWidget(line);
            break;
        }
        case PanelPickerModel::Row::Kind::note: {
            auto* note = new QLabel(row.title, this);
            note->setTextFormat(Qt::PlainText);
            note->setContentsMargins(8, 4, 8, 4);
            note->setForegroundRole(QPalette::PlaceholderText);
            stack->addWidget(note);
            break;
        }
        case PanelPickerModel::Row::Kind::row: {
            auto* button = new PanelPickerRowButton(row.title, row.symbol, this);
            button->setEnabled(row.enabled);
            // The row is captured by value, so the signal carries its own copy, with the shared
            // pointer to its group or list.
            connect(button, &QAbstractButton::clicked, this, [this, row] { Q_EMIT rowChosen(row); });
            // Dividers and notes add nothing here, so indexes differ from rows_: for Saved,
            // divider, Work, the Work button is buttons_[1] but its row is rows_[2].
            buttons_.append(button);
            stack->addWidget(button);
            break;
        }
        }
    }
}
