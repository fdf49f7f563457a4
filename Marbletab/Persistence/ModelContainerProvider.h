#pragma once

#include "Platform/ObjectStore/ModelContainer.h"
#include "Platform/ObjectStore/Schema.h"

#include <QString>

#include <memory>

// The process's one store: "marbletab.store" in the app's data folder, with the six models and
// the recovery journal. Its first use opens it (reconciling interrupted saves, then running the
// one-time legacy migration) and may ask the user to retry or quit.
class ModelContainerProvider {
public:
    // Opens the store on first use (main thread); never replaced or destroyed. A read from inside
    // the failure alert, while the store is still being opened, is a programming error.
    static platform::ModelContainer& shared();

    // The store file's path; makes sure its folder exists (0700).
    static QString storeURL();

    // ClipboardItem, Snippet, ClipboardRule, ClipboardCollection, FormatPreset, SmartList and
    // PersistenceRecoveryJournal, version 1.0.0.
    static platform::Schema schema();

    // The container builder behind shared(), on any path: the opening loop (with the failure
    // alert), the history's search index, autosave off, the "opened store" log line and the legacy migration from
    // `legacyJSONPath` (skipped when empty).
    static std::unique_ptr<platform::ModelContainer> openStore(const QString& path, const QString& legacyJSONPath,
                                                               platform::ModelContainerOptions options = {});
};
