#pragma once

#include "Marbletab/Persistence/CaptureRuleStore.h"
#include "Marbletab/Persistence/CollectionStore.h"
#include "Marbletab/Persistence/FormatPresetStore.h"
#include "Marbletab/Persistence/LibraryContext.h"
#include "Marbletab/Persistence/SmartListStore.h"
#include "Marbletab/Persistence/SnippetStore.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QUuid>

#include <memory>
#include <optional>
#include <vector>

class PersistenceSaveRecovery;

// The library: snippets, capture rules, groups, format presets and smart lists, each kept by its
// own store over one context and published as a list of the context's live objects in a fixed
// order. Every change saves at once through the save path and re-fetches its list (or signals).
// This class makes the stores, seeds them and relays their signals as one library's. Main thread
// only.
class SnippetManager : public QObject {
    Q_OBJECT

public:
    using SnippetSaveError = SnippetStore::SnippetSaveError;

    // No context: the shared container's main context, and the built-in content is seeded. An
    // injected context is not seeded unless `seedBuiltIns` asks for it (tests of the seeding).
    explicit SnippetManager(platform::ModelContext* context = nullptr, PersistenceSaveRecovery* recovery = nullptr,
                            std::optional<bool> seedBuiltIns = std::nullopt, QObject* parent = nullptr);

    static SnippetManager& shared();

    const std::vector<std::shared_ptr<Snippet>>& snippets() const { return snippetStore_.snippets(); } // createdAt ↑
    const std::vector<std::shared_ptr<ClipboardRule>>& rules() const { return ruleStore_.rules(); }    // priority ↓
    // Whether the last fetch of the rules succeeded: an empty list may also mean "unreadable".
    bool rulesReadable() const { return ruleStore_.readable(); }
    const std::vector<std::shared_ptr<ClipboardCollection>>& collections() const // createdAt ↑
    {
        return collectionStore_.collections();
    }
    // sortIndex ↑; presets that share an index (after a deletion) by creation, then id.
    const std::vector<std::shared_ptr<FormatPreset>>& presets() const { return presetStore_.presets(); }
    const std::vector<std::shared_ptr<SmartList>>& smartLists() const // sortIndex ↑, createdAt ↑
    {
        return smartListStore_.smartLists();
    }

    platform::ModelContext& context() const { return library_.context(); }
    PersistenceSaveRecovery& recovery() const { return library_.recovery(); }

    // Each re-fetches its list; a failed fetch publishes an empty list and returns false.
    bool refreshSnippets() { return snippetStore_.refresh(); }
    bool refreshRules() { return ruleStore_.refresh(); }
    bool refreshCollections() { return collectionStore_.refresh(); }
    bool refreshPresets() { return presetStore_.refresh(); }
    bool refreshSmartLists() { return smartListStore_.refresh(); }
    bool flush() { return library_.flush(); }

    // Snippets.
    // Stores edited values into `existing` (or inserts `snippet` when there is none). Throws
    // SnippetSaveError for a stale `existing`; on a failed save restores what it changed and
    // rethrows. Never reports the failure.
    void saveSnippet(const std::shared_ptr<Snippet>& snippet, const std::shared_ptr<Snippet>& existing)
    {
        snippetStore_.save(snippet, existing);
    }
    std::shared_ptr<Snippet> useSnippet(const std::shared_ptr<Snippet>& snippet) { return snippetStore_.use(snippet); }
    void addSnippet(const std::shared_ptr<Snippet>& snippet) { snippetStore_.add(snippet); }
    void deleteSnippet(const std::shared_ptr<Snippet>& snippet) { snippetStore_.remove(snippet); }
    void toggleFavorite(const std::shared_ptr<Snippet>& snippet) { snippetStore_.toggleFavorite(snippet); }

    // Rules, presets, smart lists.
    void addRule(const std::shared_ptr<ClipboardRule>& rule) { ruleStore_.add(rule); }
    void updateRule(const std::shared_ptr<ClipboardRule>& rule) { ruleStore_.update(rule); }
    void addPreset(const std::shared_ptr<FormatPreset>& preset) { presetStore_.add(preset); }
    void updatePreset(const std::shared_ptr<FormatPreset>& preset) { presetStore_.update(preset); }
    void deletePreset(const std::shared_ptr<FormatPreset>& preset) { presetStore_.remove(preset); }
    // A list move: `source` positions go before position `destination` of the list before the move.
    void movePresets(const QList<int>& source, int destination) { presetStore_.move(source, destination); }
    void addSmartList(const std::shared_ptr<SmartList>& list) { smartListStore_.add(list); }
    void updateSmartList(const std::shared_ptr<SmartList>& list) { smartListStore_.update(list); }
    // Built-in (system) lists are refused silently.
    void deleteSmartList(const std::shared_ptr<SmartList>& list) { smartListStore_.remove(list); }

    // Creates the system group "Saved" when no group has its fixed id. False when it could not be
    // looked up, or was created but not saved (it then waits in the context for the next save).
    bool ensureSavedGroup() { return collectionStore_.ensureSavedGroup(); }

    // Capture rules and group membership.
    // The text after every enabled rule in order, or nothing when a rule blocks it.
    std::optional<QString> applyRules(const QString& text) const { return ruleStore_.apply(text); }
    void addItemToCollection(const QUuid& itemID, const QUuid& collectionID)
    {
        collectionStore_.addItems({itemID}, collectionID);
    }
    // Adds the items the group does not hold yet, in order, with one save and one change.
    void addItemsToCollection(const QList<QUuid>& itemIDs, const QUuid& collectionID)
    {
        collectionStore_.addItems(itemIDs, collectionID);
    }
    void removeItemFromCollection(const QUuid& itemID, const QUuid& collectionID)
    {
        collectionStore_.removeItem(itemID, collectionID);
    }
    bool isItemInAnyCollection(const QUuid& itemID) const { return collectionStore_.holdsItem(itemID); }
    bool pruneDanglingItemIDs(const QSet<QUuid>& validItemIDs) { return collectionStore_.pruneDanglingItemIDs(validItemIDs); }
    void addCollection(const std::shared_ptr<ClipboardCollection>& collection) { collectionStore_.add(collection); }
    void renameCollection(const std::shared_ptr<ClipboardCollection>& collection, const QString& name)
    {
        collectionStore_.rename(collection, name);
    }
    void deleteCollection(const std::shared_ptr<ClipboardCollection>& collection) { collectionStore_.remove(collection); }

Q_SIGNALS:
    // A list was replaced, or a field of a listed object changed and was saved.
    void changed();
    void snippetsChanged();
    void rulesChanged();
    void collectionsChanged();
    void presetsChanged();
    void smartListsChanged();

private:
    // A store's list replaced: its own signal, then `changed`.
    template <class Store>
    void relayListChanges(Store& store, void (SnippetManager::*listSignal)());

    LibraryContext library_;
    // In the order they first read their lists.
    SnippetStore snippetStore_;
    CaptureRuleStore ruleStore_;
    CollectionStore collectionStore_;
    FormatPresetStore presetStore_;
    SmartListStore smartListStore_;
};
