/*
 * Stands in for the clock, desktop and paste service around the overlay, so tests run without real
 * waiting. Delayed work from the paste queue, the environment and the dependencies all lands in
 * one manual queue, whose clock also answers uptime. The lambdas capture the harness and read its
 * fields at call time, so a test can change a field after building a controller, and the harness
 * must outlive whatever holds them.
 */
#include "OverlayWindowTestSupport.h"

#include "Marbletab/OverlayWindow/OverlayWindowController.h"
#include "Marbletab/Themes/ThemeManager.h"
#include "Marbletab/Views/Overlay/OverlayPlaceholderView.h"

#include <algorithm>

namespace overlaytest {

void ManualQueue::add(double delay, std::function<void()> job)
{
    lastDelay_ = delay;
    // The running number breaks ties, so jobs due at the same moment run in the order they were
    // added.
    jobs_.push_back({now + delay, next_++, std::move(job)});
}

void ManualQueue::runDue()
{
    for (;;) {
        auto due = std::min_element(jobs_.begin(), jobs_.end(), [](const Job& a, const Job& b) {
            return a.due != b.due ? a.due < b.due : a.order < b.order;
        });
        // The tolerance absorbs rounding: advancing by 0.24 and then 0.01 from 1000 must still
        // reach a job due at 1000.25.
        if (due == jobs_.end() || due->due > now + 1e-9)
            return;
        // Taken out before it runs, because a job may add others and so invalidate the iterator.
        std::function<void()> run = std::move(due->run);
        jobs_.erase(due);
        run();
    }
}

void ManualQueue::advance(double seconds)
{
    const double end = now + seconds;
    for (;;) {
        auto next = std::min_element(jobs_.begin(), jobs_.end(), [](const Job& a, const Job& b) { return a.due < b.due; });
        if (next == jobs_.end() || next->due > end + 1e-9)
            break;
        // The clock stops at each due time, so a job's follow-up counts from there: in advance(1)
        // from 1000, a job at 1000.25 that adds one 0.5 later gets it run at 1000.75. The max
        // keeps an overdue job from turning the clock back.
        now = std::max(now, next->due);
        runDue();
    }
    now = end;
    runDue();
}

ScreenSpace exampleScreen()
{
    return ScreenSpace({{QRect(0, 0, 1440, 900), QRect(0, 25, 1440, 875)}}, 0, 0);
}

platform::RunningApp app(qint64 pid, const QString& name, quint64 window)
{
    platform::RunningApp a;
    a.pid = pid;
    a.window = window;
    a.appId = name;
    a.name = name;
    return a;
}

Harness::Harness()
    : settings(std::make_unique<platform::UserDefaults>(dir.filePath(QStringLiteral("defaults.json"))))
{
    PasteQueueManager::Dependencies d;
    d.item = [](const QUuid&) { return std::shared_ptr<ClipboardItem>(); };
    d.recordUse = [](const QList<std::shared_ptr<ClipboardItem>>&) {};
    d.write = [](const std::shared_ptr<ClipboardItem>&, std::function<void(ClipboardManager::WriteResult)> done) {
        done(ClipboardManager::WriteResult::written);
    };
    d.writeOutgoingText = [](const QString&) {};
    d.schedule = [this](double delay, std::function<void()> block) { queue.add(delay, std::move(block)); };
    d.showPanel = [] {};
    d.hidePanel = [] {};
    pasteQueue = std::make_unique<PasteQueueManager>(d, *settings);
}

Harness::~Harness() = default;

OverlayEnvironment Harness::environment()
{
    OverlayEnvironment e;
    e.settings = settings.get();
    e.themes = &ThemeManager::shared();
    e.pasteQueue = pasteQueue.get();
    e.screens = [this] { return screens; };
    e.mouseLocation = [this] { return mouse; };
    e.primaryButtonDown = [this] { return buttonDown; };
    e.uptime = [this] { return queue.now; };
    e.schedule = [this](double delay, std::shared_ptr<WorkItem> item) {
        queue.add(delay, [item] { item->perform(); });
    };
    e.reduceTransparency = [this] { return reduceTransparency; };
    e.caretRect = [this] { return caret; };
    e.windowFrame = [this](quint64) { return targetWindowFrame; };
    e.appIcon = [](const platform::RunningApp&) { return QIcon(); };
    e.activate = [this](const platform::RunningApp& a) { activated.push_back(a.pid); };
    e.makeRootView = [](OverlayWindowPort& window) { return new OverlayPlaceholderView(window); };
    return e;
}

OverlayDependencies Harness::dependencies()
{
    OverlayDependencies d;
    d.frontmost = [this] { return frontmost; };
    // Process 1 plays this program, so app(1, ...) as frontmost gives no paste target.
    d.isSelf = [](const platform::RunningApp& a) { return a.pid == 1; };
    d.anchorRect = [this](std::function<void(QRectF)> lateCaret) {
        // Each showing replaces the stored callback; a test that needs an earlier one must copy it
        // first.
        this->lateCaret = std::move(lateCaret);
        return anchor;
    };
    d.refreshChrome = [this](OverlayWindowController& controller) {
        ++chromeRefreshes;
        controller.refreshChrome();
    };
    d.keepOpen = [this] { return keepOpen; };
    d.enqueue = [this](std::function<void()> job) { queue.add(0, std::move(job)); };
    d.scheduleReopen = [this](double delay, std::function<void()> job) { queue.add(delay, std::move(job)); };
    d.paste = [this](std::optional<platform::RunningApp> target, std::function<bool()>,
                     std::function<void(AutoPasteService::Outcome)> completion) {
        // Nothing is pasted or answered here: the test calls the completion at the same index as
        // the target when it wants the outcome to arrive.
        pasteTargets.push_back(target);
        pasteCompletions.push_back(std::move(completion));
    };
    return d;
}

} // namespace overlaytest
