#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace platform {

// Looks for a needle in a UTF-8 text that arrives in pieces, compared as containsIgnoringCase()
// compares (Platform/CaseFolding.h), holding no more than a piece at a time: a text of any size
// is searched in small memory, and the search can stop between two pieces.
class FoldedTextScanner {
public:
    explicit FoldedTextScanner(QStringView needle);

    // The next bytes of the text; a piece may end inside a character. Whether the needle was
    // found so far.
    bool feed(QByteArrayView piece);
    // After the last piece: whether the text holds the needle. A new text may follow.
    bool finish();

private:
    void search(QStringView decoded);

    QString needle_;   // folded
    QByteArray split_; // the start of a character the last piece cut
    QString tail_;     // the last folded units that a match across two pieces may start in
    bool found_ = false;
};

} // namespace platform
