#pragma once

// Images whose file is small and whose pixels are not: a PNG of solid black compresses about a
// thousand to one, so a few hundred kilobytes decode to hundreds of megabytes. Written row by
// row here, never holding the pixels. And the measure of what a decode cost: the growth of the
// process's peak resident memory.

#include <QByteArray>
#include <QtEndian>

#include <functional>

#include <sys/resource.h>
#include <zlib.h>

namespace picturebomb {

// An 8-bit RGB PNG of `width` × `height` black pixels.
inline QByteArray png(quint32 width, quint32 height)
{
    const auto chunk = [](QByteArray& out, const char* type, const QByteArray& data) {
        QByteArray body = QByteArray(type, 4) + data;
        quint32 length = qToBigEndian(quint32(data.size()));
        quint32 crc = qToBigEndian(quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))));
        out += QByteArray(reinterpret_cast<const char*>(&length), 4) + body + QByteArray(reinterpret_cast<const char*>(&crc), 4);
    };
    QByteArray header(13, '\0');
    qToBigEndian(width, header.data());
    qToBigEndian(height, header.data() + 4);
    header[8] = 8; // bit depth
    header[9] = 2; // RGB

    z_stream stream{};
    deflateInit(&stream, Z_DEFAULT_COMPRESSION);
    QByteArray row(1 + 3 * qsizetype(width), '\0'); // filter byte "none", then the pixels
    QByteArray compressed;
    char buffer[65536];
    for (quint32 y = 0; y <= height; ++y) {
        const bool last = y == height;
        stream.next_in = last ? nullptr : reinterpret_cast<Bytef*>(row.data());
        stream.avail_in = last ? 0 : uInt(row.size());
        do {
            stream.next_out = reinterpret_cast<Bytef*>(buffer);
            stream.avail_out = sizeof buffer;
            deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
            compressed.append(buffer, qsizetype(sizeof buffer - stream.avail_out));
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);

    QByteArray file("\x89PNG\r\n\x1a\n", 8);
    chunk(file, "IHDR", header);
    chunk(file, "IDAT", compressed);
    chunk(file, "IEND", {});
    return file;
}

// How many megabytes the process's peak resident memory grew while `work` ran.
inline long peakGrowthMB(const std::function<void()>& work)
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const long before = usage.ru_maxrss;
    work();
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_maxrss - before) / 1024;
}

} // namespace picturebomb
