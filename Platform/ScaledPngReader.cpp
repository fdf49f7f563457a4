#include "Platform/ScaledPngReader.h"

#include <QIODevice>

#include <png.h>

#include <csetjmp>
#include <memory>
#include <vector>

namespace platform {

namespace {

// Sums of premultiplied RGBA over the pixels that make one row of the result, and how many
// pixels each column of it holds.
struct ScaledRow {
    std::vector<quint64> sums;   // 4 per column
    std::vector<quint32> widths; // source pixels per column
    std::vector<int> columnOf;   // the column each source pixel falls in
    quint32 rows = 0;            // source rows summed so far
};

// Everything one read holds, on the heap: libpng leaves by longjmp, which skips destructors and
// leaves the locals of the function that called setjmp undefined.
struct Decoder {
    QIODevice* device = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::vector<png_byte> row;
    ScaledRow scaled;
    QImage image;

    ~Decoder() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }

    static void readBytes(png_structp png, png_bytep data, size_t length)
    {
        auto* self = static_cast<Decoder*>(png_get_io_ptr(png));
        while (length > 0) {
            const qint64 got = self->device->read(reinterpret_cast<char*>(data), qint64(length));
            if (got <= 0)
                png_error(png, "the PNG ends early");
            data += got;
            length -= size_t(got);
        }
    }
    // Quietly: a damaged PNG is an answer, not news.
    static void fail(png_structp png, png_const_charp) { png_longjmp(png, 1); }
    static void warn(png_structp, png_const_charp) {}

    // One row of the result from the sums; a band no source row fell in repeats the one above.
    void emitRow(int y)
    {
        auto* out = reinterpret_cast<quint32*>(image.scanLine(y));
        if (scaled.rows == 0) {
            if (y > 0)
                std::copy_n(reinterpret_cast<const quint32*>(image.constScanLine(y - 1)), image.width(), out);
            else
                std::fill_n(out, image.width(), 0u);
            return;
        }
        auto* bytes = reinterpret_cast<uchar*>(out);
        for (int x = 0; x < image.width(); ++x) {
            const quint64 count = quint64(scaled.widths[size_t(x)]) * scaled.rows;
            for (int c = 0; c < 4; ++c)
                bytes[4 * x + c] = uchar((scaled.sums[4 * size_t(x) + size_t(c)] + count / 2) / count);
        }
        std::fill(scaled.sums.begin(), scaled.sums.end(), 0);
        scaled.rows = 0;
    }

    // Adds a decoded RGBA row of `width` pixels that are the columns 0, step, 2 step… of the PNG.
    void addRow(const png_byte* pixels, quint32 width)
    {
        for (quint32 x = 0; x < width; ++x) {
            const png_byte* p = pixels + 4 * size_t(x);
            quint64* sum = &scaled.sums[4 * size_t(scaled.columnOf[x])];
            const quint32 alpha = p[3];
            if (alpha == 255) {
                sum[0] += p[0];
                sum[1] += p[1];
                sum[2] += p[2];
            } else {
                sum[0] += (p[0] * alpha + 127) / 255;
                sum[1] += (p[1] * alpha + 127) / 255;
                sum[2] += (p[2] * alpha + 127) / 255;
            }
            sum[3] += alpha;
        }
        ++scaled.rows;
    }

    bool decode(const QSize& size)
    {
        png_set_read_fn(png, this, &Decoder::readBytes);
        png_read_info(png, info);
        png_uint_32 width = 0;
        png_uint_32 height = 0;
        int depth = 0;
        int colourType = 0;
        int interlace = PNG_INTERLACE_NONE;
        png_get_IHDR(png, info, &width, &height, &depth, &colourType, &interlace, nullptr, nullptr);
        if (width == 0 || height == 0 || qint64(width) * 4 > ScaledPngReader::maxRowBytes)
            return false;
        // Every colour type and depth to 8-bit RGBA.
        png_set_expand(png);
        png_set_strip_16(png);
        png_set_gray_to_rgb(png);
        png_set_filler(png, 0xff, PNG_FILLER_AFTER);
        png_read_update_info(png, info);
        if (png_get_channels(png, info) != 4 || png_get_bit_depth(png, info) != 8)
            return false;

        image = QImage(size, QImage::Format_RGBA8888_Premultiplied);
        if (image.isNull())
            return false;
        row.resize(size_t(width) * 4);
        scaled.sums.assign(4 * size_t(size.width()), 0);
        scaled.widths.assign(size_t(size.width()), 0);
        scaled.columnOf.resize(width);
        for (png_uint_32 x = 0; x < width; ++x) {
            const int column = int(quint64(x) * quint64(size.width()) / width);
            scaled.columnOf[x] = column;
            ++scaled.widths[size_t(column)];
        }
        const auto bandOf = [&](png_uint_32 y) { return int(quint64(y) * quint64(size.height()) / height); };

        int band = 0;
        const auto add = [&](png_uint_32 y) {
            for (const int next = bandOf(y); band < next; ++band)
                emitRow(band);
            addRow(row.data(), width);
        };
        if (interlace == PNG_INTERLACE_NONE) {
            for (png_uint_32 y = 0; y < height; ++y) {
                png_read_row(png, row.data(), nullptr);
                add(y);
            }
        } else {
            // The seven passes come one after another; the last holds every second row whole.
            // The rows of the others are read through and left out.
            for (int pass = 0; pass < 7; ++pass) {
                if (PNG_PASS_COLS(width, pass) == 0)
                    continue;
                for (png_uint_32 r = 0; r < PNG_PASS_ROWS(height, pass); ++r) {
                    png_read_row(png, row.data(), nullptr);
                    if (pass == 6)
                        add(PNG_ROW_FROM_PASS_ROW(r, pass));
                }
            }
        }
        for (; band < size.height(); ++band)
            emitRow(band);
        return true;
    }
};

} // namespace

QImage ScaledPngReader::read(QIODevice& device, const QSize& size)
{
    if (size.isEmpty())
        return {};
    const auto decoder = std::make_unique<Decoder>();
    decoder->device = &device;
    decoder->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, &Decoder::fail, &Decoder::warn);
    if (!decoder->png)
        return {};
    decoder->info = png_create_info_struct(decoder->png);
    if (!decoder->info)
        return {};
    if (setjmp(png_jmpbuf(decoder->png)))
        return {};
    if (!decoder->decode(size))
        return {};
    return std::move(decoder->image);
}

} // namespace platform
