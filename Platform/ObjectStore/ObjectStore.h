#pragma once

// The object store: models kept in one SQLite file, worked on through contexts.
//
// How to declare a model (one line per field, in schema order; the list macro's lines end in
// backslashes, left out here):
//
//     #define CLIPBOARD_ITEM_FIELDS(FIELD)
//         FIELD(recoveryToken, setRecoveryToken, std::optional<QUuid>, std::nullopt)
//         FIELD(id, setId, QUuid, QUuid::createUuid(), platform::FieldOption::indexed)
//         FIELD(content, setContent, QString, QString())
//         FIELD(timestamp, setTimestamp, QDateTime, QDateTime::currentDateTimeUtc(),
//               platform::FieldOption::indexed)
//         FIELD(isPinned, setIsPinned, bool, false, platform::FieldOption::indexed)
//         FIELD(imageData, setImageData, std::optional<QByteArray>, std::nullopt,
//               platform::FieldOption::externalStorage)
//         FIELD(tags, setTags, QStringList, QStringList())
//
//     class ClipboardItem : public platform::PersistentModel {
//         TOVAN_PERSISTENT_MODEL(ClipboardItem, CLIPBOARD_ITEM_FIELDS)
//     public:
//         ClipboardItem(QString content, ...) : ClipboardItem() { setContent(std::move(content)); ... }
//     };
//
// The entity (table) is named after the class. The macro gives, per field, `Type name() const`,
// `void setter(Type)` and the handle `ClipboardItem::Fields::name` for predicates and sorting;
// plus `ClipboardItem()` (every field at its default), `ClipboardItem(platform::BackingData)` (the
// store's loading constructor) and `static const platform::EntityType& entity()`.
//
// Field types: QUuid, std::optional<QUuid>, QString, std::optional<QString>, QDateTime (UTC),
// std::optional<QDateTime>, qint64, int, std::optional<int>, bool, double, QByteArray,
// std::optional<QByteArray>, QStringList, QList<QUuid>. Store enums as their raw strings.
// Options: FieldOption::indexed (non-unique index), FieldOption::externalStorage (byte fields:
// kept in a side table, read on first access, never by fetches). Nothing is unique.
//
// Using it:
//     platform::ModelContainer container(platform::Schema::of<ClipboardItem, Snippet>({1, 0, 0}), path);
//     platform::ModelContext& context = container.mainContext();
//     auto item = std::make_shared<ClipboardItem>();
//     context.insert(item);
//     context.save();                                    // throws platform::StoreError
//     using F = ClipboardItem::Fields;
//     auto pinned = context.fetch(platform::FetchDescriptor<ClipboardItem>{
//         .predicate = F::isPinned == true && F::timestamp < cutoff,
//         .sortBy = {{F::timestamp, platform::SortOrder::reverse}},
//         .fetchLimit = 100});
//
// Storage: one table per entity, one column per field; UUIDs as upper-case text, dates as REAL
// seconds since the Unix epoch, lists as JSON text, booleans as 0/1. WAL; saves commit at
// synchronous=OFF and the container's writer thread flushes them to disk (ModelContainer).

#include "Platform/ObjectStore/EntityType.h"
#include "Platform/ObjectStore/FetchDescriptor.h"
#include "Platform/ObjectStore/Field.h"
#include "Platform/ObjectStore/FieldValue.h"
#include "Platform/ObjectStore/ModelContainer.h"
#include "Platform/ObjectStore/ModelContext.h"
#include "Platform/ObjectStore/PersistentIdentifier.h"
#include "Platform/ObjectStore/PersistentModel.h"
#include "Platform/ObjectStore/Predicate.h"
#include "Platform/ObjectStore/Schema.h"
#include "Platform/ObjectStore/SortDescriptor.h"
#include "Platform/ObjectStore/StoreError.h"
#include "Platform/ObjectStore/SubstringIndex.h"
