#pragma once

// Images whose file is small and whose pixels are not: a PNG of one colour compresses about a
// thousand to one, so a few hundred kilobytes decode to hundreds of megabytes. Written row by
// row here, never holding the pixels: PNGs of every colour type, and JPEGs. And the measure of
// what a decode cost: the growth of the process's peak resident memory.

#include <QByteArray>
#include <QFile>
#include <QRgb>
#include <QtEndian>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include <jpeglib.h>
#include <zlib.h>

namespace picturebomb {

// How a PNG stores its pixels: colour type (0 grey, 2 RGB, 3 palette, 4 grey and alpha, 6 RGBA),
// bits a sample, and whether it is interlaced (Adam7).
struct PngKind {
    int colourType = 2;
    int depth = 8;
    bool interlaced = false;
};

// A PNG of `width` × `height` pixels all of the grey `shade` (opaque), of the kind asked for.
inline QByteArray png(quint32 width, quint32 height, PngKind kind = {}, quint8 shade = 0)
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
    header[8] = char(kind.depth);
    header[9] = char(kind.colourType);
    header[12] = kind.interlaced ? 1 : 0;

    // One pixel's samples, then a row's bytes: every pixel is the same.
    const int channels = kind.colourType == 2 ? 3 : kind.colourType == 4 ? 2 : kind.colourType == 6 ? 4 : 1;
    const int bitsPerPixel = channels * kind.depth;
    QByteArray pixel;
    const bool hasAlpha = kind.colourType == 4 || kind.colourType == 6;
    for (int c = 0; c < channels && kind.depth >= 8; ++c) {
        const char sample = kind.colourType == 3 ? '\0' : hasAlpha && c == channels - 1 ? char(0xff) : char(shade);
        pixel += QByteArray(kind.depth / 8, sample);
    }
    // Below 8 bits: grey scaled down to the depth, palette entry 0, packed into whole bytes.
    const int small = kind.colourType == 3 || kind.depth >= 8 ? 0 : shade >> (8 - kind.depth);
    char packed = 0;
    for (int slot = 0; kind.depth < 8 && slot < 8 / kind.depth; ++slot)
        packed = char(packed | small << (slot * kind.depth));
    const auto rowOf = [&](quint32 columns) {
        QByteArray row(1, '\0'); // filter byte "none"
        if (kind.depth < 8)
            row += QByteArray(qsizetype((qint64(columns) * bitsPerPixel + 7) / 8), packed);
        else
            row += pixel.repeated(qsizetype(columns));
        return row;
    };

    z_stream stream{};
    deflateInit(&stream, Z_DEFAULT_COMPRESSION);
    QByteArray compressed;
    char buffer[65536];
    const auto feed = [&](const QByteArray* row) {
        stream.next_in = row ? reinterpret_cast<Bytef*>(const_cast<char*>(row->constData())) : nullptr;
        stream.avail_in = row ? uInt(row->size()) : 0;
        do {
            stream.next_out = reinterpret_cast<Bytef*>(buffer);
            stream.avail_out = sizeof buffer;
            deflate(&stream, row ? Z_NO_FLUSH : Z_FINISH);
            compressed.append(buffer, qsizetype(sizeof buffer - stream.avail_out));
        } while (stream.avail_out == 0);
    };
    // Adam7: seven passes, each its own small picture; a pass without pixels has no rows.
    const quint32 xStart[] = {0, 4, 0, 2, 0, 1, 0}, yStart[] = {0, 0, 4, 0, 2, 0, 1};
    const quint32 xStep[] = {8, 8, 4, 4, 2, 2, 1}, yStep[] = {8, 8, 8, 4, 4, 2, 2};
    for (int pass = 0; pass < (kind.interlaced ? 7 : 1); ++pass) {
        const quint32 columns = kind.interlaced ? (width > xStart[pass] ? (width - xStart[pass] + xStep[pass] - 1) / xStep[pass] : 0) : width;
        const quint32 rows = kind.interlaced ? (height > yStart[pass] ? (height - yStart[pass] + yStep[pass] - 1) / yStep[pass] : 0) : height;
        if (columns == 0 || rows == 0)
            continue;
        const QByteArray row = rowOf(columns);
        for (quint32 y = 0; y < rows; ++y)
            feed(&row);
    }
    feed(nullptr);
    deflateEnd(&stream);

    QByteArray file("\x89PNG\r\n\x1a\n", 8);
    chunk(file, "IHDR", header);
    if (kind.colourType == 3)
        chunk(file, "PLTE", QByteArray(3, char(shade)));
    chunk(file, "IDAT", compressed);
    chunk(file, "IEND", {});
    return file;
}

// A JPEG of `width` × `height` pixels of one colour, written a row at a time (a progressive one is
// held whole by the encoder, so keep it small).
inline QByteArray jpeg(quint32 width, quint32 height, QRgb colour, bool progressive = false)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 85, TRUE);
    if (progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    const char rgb[] = {char(qRed(colour)), char(qGreen(colour)), char(qBlue(colour))};
    QByteArray row = QByteArray(rgb, 3).repeated(qsizetype(width));
    while (info.next_scanline < height) {
        JSAMPROW line = reinterpret_cast<JSAMPROW>(row.data());
        jpeg_write_scanlines(&info, &line, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    const QByteArray file(reinterpret_cast<const char*>(out), qsizetype(size));
    std::free(out);
    return file;
}

// How many megabytes the process's peak resident memory grew over what it held before `work` ran
// (the peak is started afresh first, so an earlier larger one hides nothing).
inline long peakGrowthMB(const std::function<void()>& work)
{
    const auto status = [](const QByteArray& field) {
        QFile file(QStringLiteral("/proc/self/status"));
        if (!file.open(QIODevice::ReadOnly))
            return qint64(-1);
        for (const QByteArray& line : file.readAll().split('\n'))
            if (line.startsWith(QByteArray(field + ':')))
                return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong();
        return qint64(-1);
    };
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (clearRefs.open(QIODevice::WriteOnly))
        clearRefs.write("5");
    clearRefs.close();
    const qint64 before = status("VmRSS");
    work();
    return long((status("VmHWM") - before) / 1024);
}

} // namespace picturebomb
