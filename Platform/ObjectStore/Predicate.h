#pragma once

#include "Platform/ObjectStore/FieldValue.h"

#include <memory>
#include <vector>

namespace platform {

// One node of a predicate tree. Values are kept as data and bound as SQL parameters when the
// predicate is compiled; they are never written into SQL text.
struct PredicateNode {
    enum class Kind { constant, compare, isNull, oneOf, allOf, anyOf, negation };
    enum class Op { equal, notEqual, less, lessEqual, greater, greaterEqual };

    Kind kind = Kind::constant;
    bool constant = true;       // Kind::constant
    int field = -1;             // compare, isNull, oneOf
    Op op = Op::equal;          // compare
    std::vector<FieldValue> values;                              // compare (one), oneOf (any)
    std::vector<std::shared_ptr<const PredicateNode>> children;  // allOf, anyOf, negation (one)
};

// A predicate over the fields of model type M, built from the field handles of M:
//     Item::Fields::isPinned == true && Item::Fields::timestamp < cutoff
//     Item::Fields::lastUsedAt.isNull() || !(Item::Fields::useCount >= 3)
//     Item::Fields::id.isIn(ids)
// Comparisons treat an absent value as a value of its own: `field == x` is false and `field != x`
// is true when the field is absent; ordering comparisons (<, <=, >, >=) are false for an absent
// field. The same predicate selects the same rows in SQL and in memory.
template <class M>
class Predicate {
public:
    explicit Predicate(std::shared_ptr<const PredicateNode> node) : node_(std::move(node)) {}

    static Predicate always(bool value = true)
    {
        auto node = std::make_shared<PredicateNode>();
        node->kind = PredicateNode::Kind::constant;
        node->constant = value;
        return Predicate(std::move(node));
    }

    const std::shared_ptr<const PredicateNode>& node() const { return node_; }

    friend Predicate operator&&(const Predicate& a, const Predicate& b) { return combine(PredicateNode::Kind::allOf, a, b); }
    friend Predicate operator||(const Predicate& a, const Predicate& b) { return combine(PredicateNode::Kind::anyOf, a, b); }
    friend Predicate operator!(const Predicate& a)
    {
        auto node = std::make_shared<PredicateNode>();
        node->kind = PredicateNode::Kind::negation;
        node->children = {a.node_};
        return Predicate(std::move(node));
    }

private:
    static Predicate combine(PredicateNode::Kind kind, const Predicate& a, const Predicate& b)
    {
        auto node = std::make_shared<PredicateNode>();
        node->kind = kind;
        node->children = {a.node_, b.node_};
        return Predicate(std::move(node));
    }

    std::shared_ptr<const PredicateNode> node_;
};

} // namespace platform
