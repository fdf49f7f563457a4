#pragma once

namespace platform {

// Whether another client holds the keyboard grab, as screen lockers, password prompts and
// secure-keyboard modes do: synthetic keys would go to them, not to the target.
class SecureInput {
public:
    SecureInput() = delete;
    // Probes with XGrabKeyboard on the root window; a successful probe is released at once.
    // False without an X display.
    static bool isSecureInputEnabled();
};

} // namespace platform
