#pragma once

#include "Marbletab/Models/ContentType.h"
#include "Marbletab/Utilities/Calendar.h"
#include "Platform/ObjectStore/ObjectStore.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

#define CLIPBOARD_ITEM_FIELDS(FIELD)                                                                  \
    FIELD(recoveryToken, setRecoveryToken, std::optional<QUuid>, std::nullopt)                       \
    FIELD(id, setId, QUuid, QUuid::createUuid(), platform::FieldOption::indexed)                     \
    FIELD(content, setContent, QString, QString(), platform::FieldOption::textOnDemand)             \
    FIELD(contentTypeRaw, setContentTypeRaw, QString, QStringLiteral("text"))                        \
    FIELD(timestamp, setTimestamp, QDateTime, QDateTime::currentDateTimeUtc(),                       \
          platform::FieldOption::indexed)                                                            \
    FIELD(lastUsedAt, setLastUsedAt, std::optional<QDateTime>, std::nullopt)                         \
    FIELD(useCount, setUseCount, qint64, 0)                                                          \
    FIELD(isPinned, setIsPinned, bool, false, platform::FieldOption::indexed)                        \
    FIELD(cleanupClock, setCleanupClock, std::optional<QDateTime>, std::nullopt)                     \
    FIELD(imageData, setImageData, std::optional<QByteArray>, std::nullopt,                          \
          platform::FieldOption::externalStorage)                                                    \
    FIELD(rtfData, setRtfData, std::optional<QByteArray>, std::nullopt,                              \
          platform::FieldOption::externalStorage)                                                    \
    FIELD(htmlData, setHtmlData, std::optional<QByteArray>, std::nullopt,                            \
          platform::FieldOption::externalStorage)                                                    \
    FIELD(vectorData, setVectorData, std::optional<QByteArray>, std::nullopt,                        \
          platform::FieldOption::externalStorage)                                                    \
    FIELD(vectorUTI, setVectorUTI, std::optional<QString>, std::nullopt)                             \
    FIELD(fileURL, setFileURL, std::optional<QString>, std::nullopt)                                 \
    FIELD(fileDisplayName, setFileDisplayName, std::optional<QString>, std::nullopt)                 \
    FIELD(tags, setTags, QStringList, QStringList())                                                 \
    FIELD(collectionIDs, setCollectionIDs, QList<QUuid>, QList<QUuid>())                             \
    FIELD(sourceApp, setSourceApp, std::optional<QString>, std::nullopt)                             \
    FIELD(notes, setNotes, std::optional<QString>, std::nullopt)

// One history entry. Equality is identity: two objects with the same `id` are different items.
class ClipboardItem : public platform::PersistentModel {
    TOVAN_PERSISTENT_MODEL(ClipboardItem, CLIPBOARD_ITEM_FIELDS)

public:
    // Every stored field but the recovery token, in schema order.
    ClipboardItem(QUuid id, QString content, ContentType contentType,
                  QDateTime timestamp = QDateTime::currentDateTimeUtc(),
                  std::optional<QDateTime> lastUsedAt = std::nullopt, qint64 useCount = 0, bool isPinned = false,
                  std::optional<QDateTime> cleanupClock = std::nullopt,
                  std::optional<QByteArray> imageData = std::nullopt,
                  std::optional<QByteArray> rtfData = std::nullopt,
                  std::optional<QByteArray> htmlData = std::nullopt,
                  std::optional<QByteArray> vectorData = std::nullopt,
                  std::optional<QString> vectorUTI = std::nullopt, std::optional<QString> fileURL = std::nullopt,
                  std::optional<QString> fileDisplayName = std::nullopt, QStringList tags = {},
                  QList<QUuid> collectionIDs = {}, std::optional<QString> sourceApp = std::nullopt,
                  std::optional<QString> notes = std::nullopt);

    // The stored type; unknown text reads as `text`.
    ContentType contentType() const;
    QString typeLabel() const;
    bool isCode() const { return contentType() == ContentType::code; }

    // Whether the item stores image bytes, without reading them (imageData() reads them from the
    // store at each call and the item never keeps them).
    bool hasImageData() const { return hasStoredBytes(Fields::imageData.index); }

    // "[Image]", a file's name, or the content cut to 150 characters plus "...".
    QString previewText() const;
    // The content's length in UTF-16 units; a long content is not read for it.
    qsizetype contentLength() const { return storedTextLength(Fields::content.index); }
    // False while a long content stays in the store: content() then reads it (through a small
    // cache), so callers that only need a part of it should ask for that part.
    bool isContentResident() const { return isValueResident(Fields::content.index); }
    // The content while resident, else the head its row keeps (a few hundred characters).
    QString contentHead() const { return storedTextHead(Fields::content.index); }
    // The beginning of a content that is not resident, its first `maxBytes` bytes of UTF-8, read
    // off the calling thread: `done` runs on the store's reading thread. False, and no call, for a
    // resident content.
    bool readContentHeadInBackground(qint64 maxBytes, std::function<void(std::optional<QString>)> done) const
    {
        return readTextHeadInBackground(Fields::content.index, maxBytes, std::move(done));
    }
    // The content's size in UTF-8 bytes. A long content is not read for it: its size is scaled
    // from the head the item keeps.
    qint64 estimatedContentUTF8Size() const;
    // The capture time relative to now, abbreviated ("3 hr. ago").
    QString formattedDate() const;
    static QString formatRelative(const QDateTime& date, const QDateTime& now, const QLocale& locale);
    // Compact capture time in the current calendar and locale.
    QString formattedDateTime() const;
    // "9:41 AM", "Yesterday 9:41 AM" or "Mar 5, 9:41 AM".
    static QString formatDateTime(const QDateTime& date, const QDateTime& now, const Calendar& calendar);

    // The use count halved for every 30 days since the last use; 0 when never used.
    double mostUsedScore(const QDateTime& asOf) const;
    // The same score from the values, in milliseconds since 1970.
    static double mostUsedScore(qint64 useCount, std::optional<qint64> lastUsedMSecs, qint64 asOfMSecs);

    // Classifies captured text: url, email, color, phone, code or text.
    static ContentType detectContentType(const QString& text);

private:
    static bool isColor(QStringView text);
    static bool isCodeText(QStringView text);
};
