#pragma once

namespace platform {

// The PRIMARY selection, which xterm and its kin paste on Shift+Insert.
class PrimarySelection {
public:
    PrimarySelection() = delete;

    // Offers what we last put on the clipboard as PRIMARY too. False when the clipboard holds
    // another application's copy or the system has no PRIMARY selection.
    static bool copyOwnClipboard();
};

} // namespace platform
