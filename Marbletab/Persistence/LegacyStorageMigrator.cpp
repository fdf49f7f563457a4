/*
 * Brings clipboard items from an older JSON file, and snippets, rules and collections from user
 * defaults, into the object store. One run decodes every source before it inserts anything, then
 * inserts the records whose ids are not stored yet and saves them through a single context. Two
 * flags in the defaults carry the state between runs: one ends the migration for good, the other
 * marks an attempt that found data but has not finished. The source file is renamed only after the
 * save has succeeded.
 */
#include "Marbletab/Persistence/LegacyStorageMigrator.h"

#include "Marbletab/Models/ModelConversion.h"
#include "Platform/Logging.h"
#include "Platform/ObjectStore/SubstringIndex.h"
#include "Platform/UserDefaults.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

TOVAN_LOGGING_CATEGORY(lcMigrator, "Migrator")

using namespace platform;

namespace {

const QString completedKey = QStringLiteral("legacySwiftDataMigrationCompleted");
const QString pendingKey = QStringLiteral("legacySwiftDataMigrationPending");
const QString snippetsKey = QStringLiteral("savedSnippets");
const QString rulesKey = QStringLiteral("clipboardRules");
const QString collectionsKey = QStringLiteral("clipboardCollections");

// No value: nothing to read. Bytes: the JSON array. Anything else is refused.
std::optional<QByteArray> legacyBytes(const QString& key, UserDefaults& defaults)
{
    if (!defaults.contains(key))
        return std::nullopt;
    std::optional<QByteArray> bytes = defaults.data(key);
    // A value of another type stops the whole run; taken as absent, it would be lost once the
    // migration is marked completed.
    if (!bytes)
        throw LegacyStorageMigrator::MigrationError(key);
    return bytes;
}

template <class DTO, class Decode>
QList<DTO> decodeDefaults(const QString& key, UserDefaults& defaults, Decode decode)
{
    const std::optional<QByteArray> bytes = legacyBytes(key, defaults);
    if (!bytes)
        return {};
    return decode(*bytes).valueOrThrow();
}

template <class M>
QSet<QUuid> storedIDs(ModelContext& context)
{
    QSet<QUuid> ids;
    for (const auto& model : context.fetch<M>())
        ids.insert(model->id());
    return ids;
}

// `ids` grows with each insert, so a repeated id within `records` is skipped too: with A stored,
// the records A, B, B add only the first B.
template <class DTO, class Make>
void insertNew(ModelContext& context, const QList<DTO>& records, QSet<QUuid>& ids, Make make)
{
    for (const DTO& record : records) {
        if (ids.contains(record.id()))
            continue;
        ids.insert(record.id());
        context.insert(make(record));
    }
}

} // namespace

QString LegacyStorageMigrator::jsonURL()
{
    // The generic location carries no application name, so the folder is part of the relative
    // path.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(base).filePath(QStringLiteral("Marbletab/clipboard_items.json"));
}

