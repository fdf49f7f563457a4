#include "Platform/ObjectStore/FoldedTextScanner.h"

#include "Platform/CaseFolding.h"

namespace platform {

namespace {

// Where the bytes end on a character boundary: a trailing sequence cut short stays for the next
// piece.
qsizetype wholeCharacters(QByteArrayView bytes)
{
    const qsizetype size = bytes.size();
    for (qsizetype back = 1; back <= 4 && back <= size; ++back) {
        const auto byte = uchar(bytes[size - back]);
        if ((byte & 0xC0) == 0x80)
            continue; // a continuation byte
        const int length = byte < 0x80 ? 1 : (byte & 0xE0) == 0xC0 ? 2 : (byte & 0xF0) == 0xE0 ? 3 : (byte & 0xF8) == 0xF0 ? 4 : 1;
        return length > back ? size - back : size;
    }
    return size;
}

} // namespace

FoldedTextScanner::FoldedTextScanner(QStringView needle)
    : needle_(caseFolded(needle))
{
}

bool FoldedTextScanner::feed(QByteArrayView piece)
{
    if (found_ || needle_.isEmpty())
        return found_ = true;
    QByteArray bytes = std::exchange(split_, {});
    bytes += piece;
    const qsizetype whole = wholeCharacters(bytes);
    split_ = bytes.mid(whole);
    search(QString::fromUtf8(QByteArrayView(bytes).first(whole)));
    return found_;
}

bool FoldedTextScanner::finish()
{
    if (!found_ && !split_.isEmpty())
        search(QString::fromUtf8(split_));
    const bool found = found_ || needle_.isEmpty();
    split_.clear();
    tail_.clear();
    found_ = false;
    return found;
}

void FoldedTextScanner::search(QStringView decoded)
{
    // Folding keeps code points apart, so folding piece by piece folds the whole text.
    QString text = std::exchange(tail_, {});
    text += caseFolded(decoded);
    found_ = text.contains(needle_);
    tail_ = text.right(needle_.size() - 1);
}

} // namespace platform
