#include "Marbletab/Persistence/SnippetManager.h"

#include "Marbletab/Models/CaptureRules.h"
#include "Marbletab/Models/ModelConversion.h"
#include "Marbletab/Persistence/ModelContainerProvider.h"
#include "Marbletab/Persistence/PersistenceSaveRecovery.h"
#include "Marbletab/Persistence/StorageManager.h"
#include "Platform/Logging.h"

#include <algorithm>

TOVAN_LOGGING_CATEGORY(lcSnippetManager, "SnippetManager")

using namespace platform;

namespace {

template <class M>
bool refetch(ModelContext& context, std::vector<std::shared_ptr<M>>& list, std::vector<SortDescriptor<M>> sortBy)
{
    try {
        list = context.fetch(FetchDescriptor<M>{.sortBy = std::move(sortBy)});
        return true;
    } catch (const std::exception&) {
        list.clear();
        return false;
    }
}

} // namespace

SnippetManager::SnippetManager(ModelContext* context, PersistenceSaveRecovery* recovery,
                               std::optional<bool> seedBuiltIns, QObject* parent)
    : QObject(parent)
    , recovery_(recovery ? recovery : &PersistenceSaveRecovery::shared())
    , injectedContext_(context)
{
    snippetsRead_ = refreshSnippets();
    refreshRules();
    refreshCollections();
    presetsRead_ = refreshPresets();
    refreshSmartLists();
    if (seedBuiltIns.value_or(context == nullptr)) {
        setupDefaultSnippets();
        setupDefaultRules();
        setupDefaultPresets();
        setupDefaultSmartLists();
    }
}

SnippetManager& SnippetManager::shared()
{
    static SnippetManager* instance = new SnippetManager();
    return *instance;
}

ModelContext& SnippetManager::context() const
{
    return injectedContext_ ? *injectedContext_ : ModelContainerProvider::shared().mainContext();
}

bool SnippetManager::refreshSnippets()
{
    const bool ok = refetch<Snippet>(context(), snippets_, {{Snippet::Fields::createdAt}});
    Q_EMIT snippetsChanged();
    Q_EMIT changed();
    return ok;
}

bool SnippetManager::refreshRules()
{
    const bool ok = refetch<ClipboardRule>(context(), rules_, {{ClipboardRule::Fields::priority, SortOrder::reverse}});
    rulesRead_ = ok;
    Q_EMIT rulesChanged();
    Q_EMIT changed();
    return ok;
}

bool SnippetManager::refreshCollections()
{
    const bool ok = refetch<ClipboardCollection>(context(), collections_, {{ClipboardCollection::Fields::createdAt}});
    Q_EMIT collectionsChanged();
    Q_EMIT changed();
    return ok;
}

bool SnippetManager::refreshPresets()
{
    const bool ok = refetch<FormatPreset>(context(), presets_,
                                      {{FormatPreset::Fields::sortIndex}, {FormatPreset::Fields::createdAt}, {FormatPreset::Fields::id}});
    Q_EMIT presetsChanged();
    Q_EMIT changed();
    return ok;
}

bool SnippetManager::refreshSmartLists()
{
    const bool ok = refetch<SmartList>(context(), smartLists_,
                                       {{SmartList::Fields::sortIndex}, {SmartList::Fields::createdAt}});
    Q_EMIT smartListsChanged();
    Q_EMIT changed();
    return ok;
}

bool SnippetManager::flush()
{
    return recovery_->flush(context());
}

// --- snippets ----------------------------------------------------------------------------------

void SnippetManager::applyEditedFields(const Snippet& source, Snippet& target)
{
    target.setName(source.name());
    target.setContent(source.content());
    target.setCategory(source.category());
    target.setTags(source.tags());
    target.setPlaceholders(source.placeholders());
    target.setIsFavorite(source.isFavorite());
}

void SnippetManager::saveSnippet(const std::shared_ptr<Snippet>& snippet, const std::shared_ptr<Snippet>& existing)
{
    ModelContext& working = context();
    if (existing) {
        if (existing->modelContext() != &working || existing->isDeleted() || existing->id() != snippet->id())
            throw SnippetSaveError();
        const std::shared_ptr<Snippet> snapshot = makeSnippet(toDTO(*existing));
        applyEditedFields(*snippet, *existing);
        try {
            recovery_->saveOrThrow(working);
        } catch (...) {
            applyEditedFields(*snapshot, *existing);
            throw;
        }
        refreshSnippets();
        return;
    }
    working.insert(snippet);
    try {
        recovery_->saveOrThrow(working);
    } catch (...) {
        working.remove(snippet);
        throw;
    }
    refreshSnippets();
}

