/*
 * Opens the app's store and keeps one container for the whole process. openStore prepares a
 * candidate in a fixed order inside a callback: check the folder, open the container, add the
 * search index, reconcile interrupted saves. The second callback turns a failure of these steps
 * into the startup alert. Only a container that came through them all reaches the legacy
 * migration. shared runs this once, on the main thread, and then returns the same container.
 */
#include "Marbletab/Persistence/ModelContainerProvider.h"

#include "Marbletab/Models/ClipboardCollection.h"
#include "Marbletab/Models/ClipboardItem.h"
#include "Marbletab/Models/ClipboardRule.h"
#include "Marbletab/Models/FormatPreset.h"
#include "Marbletab/Models/SmartList.h"
#include "Marbletab/Models/Snippet.h"
#include "Marbletab/Persistence/HistorySearchIndex.h"
#include "Marbletab/Persistence/LegacyStorageMigrator.h"
#include "Marbletab/Persistence/PersistenceRecoveryJournal.h"
#include "Marbletab/Persistence/PersistenceSaveRecovery.h"
#include "Marbletab/Persistence/StartupPersistenceRecovery.h"
#include "Marbletab/Persistence/StoreOpenFailure.h"
#include "Platform/Logging.h"
#include "Platform/ObjectStore/ModelContext.h"
#include "Platform/Paths.h"
#include "Platform/UserDefaults.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <QCoreApplication>

#include <cerrno>

TOVAN_LOGGING_CATEGORY(lcModelContainer, "ModelContainer")

using namespace platform;

namespace {

// Ours alone, or not used at all: a folder that fails the check brings the alert, before anything
// in it is opened, changed or migrated.
void requirePrivateFolder(const QString& folder)
{
    if (Paths::ensurePrivateDirectory(folder))
        return;
    // Read errno first: the QFileInfo calls below may overwrite it.
    const int error = errno;
    const QFileInfo found(folder);
    using Cause = StoreOpenFailure::Cause;
    Cause cause = Cause::noPermission;
    // What stands at the path counts before errno: a plain file there gives notAStore, a missing
    // folder on a full disk gives noSpace, and the rest stays noPermission.
    if (found.exists() && !found.isDir())
        cause = Cause::notAStore;
    else if (error == ENOSPC || error == EDQUOT)
        cause = Cause::noSpace;
    throw StoreFolderError({cause, folder});
}

} // namespace

QString ModelContainerProvider::storeURL()
{
    return QDir(Paths::applicationSupportDirectory()).filePath(QStringLiteral("marbletab.store"));
}

// The journal belongs to the schema so that a retry can write its row in the same save as the
// models.
Schema ModelContainerProvider::schema()
{
    return Schema::of<ClipboardItem, Snippet, ClipboardRule, ClipboardCollection, FormatPreset, SmartList,
                      PersistenceRecoveryJournal>({1, 0, 0});
}

std::unique_ptr<ModelContainer> ModelContainerProvider::openStore(const QString& path, const QString& legacyJSONPath,
                                                                  ModelContainerOptions options)
{
    const Schema storeSchema = schema();
    std::unique_ptr<ModelContainer> container = StartupPersistenceRecovery::open(
        [&] {
            // Ours alone, or not used at all: a folder that fails the check brings the alert,
            // before anything in it is opened, changed or migrated.
            requirePrivateFolder(QFileInfo(path).absolutePath());
            // If a later step here throws, the unique_ptr destroys this candidate, so the next
            // attempt starts with a new container.
            auto candidate = std::make_unique<ModelContainer>(storeSchema, path, options);
            HistorySearchIndex::addTo(*candidate);
            // Done before the container is handed out, so that no caller reads copies left by an
            // interrupted retry.
            PersistenceSaveRecovery::finishInterruptedRecovery(candidate->mainContext(),
                                                               PersistenceRetryIdentifiable::allTypes());
            return candidate;
        },
        [&path](std::exception_ptr error) {
            qCCritical(lcModelContainer) << "Could not open saved data; waiting for startup recovery";
            return StartupPersistenceRecovery::presentFailure(StoreOpenFailure::of(error, path));
        });
    container->mainContext().setAutosaveEnabled(false);
    qCInfo(lcModelContainer, "opened store at %s", qUtf8Printable(path));
    // Kept outside the opening callbacks, so another attempt at opening does not run it again.
    if (!legacyJSONPath.isEmpty())
        LegacyStorageMigrator::runIfNeeded(*container, legacyJSONPath, UserDefaults::standard());
    return container;
}

ModelContainer& ModelContainerProvider::shared()
{
    static bool opening = false;
    // A read from inside the failure alert's nested loop would wait for itself.
    Q_ASSERT_X(!opening, "ModelContainerProvider::shared", "read while the store is still being opened");
    // Release builds usually drop the assertion above, and re-entering the initialization of the
    // static below is undefined behaviour, so the process stops here instead.
    if (opening)
        qFatal("ModelContainerProvider::shared() read while the store is still being opened");
    static ModelContainer* container = [] {
        Q_ASSERT(!QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread());
        opening = true;
        ModelContainer* opened = openStore(storeURL(), LegacyStorageMigrator::jsonURL()).release();
        opening = false;
        return opened;
    }();
    return *container;
}
