#pragma once

#include "Platform/ObjectStore/Predicate.h"
#include "Platform/ObjectStore/SortDescriptor.h"

#include <optional>
#include <vector>

namespace platform {

// What a fetch selects:
//     FetchDescriptor<Item>{ .predicate = Item::Fields::isPinned == true,
//                            .sortBy = { SortDescriptor<Item>(Item::Fields::timestamp, SortOrder::reverse) },
//                            .fetchLimit = 50 }
// With includePendingChanges (the default) the result reflects the context's unsaved inserts,
// changes and deletions; without it only rows already saved in the store are selected (models the
// context already holds are still returned as those same objects).
template <class M>
struct FetchDescriptor {
    std::optional<Predicate<M>> predicate = std::nullopt;
    std::vector<SortDescriptor<M>> sortBy = {};
    std::optional<int> fetchLimit = std::nullopt;
    int fetchOffset = 0;
    bool includePendingChanges = true;
};

} // namespace platform
