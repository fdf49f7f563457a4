#include "Platform/Pasteboard.h"

#include "Platform/Logging.h"
#include "Platform/X11SelectionReader.h"

#include <QBuffer>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QImageWriter>
#include <QMimeData>

TOVAN_LOGGING_CATEGORY(lcPasteboard, "Pasteboard")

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

bool PasteboardContent::isEmpty() const
{
    return !text && !rtf && !html && !png && !tiff && !vector && fileURLs.isEmpty();
}

std::optional<QList<QUrl>> Pasteboard::fileURLs()
{
    if (!types().contains(PasteboardType::uriList))
        return std::nullopt;
    const auto bytes = data(PasteboardType::uriList);
    if (!bytes)
        return std::nullopt;
    QList<QUrl> urls;
    // RFC 2483: one URI per line, CRLF separated, '#' starts a comment.
    for (QByteArray line : bytes->split('\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QUrl url = QUrl::fromEncoded(line);
        if (!url.isValid() || !url.isLocalFile())
            return std::nullopt;
        urls.append(url);
    }
    if (urls.isEmpty())
        return std::nullopt;
    return urls;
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
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "tiff");
    if (image.isNull() || !writer.write(image))
        return {};
    return bytes;
}

namespace {

// The live pasteboard over QClipboard; foreign owners on X11 are read through the bounded
// reader, our own content and other platforms through Qt.
class SystemPasteboard final : public Pasteboard {
public:
    SystemPasteboard()
    {
        QObject::connect(QGuiApplication::clipboard(), &QClipboard::changed, this, [this](QClipboard::Mode mode) {
            if (mode != QClipboard::Clipboard)
                return;
            ++count_;
            snapshot_ = {};
            Q_EMIT changed();
        });
    }

    qint64 changeCount() const override { return count_; }

    QStringList types() override
    {
        if (snapshot_.types)
            return *snapshot_.types;
        QStringList formats;
        if (readsForeignOwner()) {
            formats = foreignFormats();
        } else if (const QMimeData* mime = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard)) {
            formats = mime->formats();
        }
        if (formats.contains(PasteboardType::passwordManagerHint) && !formats.contains(PasteboardType::concealed)) {
            snapshot_.types = formats; // data() below must not come back here
            const auto hint = data(PasteboardType::passwordManagerHint);
            if (hint && hint->trimmed() == "secret")
                formats.append(PasteboardType::concealed);
        }
        snapshot_.types = formats;
        return formats;
    }

    std::optional<QByteArray> data(const QString& mimeType) override
    {
        if (readsForeignOwner()) {
            if (snapshot_.unresponsive)
                return std::nullopt;
            if (!snapshot_.targets)
                types();
            if (!snapshot_.targets || !snapshot_.targets->contains(mimeType))
                return std::nullopt;
            return readForeign(mimeType);
        }
        const QMimeData* mime = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
        if (!mime || !mime->hasFormat(mimeType))
            return std::nullopt;
        return mime->data(mimeType);
    }

    std::optional<QString> string() override
    {
        if (readsForeignOwner()) {
            types();
            if (snapshot_.unresponsive || !snapshot_.targets)
                return std::nullopt;
            // UTF-8 forms first; STRING is Latin-1 by ICCCM.
            static const char* utf8Targets[] = {"text/plain;charset=utf-8", "UTF8_STRING", "text/plain"};
            for (const char* target : utf8Targets) {
                if (snapshot_.targets->contains(QLatin1String(target))) {
                    if (const auto bytes = readForeign(QString::fromLatin1(target)))
                        return QString::fromUtf8(*bytes);
                    if (snapshot_.unresponsive)
                        return std::nullopt;
                }
            }
            if (snapshot_.targets->contains(QStringLiteral("STRING")))
                if (const auto bytes = readForeign(QStringLiteral("STRING")))
                    return QString::fromLatin1(*bytes);
            return std::nullopt;
        }
        const QMimeData* mime = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
        if (!mime || !mime->hasText())
            return std::nullopt;
        return mime->text();
    }

    void clearContents() override
    {
        // Taking the clipboard with nothing on it, rather than giving it to nobody: the change
        // is then counted at once, like a write, and no late ownership notice (nor a timestamp
        // race with the write that usually follows) can count it a second time.
        QGuiApplication::clipboard()->setMimeData(new QMimeData, QClipboard::Clipboard);
        snapshot_ = {};
    }

