#pragma once

#include <QKeyEvent>
#include <QWindow>

#include <functional>
#include <memory>

namespace chordwell {
class KeyEventFilter;
}

// A monitor of the application's key presses (any window, repeats included), held in one
// optional slot: installing into a filled slot does nothing and removing empties it.
class LocalKeyMonitor {
public:
    // Returns true to consume the event. `window` is the window the key went to.
    using Handler = std::function<bool(QWindow* window, const QKeyEvent& event)>;

    static void install(std::unique_ptr<LocalKeyMonitor>& slot, Handler handler);
    static void remove(std::unique_ptr<LocalKeyMonitor>& slot);

    explicit LocalKeyMonitor(Handler handler);
    ~LocalKeyMonitor();

private:
    std::unique_ptr<chordwell::KeyEventFilter> filter_;
};
