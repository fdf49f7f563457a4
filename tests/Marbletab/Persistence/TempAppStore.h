/*
 * Gives persistence tests a throwaway store on disk and ways to fill and read it. Items are built
 * unattached and reach the file after an insert and an explicit save, as autosave is off. Reading
 * back leaves pending changes out, so results show what was saved.
 */
#pragma once

#include "Marbletab/Models/ClipboardCollection.h"
#include "Marbletab/Models/ClipboardItem.h"
#include "Marbletab/Models/ClipboardRule.h"
#include "Marbletab/Models/FormatPreset.h"
#include "Marbletab/Models/SmartList.h"
#include "Marbletab/Models/Snippet.h"
#include "Marbletab/Persistence/ModelContainerProvider.h"
#include "Marbletab/Persistence/PersistenceRecoveryJournal.h"
#include "Platform/ObjectStore/ObjectStore.h"

#include <QDir>
#include <QTemporaryDir>

#include <memory>

// A real store file in a temporary folder, with the app's schema.
struct TempStore {
    // Has to stay ahead of `path`, whose initialiser uses it. The folder goes with this struct, so
    // containers should be closed first.
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("marbletab.store"));

    std::unique_ptr<platform::ModelContainer> open(platform::ModelContainerOptions options = {}) const
    {
        auto container = std::make_unique<platform::ModelContainer>(ModelContainerProvider::schema(), path, options);
        container->mainContext().setAutosaveEnabled(false);
        return container;
    }
};

inline std::shared_ptr<ClipboardItem> makeItem(const QString& content, QUuid id = QUuid::createUuid())
{
    return std::make_shared<ClipboardItem>(id, content, ContentType::text);
}

template <class M>
std::vector<std::shared_ptr<M>> savedRows(platform::ModelContext& context)
{
    return context.fetch(platform::FetchDescriptor<M>{.includePendingChanges = false});
}
