#include "Platform/CompoundText.h"

namespace platform {

std::optional<QString> decodeCompoundText(const QByteArray& bytes)
{
    constexpr char esc = '\x1b';
    QString text;
    text.reserve(bytes.size());
    qsizetype i = 0;
    const qsizetype n = bytes.size();
    while (i < n) {
        if (bytes[i] != esc) {
            // GL holds ASCII and GR the right half of Latin-1: together, Latin-1.
            qsizetype run = bytes.indexOf(esc, i);
            if (run < 0)
                run = n;
            text += QString::fromLatin1(bytes.constData() + i, run - i);
            i = run;
            continue;
        }
        const QByteArray rest = bytes.mid(i, 3);
        if (rest == "\x1b(B" || rest == "\x1b-A") { // ASCII into GL, Latin-1 into GR: the defaults
            i += 3;
        } else if (rest == "\x1b%G") { // a UTF-8 segment, up to ESC % @ or the end
            const qsizetype end = bytes.indexOf("\x1b%@", i + 3);
            const qsizetype stop = end < 0 ? n : end;
            text += QString::fromUtf8(bytes.constData() + i + 3, stop - i - 3);
            i = end < 0 ? n : end + 3;
        } else {
            return std::nullopt;
        }
    }
    return text;
}

} // namespace platform
