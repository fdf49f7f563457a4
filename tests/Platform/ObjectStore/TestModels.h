/*
 * Declares two persistent models from field lists kept as macros. Each list takes another macro,
 * FIELD, and applies it to one row per field; the class then hands its name and its list to
 * TOVAN_PERSISTENT_MODEL. A row gives the getter, the setter, the type, the starting value and,
 * for some fields, a storage option. A type with a bare comma, such as QMap<QString, int>, would
 * split into two macro arguments, so it needs an alias.
 */
#pragma once

#include "Platform/ObjectStore/ObjectStore.h"

// A model with a field of every storable type.
#define SAMPLE_RECORD_FIELDS(FIELD)                                                                   \
    FIELD(token, setToken, std::optional<QUuid>, std::nullopt)                                       \
    FIELD(id, setId, QUuid, QUuid::createUuid(), platform::FieldOption::indexed)                     \
    FIELD(title, setTitle, QString, QStringLiteral("untitled"))                                      \
    FIELD(note, setNote, std::optional<QString>, std::nullopt)                                       \
    FIELD(createdAt, setCreatedAt, QDateTime, QDateTime::currentDateTimeUtc(),                       \
          platform::FieldOption::indexed)                                                            \
    FIELD(usedAt, setUsedAt, std::optional<QDateTime>, std::nullopt)                                 \
    FIELD(count, setCount, qint64, 0)                                                                \
    FIELD(rank, setRank, int, 0)                                                                     \
    FIELD(limit, setLimit, std::optional<int>, std::nullopt)                                         \
    FIELD(isPinned, setIsPinned, bool, false, platform::FieldOption::indexed)                        \
    FIELD(score, setScore, double, 0.0)                                                              \
    FIELD(payload, setPayload, QByteArray, QByteArray())                                             \
    FIELD(image, setImage, std::optional<QByteArray>, std::nullopt,                                  \
          platform::FieldOption::externalStorage)                                                    \
    FIELD(tags, setTags, QStringList, QStringList())                                                 \
    FIELD(groupIDs, setGroupIDs, QList<QUuid>, QList<QUuid>())

// The fixture shifts a 64-bit one by Fields::title.index, so that index has to stay below 64 if
// rows are added.
class SampleRecord : public platform::PersistentModel {
    TOVAN_PERSISTENT_MODEL(SampleRecord, SAMPLE_RECORD_FIELDS)
};

// Rows are parted by white space, not commas, so whatever is passed as FIELD must bring its own
// punctuation.
#define SAMPLE_NOTE_FIELDS(FIELD)                                                                     \
    FIELD(id, setId, QUuid, QUuid::createUuid(), platform::FieldOption::indexed)                     \
    FIELD(text, setText, QString, QString())

class SampleNote : public platform::PersistentModel {
    TOVAN_PERSISTENT_MODEL(SampleNote, SAMPLE_NOTE_FIELDS)
};
