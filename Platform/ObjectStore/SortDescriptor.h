#pragma once

#include "Platform/ObjectStore/Field.h"

namespace platform {

enum class SortOrder { forward, reverse };

// One sort key of a fetch: SortDescriptor<Item>(Item::Fields::timestamp, SortOrder::reverse).
// Rows with equal keys come in row order (the order they were first saved), forward when the first
// key is forward and backward when it is reversed, so results are deterministic.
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
