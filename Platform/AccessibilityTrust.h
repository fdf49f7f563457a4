#pragma once

#include <QObject>

#include <functional>

namespace platform {

// Whether the desktop's accessibility bus is on (what "trusted" means here), asked and changed
// without waiting for the bus: the answer comes later on the main thread.
namespace AccessibilityTrust {

// Reads org.a11y.Status.IsEnabled. `done` runs once on the main thread, with false when there is
// no session bus or no answer; not at all once `context` is gone.
void query(QObject* context, std::function<void(bool trusted)> done);

// Turns the accessibility bus on for the session (org.a11y.Status.IsEnabled = true).
void requestTrust();

} // namespace AccessibilityTrust

} // namespace platform
