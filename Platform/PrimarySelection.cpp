/*
 * Offers our own clipboard write as PRIMARY; a pasteboard other than X11Pasteboard gives false.
 */
#include "Platform/PrimarySelection.h"

#include "Platform/X11Pasteboard.h"

namespace platform {

bool PrimarySelection::copyOwnClipboard()
{
    auto* x11 = dynamic_cast<X11Pasteboard*>(&Pasteboard::general());
    return x11 && x11->copyOwnWriteToPrimarySelection();
}

} // namespace platform
