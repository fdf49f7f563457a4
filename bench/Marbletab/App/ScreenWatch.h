#pragma once

// What a user sees and does, from outside the app: keys pressed through XTest on a connection of
// our own, and the X server's damage reports of the root window (everything drawn on the screen,
// with no compositor), each stamped when it arrives.

#include <QRect>
#include <QSize>
#include <QString>

#include <optional>
#include <vector>

using Display = struct _XDisplay;

namespace runningapp {

class ScreenWatch {
public:
    struct Damage {
        double atMs = 0; // monotonicMs() when it arrived
        QRect rect;
    };

    ScreenWatch();
    ~ScreenWatch();
    ScreenWatch(const ScreenWatch&) = delete;
    ScreenWatch& operator=(const ScreenWatch&) = delete;

    bool ok() const { return damage_ != 0; }

    // Presses and releases a key (an X keysym) with modifier keysyms held; returns the moment the
    // key went down, on monotonicMs()'s clock. Reports that came before are dropped.
    double tap(unsigned long keysym, const std::vector<unsigned long>& modifiers = {});
    // Types printable ASCII as the keyboard's map has it, Shift held where a character needs it;
    // false for a character the map has no key for.
    bool type(const QString& text);
    // Moves the pointer; presses and releases a button there.
    void click(QPoint at, int button = 1);
    void drag(QPoint from, QPoint to, int steps, int stepMs);

    // Damage that arrives until none of at least `minArea` pixels has come for `quietMs`, or
    // `timeoutMs` has passed since the call.
    std::vector<Damage> collect(int minArea, int quietMs, int timeoutMs);
    // The first damage at least `minSize` wide and tall, or nothing within `timeoutMs`.
    std::optional<Damage> first(QSize minSize, int timeoutMs);

private:
    void drop();
    bool next(Damage& damage, double deadlineMs);

    Display* display_ = nullptr;
    unsigned long damage_ = 0;
    int damageEvent_ = 0;
};

} // namespace runningapp
