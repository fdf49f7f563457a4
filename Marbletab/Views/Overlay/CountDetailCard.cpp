/*
 * Renders a CountDetailModel as three panes of decreasing height and keeps one of them visible.
 * setModel stores the model, builds all three panes from it and then runs choose();
 * setAvailableHeight only runs choose() again, so a new height costs no rebuild. The helpers in
 * the anonymous namespace give the labels, cells and rows their shared look, and the panes own
 * what the helpers create.
 */
#include "Marbletab/Views/Overlay/CountDetailCard.h"

#include "Marbletab/Themes/SymbolImage.h"
#include "Marbletab/Views/Common/TextStyle.h"
#include "Marbletab/Views/Overlay/OverlayFilterSymbol.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int kNumberCell = 44;
constexpr int kSymbolCell = 14;
constexpr int kMinimumGap = 12;

QColor ink(const QWidget* widget, bool primary)
{
    return primary ? primaryTextColor(widget->palette()) : secondaryTextColor(widget->palette());
}

// Plain text is forced because the title is a surface's name, which QLabel would otherwise render
// as rich text if it looked like markup.
QLabel* label(const QString& text, TextStyle style, bool primary, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(textStyleFont(style));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, ink(parent, primary));
    label->setPalette(palette);
    return label;
}

// Every row is a layout of its own, so only this fixed width makes the numbers of different rows
// line up in columns.
QLabel* numberCell(const QString& text, TextStyle style, bool primary, QWidget* parent)
{
    QLabel* cell = label(text, style, primary, parent);
    cell->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cell->setFixedWidth(kNumberCell);
    return cell;
}

QLabel* symbolCell(OverlayFilter filter, bool primary, QWidget* parent)
{
    auto* cell = new QLabel(parent);
    // The symbol is as tall as the caption font's ascent, which keeps it in proportion to the
    // label beside it; the fixed cell lets all labels start at the same x.
    const int side = QFontMetrics(textStyleFont(TextStyle::caption)).ascent();
    cell->setPixmap(SymbolImage::tinted(OverlayFilterSymbol::symbol(filter), QSize(side, side), ink(parent, primary),
                                        parent->devicePixelRatioF()));
    cell->setAlignment(Qt::AlignCenter);
    cell->setFixedWidth(kSymbolCell);
    return cell;
}

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    // A plain HLine frame is drawn in the WindowText colour, so changing that role is what tints
    // the line.
    QPalette palette = line->palette();
    palette.setColor(QPalette::WindowText, ink(parent, false));
    line->setPalette(palette);
    return line;
}

// addLayout hands the row to the pane's layout, so the caller fills it but must not delete it.
QHBoxLayout* row(QVBoxLayout* pane, int spacing)
{
    auto* layout = new QHBoxLayout;
    layout->setSpacing(spacing);
    layout->setContentsMargins(0, 0, 0, 0);
    pane->addLayout(layout);
    return layout;
}

} // namespace

CountDetailCard::CountDetailCard(QWidget* parent)
    : FloatingCard(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setContent(new QWidget);
    // Builds the panes straight away, so that choose() never meets the null pointers panes_ starts
    // with.
    setModel({});
}

