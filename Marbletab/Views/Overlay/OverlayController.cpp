/*
 * A pure virtual's body: it runs only when called by qualified name.
 */
#include "Marbletab/Views/Overlay/OverlayController.h"

#include "Platform/Logging.h"

TOVAN_LOGGING_CATEGORY(lcOverlayShell, "AppDelegate")

void OverlayController::toggleOverlay()
{
    qCInfo(lcOverlayShell) << "toggleOverlay: overlayPanel is nil";
}
