#pragma once

#include <functional>

namespace chordwell {

// A two-way binding for views: get reads the current value, set writes a new one.
template <class T>
struct Binding {
    std::function<T()> get;
    std::function<void(const T&)> set;
};

} // namespace chordwell
