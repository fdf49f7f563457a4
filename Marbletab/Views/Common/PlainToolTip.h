#pragma once

#include <QString>
#include <QTextDocument>

// A tooltip reads its text as HTML when it looks like HTML, and as plain text otherwise, so an
// escaped "&amp;" in a plain one shows as typed and a "<b>" in a name turns bold. Text that is not
// markup goes in as a paragraph of escaped text, its line breaks kept: it reads as written.
inline QString plainToolTip(const QString& text)
{
    return text.isEmpty() ? QString() : Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}
