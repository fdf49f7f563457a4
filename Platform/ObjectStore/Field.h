#pragma once

#include "Platform/ObjectStore/FieldValue.h"
#include "Platform/ObjectStore/Predicate.h"

#include <QString>

#include <concepts>
#include <functional>
#include <initializer_list>

namespace platform {

enum class FieldOption {
    indexed,          // a non-unique index on the column
    externalStorage,  // bytes kept in a side table, read on first access (byte fields only)
    textOnDemand,     // text longer than onDemandTextLimit kept in the side table; loaded models hold
                      // its head and length and read the whole text when asked (text fields only)
};

// Text fields with FieldOption::textOnDemand keep texts of up to this many UTF-16 units in their
// row; a longer text's row holds its first onDemandTextHead units.
inline constexpr qsizetype onDemandTextLimit = 2048;
inline constexpr qsizetype onDemandTextHead = 512;

struct FieldOptions {
    FieldOptions() = default;
    FieldOptions(std::initializer_list<FieldOption> options)
    {
        for (FieldOption option : options) {
            indexed = indexed || option == FieldOption::indexed;
            externalStorage = externalStorage || option == FieldOption::externalStorage;
            textOnDemand = textOnDemand || option == FieldOption::textOnDemand;
        }
    }
    bool indexed = false;
    bool externalStorage = false;
    bool textOnDemand = false;
};

// Run-time description of one field: its column name, type, default and options.
struct FieldDescriptor {
    QString name;
    int kind = 0;  // fieldKindOf<V>()
    FieldOptions options;
    std::function<FieldValue()> makeDefault;  // called for every new model (fresh UUIDs, "now")

    template <StorableValue V>
    static FieldDescriptor make(const char* name, std::function<V()> makeDefault, FieldOptions options = {})
    {
        FieldDescriptor field;
        field.name = QString::fromLatin1(name);
        field.kind = fieldKindOf<V>();
        field.options = options;
        field.makeDefault = [make = std::move(makeDefault)]() -> FieldValue { return FieldValue(std::in_place_type<V>, make()); };
        return field;
    }
};

// Typed handle of field number `index` of model type M, holding values of type V. Declared by
// TOVAN_PERSISTENT_MODEL as M::Fields::<name>; used to build predicates and sort descriptors.
template <class M, StorableValue V>
struct Field {
    using Model = M;
    using Value = V;

    int index;
    const char* name;

    Predicate<M> isNull() const requires IsOptional<V>::value { return nullTest(true); }
    Predicate<M> isNotNull() const requires IsOptional<V>::value { return nullTest(false); }

    // True when the field equals one of `values` (false for an empty list).
    template <class Container>
    Predicate<M> isIn(const Container& values) const requires OrderedValue<V>
    {
        auto node = std::make_shared<PredicateNode>();
        node->kind = PredicateNode::Kind::oneOf;
        node->field = index;
        for (const auto& value : values)
            node->values.emplace_back(std::in_place_type<V>, V(value));
        return Predicate<M>(std::move(node));
    }

    Predicate<M> compare(PredicateNode::Op op, V value) const
    {
        auto node = std::make_shared<PredicateNode>();
        node->kind = PredicateNode::Kind::compare;
        node->field = index;
        node->op = op;
        node->values.emplace_back(std::in_place_type<V>, std::move(value));
        return Predicate<M>(std::move(node));
    }

private:
    Predicate<M> nullTest(bool wantNull) const
    {
        auto node = std::make_shared<PredicateNode>();
        node->kind = PredicateNode::Kind::isNull;
        node->field = index;
        node->constant = wantNull;
        return Predicate<M>(std::move(node));
    }
};

template <class M, OrderedValue V, class U> requires std::convertible_to<U, V>
Predicate<M> operator==(const Field<M, V>& f, const U& v) { return f.compare(PredicateNode::Op::equal, V(v)); }
template <class M, OrderedValue V, class U> requires std::convertible_to<U, V>
Predicate<M> operator!=(const Field<M, V>& f, const U& v) { return f.compare(PredicateNode::Op::notEqual, V(v)); }
template <class M, OrderedValue V, class U> requires std::convertible_to<U, V>
Predicate<M> operator<(const Field<M, V>& f, const U& v) { return f.compare(PredicateNode::Op::less, V(v)); }
template <class M, OrderedValue V, class U> requires std::convertible_to<U, V>
Predicate<M> operator<=(const Field<M, V>& f, const U& v) { return f.compare(PredicateNode::Op::lessEqual, V(v)); }
template <class M, OrderedValue V, class U> requires std::convertible_to<U, V>
Predicate<M> operator>(const Field<M, V>& f, const U& v) { return f.compare(PredicateNode::Op::greater, V(v)); }
template <class M, OrderedValue V, class U> requires std::convertible_to<U, V>
Predicate<M> operator>=(const Field<M, V>& f, const U& v) { return f.compare(PredicateNode::Op::greaterEqual, V(v)); }

} // namespace platform