std::shared_ptr<Snippet> SnippetManager::useSnippet(const std::shared_ptr<Snippet>& snippet)
{
    snippet->setUseCount(snippet->useCount() + 1);
    snippet->setLastUsed(QDateTime::currentDateTimeUtc());
    flush();
    Q_EMIT changed();
    return snippet;
}

void SnippetManager::addSnippet(const std::shared_ptr<Snippet>& snippet)
{
    context().insert(snippet);
    flush();
    refreshSnippets();
}

void SnippetManager::deleteSnippet(const std::shared_ptr<Snippet>& snippet)
{
    context().remove(snippet);
    flush();
    refreshSnippets();
}

void SnippetManager::toggleFavorite(const std::shared_ptr<Snippet>& snippet)
{
    snippet->setIsFavorite(!snippet->isFavorite());
    flush();
    Q_EMIT changed();
}

// --- rules, presets, smart lists ---------------------------------------------------------------

void SnippetManager::addRule(const std::shared_ptr<ClipboardRule>& rule)
{
    context().insert(rule);
    flush();
    refreshRules();
}

void SnippetManager::updateRule(const std::shared_ptr<ClipboardRule>&)
{
    flush();
    refreshRules();
}

void SnippetManager::addPreset(const std::shared_ptr<FormatPreset>& preset)
{
    context().insert(preset);
    flush();
    refreshPresets();
}

void SnippetManager::updatePreset(const std::shared_ptr<FormatPreset>&)
{
    flush();
    refreshPresets();
}

void SnippetManager::deletePreset(const std::shared_ptr<FormatPreset>& preset)
{
    context().remove(preset);
    flush();
    refreshPresets();
}

void SnippetManager::movePresets(const QList<int>& source, int destination)
{
    // The moved elements keep their relative order and land before the element that stood at
    // `destination` in the list before the move.
    std::vector<std::shared_ptr<FormatPreset>> moved;
    std::vector<std::shared_ptr<FormatPreset>> rest;
    std::vector<std::shared_ptr<FormatPreset>> before;
    const int count = static_cast<int>(presets_.size());
    for (int index = 0; index < count; ++index) {
        if (source.contains(index))
            moved.push_back(presets_[static_cast<size_t>(index)]);
    }
    int insertAt = 0;
    for (int index = 0; index < count; ++index) {
        if (source.contains(index))
            continue;
        if (index < destination)
            ++insertAt;
        rest.push_back(presets_[static_cast<size_t>(index)]);
    }
    rest.insert(rest.begin() + insertAt, moved.begin(), moved.end());
    for (size_t position = 0; position < rest.size(); ++position) {
        if (rest[position]->sortIndex() != static_cast<qint64>(position))
            rest[position]->setSortIndex(static_cast<qint64>(position));
    }
    flush();
    refreshPresets();
}

void SnippetManager::addSmartList(const std::shared_ptr<SmartList>& list)
{
    context().insert(list);
    flush();
    refreshSmartLists();
}

void SnippetManager::updateSmartList(const std::shared_ptr<SmartList>&)
{
    flush();
    Q_EMIT changed();
}

void SnippetManager::deleteSmartList(const std::shared_ptr<SmartList>& list)
{
    if (list->isSystem())
        return;
    context().remove(list);
    flush();
    refreshSmartLists();
}

// --- built-in content --------------------------------------------------------------------------

namespace {

// The example snippets of a fresh library, in their order.
struct BuiltInSnippet {
    QString name;
    QString content;
    QString category;
    QStringList tags;
};

const std::vector<BuiltInSnippet>& builtInSnippets()
{
    static const std::vector<BuiltInSnippet> snippets{
        {QStringLiteral("Email Signature"),
         QStringLiteral("Best regards,\n{{name}}\n{{title}}\n{{company}}\n{{email}} | {{phone}}"), QStringLiteral("Email"),
         {QStringLiteral("signature"), QStringLiteral("email")}},
        {QStringLiteral("Meeting Follow-up"),
         QStringLiteral("Hi {{name}},\n\nThank you for taking the time to meet with me today. Here are the key points we "
                        "discussed:\n\n{{points}}\n\nNext steps:\n{{next_steps}}\n\nLooking forward to our continued "
                        "collaboration."),
         QStringLiteral("Email"), {QStringLiteral("meeting"), QStringLiteral("follow-up")}},
        {QStringLiteral("Bug Report Template"),
         QStringLiteral("## Bug Report\n\n**Description:** {{description}}\n\n**Steps to Reproduce:**\n1. {{step1}}\n2. "
                        "{{step2}}\n3. {{step3}}\n\n**Expected Result:** {{expected}}\n**Actual Result:** {{actual}}\n\n"
                        "**Environment:**\n- OS: {{os}}\n- Browser: {{browser}}\n- Version: {{version}}"),
         QStringLiteral("Development"), {QStringLiteral("bug"), QStringLiteral("template"), QStringLiteral("github")}},
    };
    return snippets;
}

} // namespace

