/*
 * Gives the library's stores a context to read and write, chosen again on each call, and hands
 * both kinds of save to the recovery object, which keeps failed work for a retry.
 */
#include "Marbletab/Persistence/LibraryContext.h"

#include "Marbletab/Persistence/ModelContainerProvider.h"
#include "Marbletab/Persistence/PersistenceSaveRecovery.h"

LibraryContext::LibraryContext(platform::ModelContext* injected, PersistenceSaveRecovery& recovery)
    : injected_(injected)
    , recovery_(&recovery)
{
}

platform::ModelContext& LibraryContext::context() const
{
    return injected_ ? *injected_ : ModelContainerProvider::shared().mainContext();
}

bool LibraryContext::flush() const
{
    return recovery_->flush(context());
}

void LibraryContext::saveOrThrow() const
{
    recovery_->saveOrThrow(context());
}