// Reads model_, which must therefore be assigned first. The pane is returned without a parent; the
// caller takes it over by adding it to a layout.
QWidget* CountDetailCard::makePane(bool showTypes, bool showDisk) const
{
    auto* pane = new QWidget;
    pane->setFixedWidth(kPaneWidth);
    auto* stack = new QVBoxLayout(pane);
    stack->setContentsMargins(12, 12, 12, 12);
    stack->setSpacing(6);

    stack->addWidget(label(model_.title, TextStyle::headline, true, pane));
    stack->addWidget(divider(pane));
    for (const CountDetailModel::Row& count : model_.rows) {
        QHBoxLayout* line = row(stack, 6);
        line->addWidget(label(count.label, TextStyle::caption, false, pane));
        // The fixed gap keeps a long label from touching its value, and the stretch pushes the
        // value to the right edge. Of the 240 pixels of pane width, the two margins of 12 leave
        // 216 for a row.
        line->addSpacing(kMinimumGap);
        line->addStretch(1);
        QLabel* value = label(count.value, TextStyle::caption, true, pane);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        line->addWidget(value);
    }

    if (showTypes) {
        stack->addWidget(divider(pane));
        QHBoxLayout* header = row(stack, 6);
        header->addWidget(label(tr("By type"), TextStyle::caption2, false, pane));
        header->addSpacing(kMinimumGap);
        header->addStretch(1);
        header->addWidget(numberCell(tr("today"), TextStyle::caption2, false, pane));
        header->addWidget(numberCell(tr("total"), TextStyle::caption2, false, pane));
        for (const CountDetailModel::TypeRow& type : model_.typeRows) {
            // A type without items keeps its row but is dimmed. The total decides, so 0 today with
            // 5 in total is still drawn in the primary colour.
            const bool primary = type.counts.total != 0;
            QHBoxLayout* line = row(stack, 6);
            line->addWidget(symbolCell(type.filter, primary, pane));
            line->addWidget(label(OverlayFilterSymbol::name(type.filter), TextStyle::caption, primary, pane));
            line->addSpacing(kMinimumGap);
            line->addStretch(1);
            line->addWidget(numberCell(tr("%1").arg(type.counts.today), TextStyle::caption, primary, pane));
            line->addWidget(numberCell(tr("%1").arg(type.counts.total), TextStyle::caption, primary, pane));
        }
    }

    if (showDisk) {
        stack->addWidget(divider(pane));
        QHBoxLayout* header = row(stack, 6);
        header->addWidget(label(tr("On disk · whole store"), TextStyle::caption2, false, pane));
        header->addSpacing(kMinimumGap);
        header->addStretch(1);
        QLabel* total = label(CountDetailModel::formattedBytes(model_.disk.total), TextStyle::caption2, false, pane);
        total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        header->addWidget(total);
        for (OverlayFilter filter : breakdownFilters) {
            const qint64 bytes = model_.disk.bytes(filter);
            // Here the bytes decide the dimming, not the item count, so a type can be bright in
            // the table above and dim in this section.
            const bool primary = bytes != 0;
            QHBoxLayout* line = row(stack, 6);
            line->addWidget(symbolCell(filter, primary, pane));
            line->addWidget(label(OverlayFilterSymbol::name(filter), TextStyle::caption, primary, pane));
            line->addSpacing(kMinimumGap);
            line->addStretch(1);
            QLabel* size = label(CountDetailModel::formattedBytes(bytes), TextStyle::caption, primary, pane);
            size->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            line->addWidget(size);
        }
    }
    return pane;
}

void CountDetailCard::setModel(const CountDetailModel& model)
{
    // Must come before makePane, which takes everything it shows from model_.
    model_ = model;
    QWidget* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The order must match the Variant enumerators, tallest first, because choose() turns an array
    // index into a Variant and stops at the first pane that fits.
    panes_ = {makePane(true, true), makePane(true, false), makePane(false, false)};
    for (QWidget* pane : panes_)
        layout->addWidget(pane);
    setContent(holder);
    choose();
}

void CountDetailCard::setAvailableHeight(int height)
{
    availableHeight_ = height;
    choose();
}

void CountDetailCard::choose()
{
    // The fallback when no pane fits: the smallest is shown even if it is too tall. With panes of
    // 400, 250 and 90 pixels, a height of 300 rejects the first and picks typesOnly, while a
    // height of 50 leaves countsOnly.
    variant_ = Variant::countsOnly;
    for (size_t i = 0; i < panes_.size(); ++i) {
        // A pane hidden by an earlier call still reports the size its layout asks for, so all of
        // them can be measured. Until a height is offered, availableHeight_ is QWIDGETSIZE_MAX and
        // the first pane wins.
        if (panes_[i]->sizeHint().height() <= availableHeight_) {
            variant_ = Variant(i);
            break;
        }
    }
    for (size_t i = 0; i < panes_.size(); ++i)
        panes_[i]->setVisible(Variant(i) == variant_);
    // Hidden panes take no room in the holder's layout, so the size has to be worked out again
    // after each switch.
    adjustSize();
}
