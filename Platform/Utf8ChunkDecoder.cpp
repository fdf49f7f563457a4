#include "Platform/Utf8ChunkDecoder.h"

#include <QStringDecoder>

namespace platform {

namespace {

qsizetype sequenceLength(quint8 lead)
{
    return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}

bool isContinuation(char byte)
{
    return (quint8(byte) & 0xC0) == 0x80;
}

// Where the last sequence of `bytes` starts when it is cut short, else bytes.size().
qsizetype completeLength(QByteArrayView bytes)
{
    const qsizetype size = bytes.size();
    for (qsizetype back = 1; back <= std::min<qsizetype>(size, 4); ++back) {
        if (isContinuation(bytes[size - back]))
            continue; // the sequence starts further back
        return sequenceLength(quint8(bytes[size - back])) > back ? size - back : size;
    }
    return size;
}

} // namespace

Utf8ChunkDecoder::Utf8ChunkDecoder(qsizetype sizeHint)
{
    // UTF-8 has at least as many bytes as UTF-16 has units; pages never written are never
    // resident, so a generous hint costs address space only.
    if (sizeHint > 0)
        text_.reserve(sizeHint + 16); // the decoder asks room for a few units more than it writes
}

void Utf8ChunkDecoder::append(QByteArrayView chunk)
{
    if (!pending_.isEmpty()) {
        // The cut sequence takes the continuation bytes it still lacks.
        const qsizetype lacking = sequenceLength(quint8(pending_[0])) - pending_.size();
        qsizetype taken = 0;
        while (taken < lacking && taken < chunk.size() && isContinuation(chunk[taken]))
            ++taken;
        pending_.append(chunk.first(taken));
        chunk = chunk.sliced(taken);
        if (taken < lacking && chunk.isEmpty())
            return; // still cut
        decode(pending_); // complete, or broken by a byte that cannot continue it
        pending_.clear();
    }
    const qsizetype complete = completeLength(chunk);
    decode(chunk.first(complete));
    pending_ = chunk.sliced(complete).toByteArray();
}

QString Utf8ChunkDecoder::take()
{
    decode(pending_);
    pending_.clear();
    // Room the hint left unused was never written, so never resident: it stays, as shrinking
    // may copy the whole text.
    return std::move(text_);
}

void Utf8ChunkDecoder::decode(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return;
    // Stateless: each piece ends at a sequence's end. As QString::fromUtf8, a byte-order mark
    // is dropped at the start of the text only.
    const auto keepBom = !decodedAny_ ? QStringDecoder::Flag::Default : QStringDecoder::Flag::ConvertInitialBom;
    decodedAny_ = true;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | keepBom);
    const qsizetype used = text_.size();
    text_.resize(used + decoder.requiredSpace(bytes.size()));
    QChar* end = decoder.appendToBuffer(text_.data() + used, bytes);
    text_.resize(end - text_.constData());
}

} // namespace platform
