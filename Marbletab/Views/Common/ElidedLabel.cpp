/*
 * Keeps the full text apart from the shown one and elides it afresh whenever the text, width or
 * font changes, so a label that widens gets its hidden words back.
 */
#include "Marbletab/Views/Common/ElidedLabel.h"

#include "Marbletab/Views/Common/TextLines.h"

#include <QEvent>

ElidedLabel::ElidedLabel(QWidget* parent)
    : QLabel(parent)
{
    // Markup in outside text is shown as written, not rendered.
    setTextFormat(Qt::PlainText);
    // Its width comes from the layout, never from the text.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ElidedLabel::setFullText(const QString& text)
{
    fullText_ = text;
    refresh();
}

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    refresh();
}

void ElidedLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        refresh();
}

void ElidedLabel::refresh()
{
    const QString shown = TextLines::elided(fullText_, font(), contentsRect().width());
    // Setting only a changed text avoids needless layout requests from within a resize.
    if (shown != text())
        setText(shown);
}
