#pragma once

#include "Marbletab/Views/Onboarding/WelcomeWindowController.h"

// The welcome window as the application builds it: the views' dependencies plus what only the
// shell can reach (the global shortcut as bound now, help, the window coordinator).
namespace WelcomeWiring {

WelcomeWindowController::Dependencies dependencies();
// The process-wide welcome window controller, made on first use.
WelcomeWindowController& shared();

} // namespace WelcomeWiring
