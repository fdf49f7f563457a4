/*
 * Builds the labels, dividers and button rows that sheets are assembled from, and shows a finished
 * sheet over its parent. Widgets belong to the parent passed in, while a button row's layout must
 * be added by the caller. The two classes below add a filled label and an editor that sets its own
 * height from its line count.
 */
#include "Marbletab/Views/Sheets/SheetWidgets.h"

#include "Marbletab/Views/Common/TextStyle.h"

#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace SheetWidgets {

QLabel* title(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // QLabel would otherwise detect markup in the text and render it.
    label->setTextFormat(Qt::PlainText);
    label->setFont(textStyleFont(TextStyle::headline));
    return label;
}

QLabel* caption(const QString& text, QWidget* parent, bool wrap)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(textStyleFont(TextStyle::caption));
    label->setWordWrap(wrap);
    makeSecondary(label);
    return label;
}

void makeSecondary(QLabel* label)
{
    // A role, not a colour: it follows the light or dark palette in effect.
    label->setForegroundRole(QPalette::PlaceholderText);
}

QWidget* divider(QWidget* parent)
{
    auto* line = new QWidget(parent);
    line->setFixedHeight(1);
    // Fills the line with the palette's Window colour, the role setDividerColor() changes.
    line->setAutoFillBackground(true);
    return line;
}

void setDividerColor(QWidget* divider, const QColor& color)
{
    QPalette palette = divider->palette();
    palette.setColor(QPalette::Window, color);
    divider->setPalette(palette);
}

void presentAsSheet(QDialog* sheet)
{
    // The sheet must be created with new, and pointers to it end with its closing.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    // Set before show(), since changing the flags hides a visible window.
    sheet->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint);
    sheet->show();
}

ButtonRow buttonRow(const QString& actionTitle, QWidget* parent, bool cancelAtLeft)
{
    ButtonRow row{new QHBoxLayout, new QPushButton(QStringLiteral("Cancel"), parent),
                  new QPushButton(actionTitle, parent)};
    // An auto-default Cancel would take over Return while focused; this way Return there still
    // presses the action.
    row.cancel->setAutoDefault(false);
    row.action->setDefault(true);
    // The stretch goes before both buttons, or between them when Cancel sits at the left.
    if (!cancelAtLeft)
        row.layout->addStretch(1);
    row.layout->addWidget(row.cancel);
    if (cancelAtLeft)
        row.layout->addStretch(1);
    row.layout->addWidget(row.action);
    return row;
}

} // namespace SheetWidgets

RoundedNotice::RoundedNotice(const QString& text, QWidget* parent)
    : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    setMargin(8);
}

void RoundedNotice::setFill(const QColor& fill)
{
    fill_ = fill;
    update();
}

void RoundedNotice::paintEvent(QPaintEvent* event)
{
    {
        // The inner scope ends this painter before QLabel opens its own on the same widget and
        // draws the text over the fill.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill_);
        painter.drawRoundedRect(rect(), 4, 4);
    }
    QLabel::paintEvent(event);
}

GrowingTextEdit::GrowingTextEdit(int minLines, int maxLines, QWidget* parent)
    : QPlainTextEdit(parent)
    , minLines_(minLines)
    , maxLines_(maxLines)
{
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    connect(this, &QPlainTextEdit::textChanged, this, &GrowingTextEdit::fit);
    // Wrapping can change the line count without a text change, for instance when the width is
    // set.
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this, &GrowingTextEdit::fit);
    fit();
}

// With limits 2 and 4, one line gives a height of 2 lines and six give 4. At a line spacing of 20
// and margins of 10, that is 50 and 90 pixels. The minimum must not exceed the maximum, as
// std::clamp requires.
void GrowingTextEdit::fit()
{
    // The plain-text layout measures its document in lines.
    const int lines = std::clamp(int(std::ceil(document()->documentLayout()->documentSize().height())), minLines_, maxLines_);
    const int margins = contentsMargins().top() + contentsMargins().bottom() + int(2 * document()->documentMargin());
    setFixedHeight(lines * fontMetrics().lineSpacing() + margins);
}
