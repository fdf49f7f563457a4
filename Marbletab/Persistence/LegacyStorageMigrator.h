#pragma once

#include "Platform/ObjectStore/ModelContainer.h"
#include "Platform/ObjectStore/ModelContext.h"

#include <QString>

#include <functional>
#include <stdexcept>

namespace platform {
class UserDefaults;
}

// One-time import of the legacy storage: the history file "clipboard_items.json" beside the
// store and the settings values "savedSnippets", "clipboardRules" and "clipboardCollections".
// Two settings flags remember the outcome; a migrated file is moved to an archive name. Runs in a
// context of its own, saved with a plain save, on the main thread.
class LegacyStorageMigrator {
public:
    // A legacy settings key holds something other than bytes.
    class MigrationError : public std::runtime_error {
    public:
        enum class Code { invalidDefaults };
        explicit MigrationError(const QString& key)
            : std::runtime_error("invalidDefaults: " + key.toStdString()), code(Code::invalidDefaults)
        {
        }
        Code code;
    };

    using SaveAction = std::function<void(platform::ModelContext&)>;

    // "<data folder>/Marbletab/clipboard_items.json"; the folder is not created here.
    static QString jsonURL();

    // True only when this call saved a migration. Never throws.
    static bool runIfNeeded(platform::ModelContainer& container, const QString& sourcePath,
                            platform::UserDefaults& defaults, const SaveAction& save = {});

    // Moves the migrated file to "clipboard_items.pre-swiftdata-<yyyy-MM-dd>.bak" beside it,
    // unless that name is taken. Only logs.
    static void archiveJSON(const QString& path);
};
