#pragma once

class DemoModeController;

// The application's one demo mode, working on the shared capture manager's list. The two are
// wired together here, so that demo mode itself knows nothing of the capture manager.
DemoModeController& sharedDemoMode();
