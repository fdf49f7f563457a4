#pragma once

// Waiting in tests for something that is expected to happen. A wait ends as soon as its
// condition holds, so the generous ceiling costs a quick machine nothing and keeps a slow or
// loaded one (two cores, other builds running) from failing a sound test.
#include <functional>

namespace testsupport {

// The ceiling of a wait for something that should happen: a failure, not a figure.
inline constexpr int kPatienceMs = 30'000;

// Processes Qt events until `condition` holds or `timeoutMs` passes; true when it holds.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = kPatienceMs);

// Processes Qt events for `ms`: for checks that something does NOT happen, which a slow machine
// can only make weaker, never fail. However loaded the machine, it makes a few passes over the
// queue first, so chains of posted events (a layout request that resizes a label that asks for
// another layout) have settled when it returns.
void letTimePass(int ms);

} // namespace testsupport
