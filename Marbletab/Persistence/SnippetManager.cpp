/*
 * Joins five stores over one library context and turns their signals into a single stream. A
 * replaced list raises its own signal and then the general one, while an edit raises only the
 * general one. The stores are built first, then connected, then seeded.
 */
#include "Marbletab/Persistence/SnippetManager.h"

#include "Marbletab/Persistence/PersistenceSaveRecovery.h"

template <class Store>
void SnippetManager::relayListChanges(Store& store, void (SnippetManager::*listSignal)())
{
    // Connected in this order, so receivers see the list's own signal first, as they always did.
    connect(&store, &Store::listChanged, this, listSignal);
    // Qt calls the slots of one signal in connection order, so swapping these two lines would
    // reverse what receivers see.
    connect(&store, &Store::listChanged, this, &SnippetManager::changed);
}

SnippetManager::SnippetManager(platform::ModelContext* context, PersistenceSaveRecovery* recovery,
                               std::optional<bool> seedBuiltIns, QObject* parent)
    : QObject(parent)
    , library_(context, recovery ? *recovery : PersistenceSaveRecovery::shared())
    , snippetStore_(library_)
    , ruleStore_(library_)
    , collectionStore_(library_)
    , presetStore_(library_)
    , smartListStore_(library_)
{
    relayListChanges(snippetStore_, &SnippetManager::snippetsChanged);
    relayListChanges(ruleStore_, &SnippetManager::rulesChanged);
    relayListChanges(collectionStore_, &SnippetManager::collectionsChanged);
    relayListChanges(presetStore_, &SnippetManager::presetsChanged);
    relayListChanges(smartListStore_, &SnippetManager::smartListsChanged);
    // Edits leave the list itself in place, so they skip the per-list signal.
    connect(&snippetStore_, &SnippetStore::edited, this, &SnippetManager::changed);
    connect(&collectionStore_, &CollectionStore::edited, this, &SnippetManager::changed);
    connect(&smartListStore_, &SmartListStore::edited, this, &SnippetManager::changed);
    // An explicit choice wins; otherwise a null context seeds and an injected one does not.
    // Passing false with a null context therefore opens the shared library unseeded.
    if (seedBuiltIns.value_or(context == nullptr)) {
        snippetStore_.seedBuiltIns();
        ruleStore_.seedBuiltIns();
        presetStore_.seedBuiltIns();
        smartListStore_.seedBuiltIns();
    }
}

SnippetManager& SnippetManager::shared()
{
    // Created on first use and never deleted, so no destructor runs during static destruction at
    // exit.
    static SnippetManager* instance = new SnippetManager();
    return *instance;
}
