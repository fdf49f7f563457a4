/*
 * Plays keyboard and mouse input into the X server and records what is redrawn on the screen as a
 * result. Input and damage reports share one connection, whose event queue holds reports until
 * next() reads them or drop() discards them. A usual measurement is tap(), which empties the queue
 * and returns a start time, followed by first() or collect(), whose stamps are on the same clock.
 * Check ok() before anything else, as the other methods use the display without testing it. The
 * waits here block without running Qt's event loop, so a RunningApp on the same thread receives no
 * log meanwhile.
 */
#include "ScreenWatch.h"

#include "RunningApp.h"

#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>

#include <algorithm>

#include <poll.h>
#include <unistd.h>

namespace runningapp {

// Each early return leaves damage_ at 0, which is what ok() tests. The version numbers and error
// bases are needed by the calls but not used later; the damage event base is kept for next().
ScreenWatch::ScreenWatch()
{
    display_ = XOpenDisplay(nullptr);
    if (!display_)
        return;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    if (!XDamageQueryExtension(display_, &damageEvent_, &errorBase) || !XDamageQueryVersion(display_, &major, &minor) ||
        !XTestQueryExtension(display_, &errorBase, &errorBase, &major, &minor))
        return;
    // Without a compositor every window draws into the screen: the root's damage is all of it.
    damage_ = XDamageCreate(display_, DefaultRootWindow(display_), XDamageReportRawRectangles);
    // Waits until the server has handled the request, so that drawing after the constructor is
    // reported.
    XSync(display_, False);
}

ScreenWatch::~ScreenWatch()
{
    if (!display_)
        return;
    if (damage_)
        XDamageDestroy(display_, damage_);
    XCloseDisplay(display_);
}

void ScreenWatch::drop()
{
    // The round trip brings in reports the server has already sent; False keeps them in the queue,
    // and the loop then removes them.
    XSync(display_, False);
    while (XPending(display_)) {
        XEvent event;
        XNextEvent(display_, &event);
    }
}

double ScreenWatch::tap(unsigned long keysym, const std::vector<unsigned long>& modifiers)
{
    drop();
    for (const unsigned long modifier : modifiers)
        XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, modifier), True, CurrentTime);
    // The modifiers are handled by the server before the clock is read, so their cost stays out of
    // the measured time. The key's code is looked up before that moment too.
    XSync(display_, False);
    const KeyCode code = XKeysymToKeycode(display_, keysym);
    const double down = monotonicMs();
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    // Released in reverse, as fingers would: Control, Shift down, then Shift, Control up.
    for (auto modifier = modifiers.rbegin(); modifier != modifiers.rend(); ++modifier)
        XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, *modifier), False, CurrentTime);
    // Sends the events without waiting for an answer, so the caller can start watching at once.
    XFlush(display_);
    return down;
}

// Stops at the first character it can't type; those before it have already been sent. Reports
// caused by typing stay queued.
bool ScreenWatch::type(const QString& text)
{
    const KeyCode shift = XKeysymToKeycode(display_, XK_Shift_L);
    for (const QChar character : text) {
        // Printable ASCII characters are their own keysyms.
        const unsigned long keysym = character.unicode();
        if (keysym < 0x20 || keysym > 0x7e)
            return false;
        const KeyCode code = XKeysymToKeycode(display_, keysym);
        if (code == 0)
            return false;
        // Compares with the key's unshifted symbol: 'a' and 'A' share a key whose plain symbol is
        // 'a', so only 'A' needs Shift.
        const bool shifted = XkbKeycodeToKeysym(display_, code, 0, 0) != keysym;
        if (shifted)
            XTestFakeKeyEvent(display_, shift, True, CurrentTime);
        XTestFakeKeyEvent(display_, code, True, CurrentTime);
        XTestFakeKeyEvent(display_, code, False, CurrentTime);
        if (shifted)
            XTestFakeKeyEvent(display_, shift, False, CurrentTime);
        XSync(display_, False);
    }
    return true;
}

void ScreenWatch::click(QPoint at, int button)
{
    // Screen −1 means the one the pointer is on.
    XTestFakeMotionEvent(display_, -1, at.x(), at.y(), CurrentTime);
    XTestFakeButtonEvent(display_, unsigned(button), True, CurrentTime);
    XTestFakeButtonEvent(display_, unsigned(button), False, CurrentTime);
    XSync(display_, False);
}

void ScreenWatch::drag(QPoint from, QPoint to, int steps, int stepMs)
{
    XTestFakeMotionEvent(display_, -1, from.x(), from.y(), CurrentTime);
    XTestFakeButtonEvent(display_, 1, True, CurrentTime);
    XSync(display_, False);
    for (int step = 1; step <= steps; ++step) {
        // Multiplying before dividing keeps the path even and makes the last step land on `to`:
        // from (0,0) to (100,40) in 4 steps, the first is (25,10).
        const QPoint at = from + (to - from) * step / steps;
        XTestFakeMotionEvent(display_, -1, at.x(), at.y(), CurrentTime);
        XSync(display_, False);
        usleep(useconds_t(stepMs) * 1000);
        // Throws away the reports of the movement so they don't pile up; those that come after the
        // last step remain for the next reader.
        drop();
    }
    XTestFakeButtonEvent(display_, 1, False, CurrentTime);
    XSync(display_, False);
}

bool ScreenWatch::next(Damage& damage, double deadlineMs)
{
    for (;;) {
        // Xlib may have read events into its own queue already, where poll() on the socket can't
        // see them, so the queue is emptied before sleeping. A queued report is returned even when
        // the deadline has passed.
        while (XPending(display_)) {
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type != damageEvent_ + XDamageNotify)
                continue;
            const auto& notify = reinterpret_cast<const XDamageNotifyEvent&>(event);
            damage.atMs = monotonicMs();
            damage.rect = QRect(notify.area.x, notify.area.y, notify.area.width, notify.area.height);
            return true;
        }
        const double left = deadlineMs - monotonicMs();
        if (left <= 0)
            return false;
        pollfd connection{ConnectionNumber(display_), POLLIN, 0};
        // Less than 1 ms left would be cut to 0 and make the loop spin, so it sleeps for at least
        // 1 ms.
        poll(&connection, 1, std::max(1, int(left)));
    }
}

std::vector<ScreenWatch::Damage> ScreenWatch::collect(int minArea, int quietMs, int timeoutMs)
{
    std::vector<Damage> arrived;
    const double deadline = monotonicMs() + timeoutMs;
    // Until a large report comes, the full timeout applies. With quietMs 100, large reports at 40
    // and 130 ms move the end to 140 and then 230 ms; smaller ones are recorded but don't extend
    // it.
    double quietUntil = deadline;
    Damage damage;
    while (next(damage, std::min(deadline, quietUntil))) {
        arrived.push_back(damage);
        if (damage.rect.width() * damage.rect.height() >= minArea)
            quietUntil = damage.atMs + quietMs;
    }
    return arrived;
}

std::optional<ScreenWatch::Damage> ScreenWatch::first(QSize minSize, int timeoutMs)
{
    const double deadline = monotonicMs() + timeoutMs;
    Damage damage;
    while (next(damage, deadline))
        if (damage.rect.width() >= minSize.width() && damage.rect.height() >= minSize.height())
            return damage;
    return std::nullopt;
}

} // namespace runningapp
