#include "Platform/SecureInput.h"
#include "Platform/X11Connection.h"

namespace platform {

bool SecureInput::isSecureInputEnabled()
{
    x11::Connection* c = x11::Connection::shared();
    if (!c)
        return false;
    Display* display = c->display();
    const int status = XGrabKeyboard(display, c->root(), False, GrabModeAsync, GrabModeAsync, CurrentTime);
    if (status == GrabSuccess) {
        XUngrabKeyboard(display, CurrentTime);
        XFlush(display);
        return false;
    }
    // AlreadyGrabbed is the one answer that means "someone else holds it"; GrabFrozen and
    // GrabNotViewable are transient states that say nothing about a secure input mode.
    return status == AlreadyGrabbed;
}

} // namespace platform
