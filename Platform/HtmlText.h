#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// The text a reader sees in an HTML clipboard form (text/html), for copies that offer no plain
// text. The bytes are decoded as the form's byte-order mark or <meta charset> says (browsers
// send UTF-16 with a mark), else as UTF-8; block elements become line breaks, entities are
// decoded, and markup, images, scripts and styles are dropped. Safe off the main thread.
QString plainTextOfHtml(const QByteArray& html);

} // namespace platform
