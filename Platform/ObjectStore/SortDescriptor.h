#pragma once

#include "Platform/ObjectStore/Field.h"

namespace platform {

enum class SortOrder { forward, reverse };

// One sort key of a fetch: SortDescriptor<Item>(Item::Fields::timestamp, SortOrder::reverse).
// Rows with equal keys keep their row order (oldest row first), so results are deterministic.
template <class M>
struct SortDescriptor {
    template <OrderedValue V>
    SortDescriptor(const Field<M, V>& field, SortOrder order = SortOrder::forward) : field(field.index), order(order)
    {
    }

    int field;
    SortOrder order;
};

} // namespace platform
