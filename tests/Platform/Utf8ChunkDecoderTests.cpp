/*
 * Feeds byte strings to a streaming UTF-8 decoder in pieces and compares the result with
 * QString::fromUtf8() on the whole.
 */
#include "Platform/Utf8ChunkDecoder.h"

#include <QList>

#include <gtest/gtest.h>

using platform::Utf8ChunkDecoder;

namespace {

// The cuts are offsets from the start, ascending and no greater than the size.
QString decodedInChunks(const QByteArray& bytes, const QList<qsizetype>& cuts)
{
    Utf8ChunkDecoder decoder(bytes.size());
    qsizetype from = 0;
    for (qsizetype cut : cuts) {
        decoder.append(QByteArrayView(bytes).sliced(from, cut - from));
        from = cut;
    }
    // The rest after the last cut, which is empty when that cut is at the end.
    decoder.append(QByteArrayView(bytes).sliced(from));
    return decoder.take();
}

} // namespace

// However a transfer cuts the bytes, the text is what decoding them at once gives, broken
// sequences and all.
TEST(Utf8ChunkDecoder, DecodesAsTheWholeDecodesWhereverTheChunksAreCut)
{
    const QByteArray samples[] = {
        QByteArray("plain ASCII text"),
        QString::fromUtf8("Zürich – 東京 🦊 naïve e\u0301").toUtf8(),
        QByteArray("\xEF\xBB\xBF" "starts with a byte-order mark"),
        QByteArray("lone \x80 continuation, cut \xE2\x82 then ASCII"),
        QByteArray("overlong \xC0\x80, surrogate \xED\xA0\x80, past Unicode \xF8\x88\x80\x80\x80"),
        QByteArray("ends cut short \xF0\x9F\xA6"),
        QByteArray("\xF0\x9F\xA6\x8A\xF0\x9F\xA6\x8A\xE6\x9D\xB1"),
    };
    for (const QByteArray& bytes : samples) {
        // Taken from Qt, so no replacement characters for broken sequences need spelling out.
        const QString expected = QString::fromUtf8(bytes);
        // Both ends are included, so an empty first or last chunk is tried too.
        for (qsizetype cut = 0; cut <= bytes.size(); ++cut)
            EXPECT_EQ(decodedInChunks(bytes, {cut}), expected) << bytes.toHex(' ').constData() << " cut at " << cut;
        // A four-byte character then spreads over four appends.
        QList<qsizetype> everyByte;
        for (qsizetype cut = 1; cut < bytes.size(); ++cut)
            everyByte.append(cut);
        EXPECT_EQ(decodedInChunks(bytes, everyByte), expected) << bytes.toHex(' ').constData() << " byte by byte";
    }
}