void SnippetManager::setupDefaultSnippets()
{
    if (!snippetsRead_) {
        qCWarning(lcSnippetManager) << "could not read snippets; built-in snippets not seeded";
        return;
    }
    if (!snippets_.empty()) {
        mendBuiltInSnippetPlaceholders();
        return;
    }
    // Each with the placeholders its text names, so that copying one asks for them.
    for (const BuiltInSnippet& builtIn : builtInSnippets())
        context().insert(std::make_shared<Snippet>(QUuid::createUuid(), builtIn.name, builtIn.content, builtIn.category,
                                                   builtIn.tags, Snippet::extractPlaceholders(builtIn.content)));
    flush();
    refreshSnippets();
}

void SnippetManager::mendBuiltInSnippetPlaceholders()
{
    bool mended = false;
    for (const auto& snippet : snippets_) {
        if (!snippet->placeholders().isEmpty())
            continue;
        const auto& builtIns = builtInSnippets();
        const bool isBuiltIn = std::any_of(builtIns.begin(), builtIns.end(), [&](const BuiltInSnippet& builtIn) {
            return builtIn.name == snippet->name() && builtIn.content == snippet->content();
        });
        const QStringList placeholders = Snippet::extractPlaceholders(snippet->content());
        if (!isBuiltIn || placeholders.isEmpty())
            continue;
        snippet->setPlaceholders(placeholders);
        mended = true;
    }
    if (!mended)
        return;
    qCInfo(lcSnippetManager) << "gave the built-in snippets the placeholders their text names";
    flush();
    Q_EMIT snippetsChanged();
    Q_EMIT changed();
}

void SnippetManager::setupDefaultRules()
{
    if (!rulesRead_) {
        qCWarning(lcSnippetManager) << "could not read capture rules; built-in rules not seeded";
        return;
    }
    if (!rules_.empty())
        return;
    context().insert(std::make_shared<ClipboardRule>(QUuid::createUuid(), QStringLiteral("Block Passwords"),
                                                     QStringLiteral(".*(password|passwd|pwd).*"),
                                                     ClipboardRule::RuleAction::block, true, 100));
    context().insert(std::make_shared<ClipboardRule>(QUuid::createUuid(), QStringLiteral("Trim Whitespace"),
                                                     QStringLiteral(".*"), ClipboardRule::RuleAction::trim, true, 1));
    flush();
    refreshRules();
}

void SnippetManager::setupDefaultPresets()
{
    if (!presetsRead_) {
        qCWarning(lcSnippetManager) << "could not read format presets; built-in presets not seeded";
        return;
    }
    if (!presets_.empty())
        return;
    using T = TransformStep;
    const std::pair<QString, QList<TransformStep>> table[] = {
        {QStringLiteral("Plain Text"), {T::plainText}},
        {QStringLiteral("UPPERCASE"), {T::uppercase}},
        {QStringLiteral("lowercase"), {T::lowercase}},
        {QStringLiteral("Title Case"), {T::titleCase}},
        {QStringLiteral("snake_case"), {T::snakeCase}},
        {QStringLiteral("kebab-case"), {T::trim, T::kebabCase}},
        {QStringLiteral("Trim & Collapse"), {T::trim, T::collapseWhitespace}},
    };
    qint64 sortIndex = 0;
    for (const auto& [name, steps] : table)
        context().insert(std::make_shared<FormatPreset>(QUuid::createUuid(), name, steps, sortIndex++));
    flush();
    refreshPresets();
}

