#pragma once

#include "Marbletab/Models/ClipboardCollection.h"
#include "Marbletab/Models/ClipboardRule.h"
#include "Marbletab/Models/FormatPreset.h"
#include "Marbletab/Models/SmartList.h"
#include "Marbletab/Models/Snippet.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QUuid>

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

class PersistenceSaveRecovery;

// The library store: snippets, capture rules, groups, format presets and smart lists, each
// published as a list of the context's live objects in a fixed order. Every change saves at once
// through the save path and re-fetches its list (or signals). Main thread only.
class SnippetManager : public QObject {
    Q_OBJECT

public:
    // `saveSnippet` with a snippet that is no longer the live stored object.
    class SnippetSaveError : public std::runtime_error {
    public:
        enum class Code { staleSnippet };
        SnippetSaveError() : std::runtime_error("staleSnippet") {}
        Code code() const { return Code::staleSnippet; }
    };

    // No context: the shared container's main context, and the built-in content is seeded. An
    // injected context is not seeded unless `seedBuiltIns` asks for it (tests of the seeding).
    explicit SnippetManager(platform::ModelContext* context = nullptr, PersistenceSaveRecovery* recovery = nullptr,
                            std::optional<bool> seedBuiltIns = std::nullopt, QObject* parent = nullptr);

    static SnippetManager& shared();

    const std::vector<std::shared_ptr<Snippet>>& snippets() const { return snippets_; }            // createdAt ↑
    const std::vector<std::shared_ptr<ClipboardRule>>& rules() const { return rules_; }            // priority ↓
    // Whether the last fetch of the rules succeeded: an empty list may also mean "unreadable".
    bool rulesReadable() const { return rulesRead_; }
    const std::vector<std::shared_ptr<ClipboardCollection>>& collections() const { return collections_; } // createdAt ↑
    // sortIndex ↑; presets that share an index (after a deletion) by creation, then id.
    const std::vector<std::shared_ptr<FormatPreset>>& presets() const { return presets_; }
    const std::vector<std::shared_ptr<SmartList>>& smartLists() const { return smartLists_; }      // sortIndex ↑, createdAt ↑

    platform::ModelContext* injectedContext() const { return injectedContext_; }
    platform::ModelContext& context() const;
    PersistenceSaveRecovery& recovery() const { return *recovery_; }

    // Each re-fetches its list; a failed fetch publishes an empty list and returns false.
    bool refreshSnippets();
    bool refreshRules();
    bool refreshCollections();
    bool refreshPresets();
    bool refreshSmartLists();
    bool flush();

    // Snippets.
    // Stores edited values into `existing` (or inserts `snippet` when there is none). Throws
    // SnippetSaveError for a stale `existing`; on a failed save restores what it changed and
    // rethrows. Never reports the failure.
    void saveSnippet(const std::shared_ptr<Snippet>& snippet, const std::shared_ptr<Snippet>& existing);
    std::shared_ptr<Snippet> useSnippet(const std::shared_ptr<Snippet>& snippet);
    void addSnippet(const std::shared_ptr<Snippet>& snippet);
    void deleteSnippet(const std::shared_ptr<Snippet>& snippet);
    void toggleFavorite(const std::shared_ptr<Snippet>& snippet);
    static void applyEditedFields(const Snippet& source, Snippet& target);

    // Rules, presets, smart lists.
    void addRule(const std::shared_ptr<ClipboardRule>& rule);
    void updateRule(const std::shared_ptr<ClipboardRule>& rule);
    void addPreset(const std::shared_ptr<FormatPreset>& preset);
    void updatePreset(const std::shared_ptr<FormatPreset>& preset);
    void deletePreset(const std::shared_ptr<FormatPreset>& preset);
    // A list move: `source` positions go before position `destination` of the list before the move.
    void movePresets(const QList<int>& source, int destination);
    void addSmartList(const std::shared_ptr<SmartList>& list);
    void updateSmartList(const std::shared_ptr<SmartList>& list);
    // Built-in (system) lists are refused silently.
    void deleteSmartList(const std::shared_ptr<SmartList>& list);

    // Built-in content.
    void setupDefaultSmartLists();
    // Creates the system group "Saved" when no group has its fixed id. False when it could not be
    // looked up, or was created but not saved (it then waits in the context for the next save).
    bool ensureSavedGroup();

    // Capture rules and group membership.
    // The text after every enabled rule in order, or nothing when a rule blocks it.
    std::optional<QString> applyRules(const QString& text) const;
    void addItemToCollection(const QUuid& itemID, const QUuid& collectionID);
    // Adds the items the collection does not hold yet, in order, with one save and one change.
    void addItemsToCollection(const QList<QUuid>& itemIDs, const QUuid& collectionID);
    void removeItemFromCollection(const QUuid& itemID, const QUuid& collectionID);
    bool isItemInAnyCollection(const QUuid& itemID) const;
    bool pruneDanglingItemIDs(const QSet<QUuid>& validItemIDs);
    void addCollection(const std::shared_ptr<ClipboardCollection>& collection);
    void renameCollection(const std::shared_ptr<ClipboardCollection>& collection, const QString& name);
    void deleteCollection(const std::shared_ptr<ClipboardCollection>& collection);

Q_SIGNALS:
    // A list was replaced, or a field of a listed object changed and was saved.
    void changed();
    void snippetsChanged();
    void rulesChanged();
    void collectionsChanged();
    void presetsChanged();
    void smartListsChanged();

private:
    void setupDefaultSnippets();
    // Gives the built-in snippets of an earlier version, stored with an empty placeholder list
    // though their text has markers, the list their text makes. Only a snippet whose name and
    // text are still exactly a built-in's is touched.
    void mendBuiltInSnippetPlaceholders();
    void setupDefaultRules();
    void setupDefaultPresets();
    ClipboardCollection* findCollection(const QUuid& id) const;

    std::vector<std::shared_ptr<Snippet>> snippets_;
    std::vector<std::shared_ptr<ClipboardRule>> rules_;
    std::vector<std::shared_ptr<ClipboardCollection>> collections_;
    std::vector<std::shared_ptr<FormatPreset>> presets_;
    std::vector<std::shared_ptr<SmartList>> smartLists_;
    PersistenceSaveRecovery* recovery_;
    platform::ModelContext* injectedContext_;
    // Which lists could be read (at construction; the rules at every fetch): an unreadable list is
    // never taken for an empty one, so a read error does not seed the built-ins a second time.
    bool snippetsRead_ = false;
    bool rulesRead_ = false;
    bool presetsRead_ = false;
};
