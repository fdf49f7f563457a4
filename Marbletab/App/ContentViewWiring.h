#pragma once

#include "Marbletab/Views/Overlay/ContentView.h"

class AppDelegate;

// The overlay's root view as the application builds it: the view's own live services plus the
// shell's entries (the delegate's shortcut engine and store, help, the welcome window, the update
// check, restart and quit, the library's windows and sheets), which the view cannot reach from
// its layer.
namespace ContentViewWiring {

ContentView::Dependencies dependencies(AppDelegate& delegate);
// The root view in `window` with those entries, offering the application's help command.
ContentView* makeRootView(OverlayWindowPort& window, ContentView::Dependencies dependencies);

} // namespace ContentViewWiring
