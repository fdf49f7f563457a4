#pragma once

#include "Platform/ObjectStore/ObjectStore.h"

#include <memory>
#include <vector>

class PersistenceSaveRecovery;

// Where the library's lists are stored and how a change of them is written: an injected context
// (tests, tools) or the shared container's main context, saved through the save path. Each of the
// library's stores holds a copy. Main thread only.
class LibraryContext {
public:
    LibraryContext(platform::ModelContext* injected, PersistenceSaveRecovery& recovery);

    platform::ModelContext& context() const;
    PersistenceSaveRecovery& recovery() const { return *recovery_; }
    // Saves through the save path, which reports and retries a failure; false when it failed.
    bool flush() const;
    // Saves through the save path and throws its failure instead of reporting it.
    void saveOrThrow() const;

    // Replaces `list` with the stored rows in `sortBy` order. A failed fetch leaves it empty and
    // returns false, so that the caller can tell an unreadable list from an empty one.
    template <class M>
    bool refetch(std::vector<std::shared_ptr<M>>& list, std::vector<platform::SortDescriptor<M>> sortBy) const
    {
        try {
            list = context().fetch(platform::FetchDescriptor<M>{.sortBy = std::move(sortBy)});
            return true;
        } catch (const std::exception&) {
            list.clear();
            return false;
        }
    }

private:
    platform::ModelContext* injected_;
    PersistenceSaveRecovery* recovery_;
};