void SnippetManager::setupDefaultSmartLists()
{
    int count = 0;
    try {
        count = context().fetchCount(
            FetchDescriptor<SmartList>{.predicate = SmartList::Fields::followsFrontmostApp == true});
    } catch (const std::exception&) {
        // Not knowing is not the same as none: seeding now could add a second built-in list.
        qCWarning(lcSnippetManager) << "could not count smart lists; built-in Smart List not seeded";
        refreshSmartLists();
        return;
    }
    if (count == 0) {
        context().insert(std::make_shared<SmartList>(QStringLiteral("Current App"), QList<SmartCriterion>{},
                                                     SmartMatchMode::all, QStringLiteral("app.dashed"),
                                                     QStringLiteral("blue"), true, true, -1));
        flush();
        qCInfo(lcSnippetManager) << "seeded built-in Smart List: Current App";
    }
    refreshSmartLists();
}

bool SnippetManager::ensureSavedGroup()
{
    std::vector<std::shared_ptr<ClipboardCollection>> found;
    try {
        found = context().fetch(FetchDescriptor<ClipboardCollection>{
            .predicate = ClipboardCollection::Fields::id == ClipboardCollection::savedGroupID(), .fetchLimit = 1});
    } catch (const std::exception&) {
        qCWarning(lcSnippetManager) << "could not look up the Saved group; not created";
        refreshCollections();
        return false;
    }
    bool saved = true;
    if (found.empty()) {
        context().insert(std::make_shared<ClipboardCollection>(
            ClipboardCollection::savedGroupID(), QStringLiteral("Saved"), QStringLiteral("bookmark.fill"),
            QStringLiteral("orange"), QList<QUuid>{}, QDateTime::currentDateTimeUtc(), true));
        saved = flush();
    }
    refreshCollections();
    return saved;
}

// --- capture rules and group membership --------------------------------------------------------

std::optional<QString> SnippetManager::applyRules(const QString& text) const
{
    return CaptureRules::apply(rules_, text);
}

ClipboardCollection* SnippetManager::findCollection(const QUuid& id) const
{
    for (const auto& collection : collections_) {
        if (collection->id() == id)
            return collection.get();
    }
    return nullptr;
}

void SnippetManager::addItemToCollection(const QUuid& itemID, const QUuid& collectionID)
{
    addItemsToCollection({itemID}, collectionID);
}

void SnippetManager::addItemsToCollection(const QList<QUuid>& itemIDs, const QUuid& collectionID)
{
    ClipboardCollection* collection = findCollection(collectionID);
    if (!collection)
        return;
    QList<QUuid> ids = collection->itemIDs();
    QSet<QUuid> held(ids.begin(), ids.end());
    for (const QUuid& itemID : itemIDs)
        if (!held.contains(itemID)) {
            held.insert(itemID);
            ids.push_back(itemID);
        }
    if (ids.size() == collection->itemIDs().size())
        return;
    collection->setItemIDs(std::move(ids));
    flush();
    Q_EMIT changed();
}

void SnippetManager::removeItemFromCollection(const QUuid& itemID, const QUuid& collectionID)
{
    ClipboardCollection* collection = findCollection(collectionID);
    if (!collection)
        return;
    QList<QUuid> ids = collection->itemIDs();
    ids.removeAll(itemID);
    collection->setItemIDs(std::move(ids));
    flush();
    Q_EMIT changed();
}

bool SnippetManager::isItemInAnyCollection(const QUuid& itemID) const
{
    return std::any_of(collections_.begin(), collections_.end(),
                       [&](const auto& collection) { return collection->itemIDs().contains(itemID); });
}

bool SnippetManager::pruneDanglingItemIDs(const QSet<QUuid>& validItemIDs)
{
    if (collections_.empty())
        return false;
    bool anyChanged = false;
    for (const auto& collection : collections_) {
        const QList<QUuid> ids = collection->itemIDs();
        QList<QUuid> kept;
        kept.reserve(ids.size());
        for (const QUuid& id : ids) {
            if (validItemIDs.contains(id))
                kept.push_back(id);
        }
        if (kept.size() != ids.size()) {
            // Unchanged groups are left alone so that a no-op leaves nothing pending.
            anyChanged = true;
            collection->setItemIDs(std::move(kept));
        }
    }
    if (!anyChanged)
        return false;
    flush();
    Q_EMIT changed();
    return true;
}

void SnippetManager::addCollection(const std::shared_ptr<ClipboardCollection>& collection)
{
    context().insert(collection);
    flush();
    refreshCollections();
}

void SnippetManager::renameCollection(const std::shared_ptr<ClipboardCollection>& collection, const QString& name)
{
    collection->setName(name);
    flush();
    Q_EMIT changed();
}

void SnippetManager::deleteCollection(const std::shared_ptr<ClipboardCollection>& collection)
{
    context().remove(collection);
    flush();
    refreshCollections();
}
