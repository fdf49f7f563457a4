/*
 * Wraps a QFile in a device that checks a time budget between chunks of reading. readWhole opens
 * such a device and drains it through QIODevice::read, which lands in readData, where a spent
 * budget closes the file and sets a lasting flag.
 */
#include "Marbletab/Utilities/DeadlineFile.h"

DeadlineFile::Budget::Budget(Clock::duration allowed, std::shared_ptr<std::atomic<bool>> abandoned)
    : deadline_(Clock::now() + allowed)
    , abandoned_(std::move(abandoned))
{
}

std::unique_ptr<DeadlineFile> DeadlineFile::open(const QString& path, Budget budget, RegularFile::Probe* probe)
{
    std::unique_ptr<QFile> file = RegularFile::open(path, probe);
    if (!file)
        return nullptr;
    std::unique_ptr<DeadlineFile> bounded(new DeadlineFile(std::move(file), std::move(budget)));
    // The base device has its own open state, without which read() would not reach readData.
    // Unbuffered keeps it from reading ahead into a buffer of its own.
    bounded->QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    return bounded;
}

DeadlineFile::Contents DeadlineFile::readWhole(const QString& path, qint64 maxBytes, Budget budget)
{
    Contents contents;
    const std::unique_ptr<DeadlineFile> file = open(path, std::move(budget), &contents.probe);
    if (!file || contents.probe.size > maxBytes)
        return contents;
    // Up to one byte more than allowed, which tells a file that grew (or never ends, as some
    // system files do).
    QByteArray bytes;
    bytes.reserve(qsizetype(std::min(contents.probe.size, maxBytes) + 1));
    while (bytes.size() <= maxBytes) {
        const QByteArray part = file->read(std::min(kChunk, maxBytes + 1 - qint64(bytes.size())));
        if (part.isEmpty())
            break;
        bytes += part;
    }
    // A spent budget also ends the loop with an empty part, so this flag is what tells a cut-off
    // file from a complete one.
    contents.ranOutOfTime = file->ranOutOfTime();
    if (!contents.ranOutOfTime && bytes.size() <= maxBytes)
        contents.bytes = std::move(bytes);
    return contents;
}

DeadlineFile::DeadlineFile(std::unique_ptr<QFile> file, Budget budget)
    : file_(std::move(file))
    , budget_(std::move(budget))
{
}

bool DeadlineFile::seek(qint64 position)
{
    // A file let go at its deadline stays closed.
    return file_->isOpen() && QIODevice::seek(position) && file_->seek(position);
}

qint64 DeadlineFile::readData(char* data, qint64 maxSize)
{
    qint64 total = 0;
    while (total < maxSize) {
        // Bytes already gathered are still handed over; the next call then reports -1.
        if (ranOutOfTime_ || budget_.isSpent()) {
            ranOutOfTime_ = true;
            file_->close();
            return total > 0 ? total : -1;
        }
        const qint64 got = file_->read(data + total, std::min(maxSize - total, kChunk));
        if (got <= 0)
            return total > 0 ? total : got;
        total += got;
    }
    return total;
}
