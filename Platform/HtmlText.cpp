#include "Platform/HtmlText.h"

#include <QStringDecoder>
#include <QTextDocumentFragment>

namespace platform {

namespace {

QStringConverter::Encoding encodingOf(const QByteArray& html)
{
    // UTF-16 without a mark still shows itself: ASCII markup leaves every second byte zero.
    if (html.size() >= 2 && html[0] != '\0' && html[1] == '\0')
        return QStringConverter::Utf16LE;
    return QStringConverter::encodingForHtml(html).value_or(QStringConverter::Utf8);
}

} // namespace

QString plainTextOfHtml(const QByteArray& html)
{
    QStringDecoder decoder(encodingOf(html));
    const QString markup = decoder.decode(html);
    // The fragment parser only reads: it fetches no images or style sheets the markup names.
    QString text = QTextDocumentFragment::fromHtml(markup).toPlainText();
    text.replace(QChar::Nbsp, u' ');
    // Images stand in the text as object marks: no reader sees them.
    text.remove(QChar::ObjectReplacementCharacter);
    return text;
}

} // namespace platform
