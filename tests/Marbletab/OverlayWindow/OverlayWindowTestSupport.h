#pragma once

#include "Marbletab/OverlayWindow/OverlayDependencies.h"
#include "Marbletab/OverlayWindow/OverlayEnvironment.h"
#include "Marbletab/Services/PasteQueueManager.h"
#include "Platform/UserDefaults.h"

#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

namespace overlaytest {

// The main queue and the clock, run by the test: jobs wait until the clock reaches them.
class ManualQueue {
public:
    double now = 1000;

    void add(double delay, std::function<void()> job);
    // Runs every job due now (and those they add for now), in order.
    void runDue();
    // Moves the clock on and runs what falls due on the way.
    void advance(double seconds);
    std::size_t pending() const { return jobs_.size(); }
    // The delay of the newest job, as it was asked for.
    double lastDelay() const { return lastDelay_; }

private:
    struct Job {
        double due;
        std::uint64_t order;
        std::function<void()> run;
    };
    std::vector<Job> jobs_;
    std::uint64_t next_ = 0;
    double lastDelay_ = -1;
};

// One screen as in the examples: 1440 × 900 with a 25-point panel on top, so its visible frame
// is (0, 0, 1440, 875) in the bottom-left space.
ScreenSpace exampleScreen();

// Fakes for everything the overlay windows reach; the tests change the public fields.
struct Harness {
    Harness();
    ~Harness();

    QTemporaryDir dir;
    std::unique_ptr<platform::UserDefaults> settings;
    ManualQueue queue;
    ScreenSpace screens = exampleScreen();
    bool buttonDown = false;
    bool reduceTransparency = false;
    bool keepOpen = false;
    QRectF anchor{500, 700, 0, 18};
    // What the last showing handed over for a caret found after the budget.
    std::function<void(QRectF)> lateCaret;
    std::optional<QRectF> caret;
    QPointF mouse{800, 500};
    std::optional<platform::RunningApp> frontmost;
    std::optional<QRectF> targetWindowFrame;
    std::vector<std::optional<platform::RunningApp>> pasteTargets;
    std::vector<std::function<void(AutoPasteService::Outcome)>> pasteCompletions;
    std::vector<qint64> activated;
    int chromeRefreshes = 0;
    std::unique_ptr<PasteQueueManager> pasteQueue;

    OverlayEnvironment environment();
    OverlayDependencies dependencies();
};

platform::RunningApp app(qint64 pid, const QString& name, quint64 window = 0);

} // namespace overlaytest
