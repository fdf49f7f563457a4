#pragma once

#include "Platform/ObjectStore/ObjectStore.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>

#define SNIPPET_FIELDS(FIELD)                                                                         \
    FIELD(recoveryToken, setRecoveryToken, std::optional<QUuid>, std::nullopt)                       \
    FIELD(id, setId, QUuid, QUuid::createUuid(), platform::FieldOption::indexed)                     \
    FIELD(name, setName, QString, QString())                                                         \
    FIELD(content, setContent, QString, QString())                                                   \
    FIELD(category, setCategory, QString, QStringLiteral("General"))                                 \
    FIELD(tags, setTags, QStringList, QStringList())                                                 \
    FIELD(placeholders, setPlaceholders, QStringList, QStringList())                                 \
    FIELD(isFavorite, setIsFavorite, bool, false)                                                    \
    FIELD(useCount, setUseCount, qint64, 0)                                                          \
    FIELD(lastUsed, setLastUsed, std::optional<QDateTime>, std::nullopt)                             \
    FIELD(createdAt, setCreatedAt, QDateTime, QDateTime::currentDateTimeUtc())

// A reusable text whose "{{name}}" parts are filled in when it is used. `placeholders` is stored,
// not derived: writing `content` leaves it alone.
class Snippet : public platform::PersistentModel {
    TOVAN_PERSISTENT_MODEL(Snippet, SNIPPET_FIELDS)

public:
    Snippet(QUuid id, QString name, QString content, QString category = QStringLiteral("General"),
            QStringList tags = {}, QStringList placeholders = {}, bool isFavorite = false, qint64 useCount = 0,
            std::optional<QDateTime> lastUsed = std::nullopt,
            QDateTime createdAt = QDateTime::currentDateTimeUtc());

    // The names of the markers in `text`, in order of appearance, repeats kept, untrimmed. A marker
    // is "{{", a name without braces, "}}": in "{{{a}}}" the marker is "{{a}}", between two
    // braces of the text.
    static QStringList extractPlaceholders(const QString& text);
    // `text` with each marker whose name `valueOf` knows replaced by that value, in one pass over
    // `text`: values are inserted as they are (a value holding a marker is not filled again), and
    // everything else, unknown markers included, is kept unit for unit.
    static QString fillPlaceholders(const QString& text,
                                    const std::function<std::optional<QString>(const QString& name)>& valueOf);
};
