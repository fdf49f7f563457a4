#pragma once

// The application as tovan assembles it, for tests that use the overlay as a user does: the
// delegate with its live makeOverlay (the overlay window, its panel and the root view wired by
// ContentViewWiring) over the live services and the store in the test's private home. The
// capture and the store's upkeep are left out. One launch per process, as in the app.
#include "Marbletab/App/AppDelegate.h"
#include "Marbletab/Models/ClipboardItem.h"
#include "Marbletab/Views/Overlay/ContentView.h"

#include <QStringList>

#include <functional>

class ContentView;
class OverlayPanel;
class OverlayWindowController;

namespace assembled {

struct Seed {
    Seed(QString content, ContentType type = ContentType::text, QStringList tags = {})
        : content(std::move(content)), type(type), tags(std::move(tags))
    {
    }
    QString content;
    ContentType type;
    QStringList tags;
};

// Launches once, after writing `history` (oldest first) into the store it opens; later calls
// return the same delegate. `adjust` may replace entries of the overlay's shell wiring (a test
// watches restart and quit rather than letting them end its process).
AppDelegate& launch(const std::vector<Seed>& history,
                    std::function<void(ContentView::Dependencies&)> adjust = {});
OverlayWindowController& overlay();
OverlayPanel& panel();
ContentView& content();

} // namespace assembled