// True only when this call saved a migration; false covers both nothing to do and a failure, which
// is logged.
bool LegacyStorageMigrator::runIfNeeded(ModelContainer& container, const QString& sourcePath,
                                        UserDefaults& defaults, const SaveAction& save)
{
    if (defaults.storedBool(completedKey).value_or(false))
        return false;
    ModelContext context(container);
    // Inserts must reach the store only through the save below, so that rollback() can still drop
    // them all.
    context.setAutosaveEnabled(false);
    bool readFile = false;
    try {
        // Without the pending flag, a store that holds even one item is left alone. After an
        // unfinished attempt that test is skipped, since new items may have been saved in the
        // meantime.
        if (!defaults.storedBool(pendingKey).value_or(false)) {
            if (!context.fetch(FetchDescriptor<ClipboardItem>{.fetchLimit = 1}).empty())
                return false;
        }

        std::optional<QByteArray> fileData;
        if (QFileInfo::exists(sourcePath)) {
            QFile file(sourcePath);
            if (!file.open(QIODevice::ReadOnly) || QFileInfo(sourcePath).isDir()) {
                defaults.set(pendingKey, true);
                throw std::runtime_error("legacy history file unreadable: " + file.errorString().toStdString());
            }
            fileData = file.readAll();
            // readAll() returns whatever it got, so only error() tells a partial read from a full
            // one.
            if (file.error() != QFileDevice::NoError) {
                defaults.set(pendingKey, true);
                throw std::runtime_error("legacy history file unreadable: " + file.errorString().toStdString());
            }
            readFile = true;
        }
        const bool hasSettings =
            defaults.contains(snippetsKey) || defaults.contains(rulesKey) || defaults.contains(collectionsKey);
        // Neither flag is set here, so a source that turns up later can still be migrated.
        if (!fileData && !hasSettings)
            return false;
        // Set before decoding, so that a decoding failure also counts as an unfinished attempt.
        defaults.set(pendingKey, true);

        const QList<ClipboardItemDTO> items =
            fileData ? ClipboardItemDTO::decodeArray(*fileData).valueOrThrow() : QList<ClipboardItemDTO>{};
        const auto snippets = decodeDefaults<SnippetDTO>(snippetsKey, defaults, [](const QByteArray& bytes) {
            return SnippetDTO::decodeArray(bytes, JSONDateForm::referenceSeconds);
        });
        const auto rules = decodeDefaults<ClipboardRuleDTO>(rulesKey, defaults, [](const QByteArray& bytes) {
            return ClipboardRuleDTO::decodeArray(bytes);
        });
        const auto collections = decodeDefaults<ClipboardCollectionDTO>(collectionsKey, defaults, [](const QByteArray& bytes) {
            return ClipboardCollectionDTO::decodeArray(bytes, JSONDateForm::referenceSeconds);
        });

        QSet<QUuid> itemIDs = storedIDs<ClipboardItem>(context);
        QSet<QUuid> snippetIDs = storedIDs<Snippet>(context);
        QSet<QUuid> ruleIDs = storedIDs<ClipboardRule>(context);
        QSet<QUuid> collectionIDs = storedIDs<ClipboardCollection>(context);
        insertNew(context, items, itemIDs, makeClipboardItem);
        insertNew(context, snippets, snippetIDs, makeSnippet);
        insertNew(context, rules, ruleIDs, makeClipboardRule);
        insertNew(context, collections, collectionIDs, makeClipboardCollection);

        // `save` has to throw to report a failure: no result is checked, and a normal return leads
        // to the completed flag.
        if (save)
            save(context);
        else
            context.save();
    } catch (...) {
        context.rollback();
        qCWarning(lcMigrator) << "legacy migration failed; original sources retained for retry";
        return false;
    }
    // Completed is set before pending is removed and before the file is moved; if either later
    // step does not happen, the next run still stops at its first check.
    defaults.set(completedKey, true);
    defaults.removeObject(pendingKey);
    if (readFile)
        archiveJSON(sourcePath);
    if (platform::SubstringIndex* index = container.substringIndex(ClipboardItem::entity()))
        index->mergeAllLevelsInSteps();
    qCInfo(lcMigrator) << "legacy migration saved successfully";
    return true;
}

void LegacyStorageMigrator::archiveJSON(const QString& path)
{
    const QString date = QDate::currentDate().toString(u"yyyy-MM-dd");
    const QString name = QStringLiteral("clipboard_items.pre-swiftdata-%1.bak").arg(date);
    const QString target = QFileInfo(path).dir().filePath(name);
    // An archive made earlier the same day is kept, not overwritten.
    if (QFileInfo::exists(target)) {
        qCInfo(lcMigrator, "archive already exists at %s — leaving JSON in place", qUtf8Printable(name));
        return;
    }
    QFile file(path);
    if (file.rename(target))
        qCInfo(lcMigrator, "archived JSON → %s", qUtf8Printable(name));
    else
        qCWarning(lcMigrator, "archive failed: %s. JSON left in place; completion marker prevents reimport.",
                  qUtf8Printable(file.errorString()));
}
