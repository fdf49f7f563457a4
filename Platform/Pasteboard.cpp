#include "Platform/Pasteboard.h"

#include "Platform/X11Pasteboard.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImageWriter>
#include <QMimeData>

#include <malloc.h>

namespace platform {

QString PasteboardType::mimeTypeForIdentifier(const QString& identifier)
{
    static const QHash<QString, QString> table = {
        {QStringLiteral("com.adobe.pdf"), pdf},
        {QStringLiteral("Apple PDF pasteboard type"), pdf},
        {QStringLiteral("public.png"), png},
        {QStringLiteral("public.tiff"), tiff},
        {QStringLiteral("public.rtf"), rtf},
        {QStringLiteral("public.html"), html},
        {QStringLiteral("public.utf8-plain-text"), string},
        {QStringLiteral("public.file-url"), uriList},
    };
    return table.value(identifier, identifier);
}

const QStringList& PasteboardType::imageTypes()
{
    static const QStringList types{png, tiff, jpeg, webp, bmp, gif};
    return types;
}

bool PasteboardContent::isEmpty() const
{
    return !text && !rtf && !html && !png && !tiff && !encodedImage && !vector && fileURLs.isEmpty();
}

QByteArray PasteboardContent::uriList(const QList<QUrl>& urls)
{
    QByteArray list;
    for (const QUrl& url : urls)
        list += url.toEncoded() + "\r\n";
    return list;
}

QByteArray PasteboardContent::copiedFiles(const QList<QUrl>& urls)
{
    QByteArray list = "copy";
    for (const QUrl& url : urls)
        list += '\n' + url.toEncoded();
    return list;
}

QMimeData* PasteboardContent::toMimeData() const
{
    auto* mime = new QMimeData;
    if (rtf)
        mime->setData(PasteboardType::rtf, *rtf);
    if (html)
        mime->setData(PasteboardType::html, *html);
    if (text)
        mime->setText(*text);
    if (vector)
        mime->setData(PasteboardType::mimeTypeForIdentifier(vector->first), vector->second);
    if (png)
        mime->setData(PasteboardType::png, *png);
    if (tiff)
        mime->setData(PasteboardType::tiff, *tiff);
    if (encodedImage)
        mime->setData(encodedImage->first, encodedImage->second);
    if (!fileURLs.isEmpty()) {
        mime->setUrls(fileURLs);
        mime->setData(PasteboardType::gnomeCopiedFiles, copiedFiles(fileURLs));
    }
    return mime;
}

namespace {

// Local file URLs, one per entry; nullopt when any entry is something else or there is none.
std::optional<QList<QUrl>> localFiles(const QList<QByteArray>& entries)
{
    QList<QUrl> urls;
    for (const QByteArray& entry : entries) {
        const QUrl url = QUrl::fromEncoded(entry);
        if (!url.isValid() || !url.isLocalFile())
            return std::nullopt;
        urls.append(url);
    }
    if (urls.isEmpty())
        return std::nullopt;
    return urls;
}

// A line without the blanks and NUL bytes around it: lines end in CRLF or LF, and some file
// managers (PCManFM) send the list with its C string's terminating NUL.
QByteArray entry(QByteArrayView line)
{
    const auto isPadding = [](char c) { return c == '\0' || QByteArrayView(" \t\r\n\v\f").contains(c); };
    while (!line.isEmpty() && isPadding(line.front()))
        line = line.sliced(1);
    while (!line.isEmpty() && isPadding(line.back()))
        line.chop(1);
    return line.toByteArray();
}

// The non-empty lines of a list, trimmed.
QList<QByteArray> lines(const QByteArray& text)
{
    QList<QByteArray> result;
    for (const QByteArray& line : text.split('\n'))
        if (const QByteArray trimmed = entry(line); !trimmed.isEmpty())
            result.append(trimmed);
    return result;
}

bool isCopyOrCut(const QByteArray& line)
{
    return line == "copy" || line == "cut";
}

} // namespace

std::optional<QList<QUrl>> Pasteboard::fileURLsFromURIList(const QByteArray& list)
{
    // RFC 2483: one URI per line, CRLF separated, '#' starts a comment.
    QList<QByteArray> entries = lines(list);
    entries.removeIf([](const QByteArray& line) { return line.startsWith('#'); });
    return localFiles(entries);
}

std::optional<QList<QUrl>> Pasteboard::fileURLsFromCopiedFiles(const QByteArray& list)
{
    QList<QByteArray> entries = lines(list);
    if (entries.isEmpty() || !isCopyOrCut(entries.takeFirst()))
        return std::nullopt;
    return localFiles(entries);
}

std::optional<QList<QUrl>> Pasteboard::fileURLsFromNautilusText(const QString& text)
{
    // The first line that holds anything decides; a long text that is no file list is not
    // converted whole to find that out.
    const auto isPadding = [](QChar c) { return c == u'\0' || QStringView(u" \t\r\n\v\f").contains(c); };
    for (qsizetype start = 0;;) {
        const qsizetype end = text.indexOf(u'\n', start);
        QStringView first = QStringView(text).sliced(start, (end < 0 ? text.size() : end) - start);
        while (!first.isEmpty() && isPadding(first.front()))
            first = first.sliced(1);
        while (!first.isEmpty() && isPadding(first.back()))
            first.chop(1);
        if (!first.isEmpty() && first != PasteboardType::nautilusClipboard)
            return std::nullopt;
        if (!first.isEmpty() || end < 0)
            break;
        start = end + 1;
    }
    QList<QByteArray> entries = lines(text.toUtf8());
    if (entries.size() < 2 || entries.takeFirst() != PasteboardType::nautilusClipboard.toLatin1()
        || !isCopyOrCut(entries.takeFirst()))
        return std::nullopt;
    return localFiles(entries);
}

std::optional<QList<QUrl>> Pasteboard::fileURLs()
{
    const QStringList formats = types();
    if (formats.contains(PasteboardType::uriList)) {
        const auto bytes = data(PasteboardType::uriList);
        return bytes ? fileURLsFromURIList(*bytes) : std::nullopt;
    }
    if (formats.contains(PasteboardType::gnomeCopiedFiles)) {
        const auto bytes = data(PasteboardType::gnomeCopiedFiles);
        return bytes ? fileURLsFromCopiedFiles(*bytes) : std::nullopt;
    }
    if (formats.contains(PasteboardType::string)) {
        const auto text = string();
        if (text && text->startsWith(PasteboardType::nautilusClipboard))
            return fileURLsFromNautilusText(*text);
    }
    return std::nullopt;
}

std::optional<PasteboardImage> Pasteboard::image()
{
    const QStringList formats = types();
    for (const QString& type : PasteboardType::imageTypes()) {
        if (!formats.contains(type))
            continue;
        if (const auto bytes = data(type); bytes && !bytes->isEmpty())
            return PasteboardImage::fromData(*bytes);
    }
    return std::nullopt;
}

QByteArray Pasteboard::pngData(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (image.isNull() || !image.save(&buffer, "PNG"))
        return {};
    return bytes;
}

QByteArray Pasteboard::tiffData(const QImage& image)
{
    QByteArray bytes;
    // Uncompressed: about the pixels' size. Growing to it step by step copies a large image often.
    bytes.reserve(image.sizeInBytes() + 4096);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "tiff");
    if (image.isNull() || !writer.write(image))
        return {};
    return bytes;
}