    bool write(const PasteboardContent& content) override
    {
        auto* mime = new QMimeData;
        if (content.rtf)
            mime->setData(PasteboardType::rtf, *content.rtf);
        if (content.html)
            mime->setData(PasteboardType::html, *content.html);
        if (content.text)
            mime->setText(*content.text);
        if (content.vector)
            mime->setData(PasteboardType::mimeTypeForIdentifier(content.vector->first), content.vector->second);
        if (content.png)
            mime->setData(PasteboardType::png, *content.png);
        if (content.tiff)
            mime->setData(PasteboardType::tiff, *content.tiff);
        if (!content.fileURLs.isEmpty()) {
            mime->setUrls(content.fileURLs);
            QByteArray copied = "copy";
            for (const QUrl& url : content.fileURLs)
                copied += '\n' + url.toEncoded();
            mime->setData(PasteboardType::gnomeCopiedFiles, copied);
        }
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->setMimeData(mime, QClipboard::Clipboard);
        // On X11 taking the selection can fail; elsewhere the clipboard is ours by definition.
        if (X11SelectionReader::isAvailable() && !clipboard->ownsClipboard()) {
            qCWarning(lcPasteboard) << "could not take the clipboard";
            return false;
        }
        return true;
    }

private:
    struct Snapshot {
        std::optional<QStringList> types;
        std::optional<QStringList> targets; // raw X target names
        bool unresponsive = false;
        // All reads of one clipboard state together get this much time, so an owner that
        // trickles its data cannot stall us once per format.
        std::optional<QDeadlineTimer> budget;
    };

    // A reader whose whole-transfer deadline is what is left of this state's budget.
    X11SelectionReader reader()
    {
        X11SelectionReader::Limits limits;
        if (!snapshot_.budget)
            snapshot_.budget = QDeadlineTimer(kStateBudgetMs);
        limits.totalTimeoutMs = int(std::max<qint64>(0, snapshot_.budget->remainingTime()));
        return X11SelectionReader(limits);
    }
    static constexpr int kStateBudgetMs = 5000;

    static bool readsForeignOwner()
    {
        return X11SelectionReader::isAvailable() && !QGuiApplication::clipboard()->ownsClipboard();
    }

    QStringList foreignFormats()
    {
        snapshot_.targets = QStringList();
        if (!X11SelectionReader::hasOwner())
            return {};
        X11SelectionReader reader = this->reader();
        const auto targets = reader.targets();
        if (!targets) {
            if (reader.lastReadTimedOut()) {
                snapshot_.unresponsive = true;
                qCWarning(lcPasteboard) << "clipboard owner did not answer within"
                                        << reader.limits().responseTimeoutMs << "ms";
            }
            return {};
        }
        snapshot_.targets = *targets;
        static const QSet<QString> protocol = {
            QStringLiteral("TARGETS"),   QStringLiteral("MULTIPLE"), QStringLiteral("TIMESTAMP"),
            QStringLiteral("SAVE_TARGETS"), QStringLiteral("DELETE"), QStringLiteral("INSERT_SELECTION"),
            QStringLiteral("INSERT_PROPERTY"), QStringLiteral("LENGTH"), QStringLiteral("INCR"),
        };
        static const QSet<QString> textTargets = {QStringLiteral("UTF8_STRING"), QStringLiteral("STRING"),
                                                  QStringLiteral("TEXT"), QStringLiteral("COMPOUND_TEXT"),
                                                  QStringLiteral("text/plain;charset=utf-8")};
        QStringList formats;
        for (const QString& target : *targets) {
            if (protocol.contains(target))
                continue;
            const QString format = textTargets.contains(target) ? PasteboardType::string : target;
            if (!formats.contains(format))
                formats.append(format);
        }
        return formats;
    }

    std::optional<QByteArray> readForeign(const QString& target)
    {
        X11SelectionReader reader = this->reader();
        auto bytes = reader.read(target);
        if (!bytes && reader.lastReadTimedOut()) {
            snapshot_.unresponsive = true;
            qCWarning(lcPasteboard) << "clipboard owner stopped answering while reading" << target;
        }
        return bytes;
    }

    qint64 count_ = 0;
    Snapshot snapshot_;
};

} // namespace

Pasteboard& Pasteboard::general()
{
    static Pasteboard* instance = new SystemPasteboard;
    return *instance;
}

} // namespace platform
