/*
 * Sends key chords to the X server as fake key events. Both public methods only choose keysyms and
 * hand them to postChord(), which checks the connection and XTest, turns each keysym into a
 * keycode, lifts held modifiers and then sends the chord. A failure up to the keycode step returns
 * before a single event is sent.
 */
#include "Platform/KeyEventPoster.h"
#include "Platform/X11Connection.h"

#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <initializer_list>

namespace platform {
namespace {

bool hasXTest(Display* display)
{
    int event = 0, error = 0, major = 0, minor = 0;
    return XTestQueryExtension(display, &event, &error, &major, &minor);
}

void releaseHeldModifiers(Display* display)
{
    char keys[32] = {};
    XQueryKeymap(display, keys);
    XModifierKeymap* map = XGetModifierMapping(display);
    if (!map)
        return;
    for (int i = 0; i < 8 * map->max_keypermod; ++i) {
        // The map is 8 rows of max_keypermod slots, and unused slots hold 0. The key state has one
        // bit per keycode: code 37 is byte 4, bit 5.
        const KeyCode code = map->modifiermap[i];
        if (code != 0 && (keys[code / 8] & (1 << (code % 8))))
            XTestFakeKeyEvent(display, code, False, CurrentTime);
    }
    XFreeModifiermap(map);
}

// Posts presses in order and releases in reverse; every keycode is known before anything is sent.
bool postChord(std::initializer_list<KeySym> keysyms)
{
    x11::Connection* c = x11::Connection::shared();
    if (!c || !hasXTest(c->display()))
        return false;
    Display* display = c->display();
    std::vector<KeyCode> codes;
    for (KeySym sym : keysyms) {
        const KeyCode code = XKeysymToKeycode(display, sym);
        if (code == 0)
            return false;
        codes.push_back(code);
    }
    // Set before the first fake event, so errors from the releases and from the chord both count
    // in the result.
    x11::Connection::ErrorTrap trap(*c);
    releaseHeldModifiers(display);
    for (KeyCode code : codes)
        XTestFakeKeyEvent(display, code, True, CurrentTime);
    for (auto it = codes.rbegin(); it != codes.rend(); ++it)
        XTestFakeKeyEvent(display, *it, False, CurrentTime);
    return !trap.failed(); // syncs, so the keys are on their way when we return
}

} // namespace

bool KeyEventPoster::postPaste(PasteChord::Keys keys)
{
    switch (keys) {
    case PasteChord::Keys::controlShiftV:
        // Goes out as Control, Shift, v down, then v, Shift, Control up.
        return postChord({XK_Control_L, XK_Shift_L, XK_v});
    case PasteChord::Keys::shiftInsert:
        return postChord({XK_Shift_L, XK_Insert});
    case PasteChord::Keys::controlV:
        break;
    }
    return postChord({XK_Control_L, XK_v});
}

bool KeyEventPoster::postReturn()
{
    return postChord({XK_Return});
}

} // namespace platform
