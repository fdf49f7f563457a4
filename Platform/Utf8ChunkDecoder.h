#pragma once

#include <QByteArrayView>
#include <QString>

namespace platform {

// Decodes UTF-8 that arrives in chunks (an incremental clipboard transfer) into one string as
// it comes, so that a large text is held once, as the text, never also as all of its bytes. The
// result is exactly QString::fromUtf8 of the chunks joined: a sequence cut between two chunks
// is decoded once its end arrives.
class Utf8ChunkDecoder {
public:
    // `sizeHint`: the bytes expected in all, when known; the string is then sized once.
    explicit Utf8ChunkDecoder(qsizetype sizeHint = 0);

    void append(QByteArrayView chunk);
    // The text; the decoder is spent.
    QString take();

private:
    void decode(QByteArrayView bytes);

    QString text_;
    QByteArray pending_; // the start of a sequence the next chunk completes
    bool decodedAny_ = false;
};

} // namespace platform