namespace {

// The clipboard where Qt serves it within the process (the offscreen platform, and any
// platform without X11): changes are counted from Qt's change signal.
class InProcessPasteboard final : public Pasteboard {
public:
    InProcessPasteboard()
    {
        QObject::connect(QGuiApplication::clipboard(), &QClipboard::changed, this, [this](QClipboard::Mode mode) {
            if (mode != QClipboard::Clipboard)
                return;
            ++count_;
            Q_EMIT changed();
        });
    }

    qint64 changeCount() const override { return count_; }

    QStringList types() override
    {
        const QMimeData* mime = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
        if (!mime)
            return {};
        QStringList formats = mime->formats();
        if (formats.contains(PasteboardType::passwordManagerHint) && !formats.contains(PasteboardType::concealed)
            && mime->data(PasteboardType::passwordManagerHint).trimmed() == "secret")
            formats.append(PasteboardType::concealed);
        return formats;
    }

    std::optional<QByteArray> data(const QString& mimeType) override
    {
        const QMimeData* mime = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
        if (!mime || !mime->hasFormat(mimeType))
            return std::nullopt;
        return mime->data(mimeType);
    }

    std::optional<QString> string() override
    {
        const QMimeData* mime = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
        if (!mime || !mime->hasText())
            return std::nullopt;
        return mime->text();
    }

    void clearContents() override
    {
        // Taking the clipboard with nothing on it, like a write, rather than giving it to nobody.
        QGuiApplication::clipboard()->setMimeData(new QMimeData, QClipboard::Clipboard);
    }

    bool write(const PasteboardContent& content) override
    {
        QGuiApplication::clipboard()->setMimeData(content.toMimeData(), QClipboard::Clipboard);
        return true;
    }

private:
    qint64 count_ = 0;
};

} // namespace

Pasteboard& Pasteboard::general()
{
    static Pasteboard* instance = [] () -> Pasteboard* {
        // Copies bring large, short-lived buffers (an image of tens of megabytes, read, decoded,
        // stored, let go). With glibc's adaptive threshold such buffers come from its heaps after
        // the first one and stay there once freed; a fixed threshold gives each its own mapping,
        // which goes back to the system when freed.
        mallopt(M_MMAP_THRESHOLD, 512 * 1024);
        if (Pasteboard* x11 = X11Pasteboard::create())
            return x11;
        return new InProcessPasteboard;
    }();
    return *instance;
}

} // namespace platform
