/*
 * Drives the auto-paste service and the overlay's paste session against a fake desktop, so no real
 * window is raised and no key is sent. FakeDesktop turns its fields into the service's
 * dependencies and logs most of the calls that come back. A synchronous paste returns its outcome
 * at once, while a reactivating one raises the target, queues a block on the manual scheduler and
 * reports through Completion once the test runs that block. Tests change the desktop between those
 * two steps to play a user who switches windows or closes the overlay.
 */
#include "Marbletab/Services/AutoPasteService.h"
#include "Marbletab/Services/OverlayPasteSession.h"
#include "PasteTestSupport.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <map>

using Refusal = AutoPasteService::Refusal;
using Outcome = AutoPasteService::Outcome;
using Target = AutoPasteService::Target;
using testsupport::LogCapture;
using pastetest::ManualScheduler;

namespace {

// Differs from the pids of the targets below, so a test that means this program has to say so.
constexpr qint32 kOwnPid = 100;
// The fields are process id, application identifier, whether the process has ended, and an
// optional window, left out here.
const Target kEditor{200, QStringLiteral("Editor"), false};

// A desktop whose every answer the test sets, recording what the service asked for.
struct FakeDesktop {
    // Read through `this` at the time of each call, so a change made after deps() still reaches a
    // paste that is waiting.
    bool trusted = true;
    bool secureInput = false;
    bool screenSaver = false;
    std::optional<Target> front = kEditor;
    // Look-ups by process go here and not to `front`. A target put in front without an entry here
    // counts as not running when it is looked up.
    std::map<qint32, Target> running{{kEditor.pid, kEditor}};
    // Answers for both the paste keys and Return.
    bool postWorks = true;
    ManualScheduler scheduler;
    // Names of the calls in the order they came. The screensaver question and the scheduling leave
    // no entry.
    QStringList calls;

    // The hooks keep a pointer to this object, so the desktop must stay in place and outlive any
    // block that is still queued.
    AutoPasteService::Dependencies deps()
    {
        AutoPasteService::Dependencies d;
        d.isTrusted = [this] { calls << "trust"; return trusted; };
        d.isSecureInputEnabled = [this] { calls << "secure"; return secureInput; };
        d.frontmost = [this] { calls << "front"; return front; };
        d.application = [this](qint32 pid) -> std::optional<Target> {
            calls << "lookup";
            auto it = running.find(pid);
            return it == running.end() ? std::nullopt : std::optional<Target>(it->second);
        };
        // The window asked for comes to the front; without one, the application's newest.
        d.activate = [this](const Target& target) {
            calls << QStringLiteral("activate %1").arg(target.pid);
            // Activating a process that is not running leaves the front window as it was. With 200
            // running as window 12, a target of 200 with window 11 ends with window 11 in front.
            if (running.count(target.pid)) {
                front = running[target.pid];
                if (target.window)
                    front->window = target.window;
            }
        };
        // Delayed work waits in the scheduler until the test runs it, so no test sleeps through
        // the activation delay.
        d.schedule = scheduler.hook();
        d.post = [this] { calls << "post"; return postWorks; };
        d.postReturn = [this] { calls << "return"; return postWorks; };
        // Process id and identifier are both given because either one alone can mark a target as
        // this program, as SelfAndBundleRules shows for the identifier.
        d.ownPID = kOwnPid;
        d.ownBundleIdentifier = QStringLiteral("tovan");
        d.isScreenSaverActive = [this] { return screenSaver; };
        return d;
    }
};

// Keeps a list and not just the latest outcome, so a completion called twice shows up as a size of
// 2. The hook points back to this object, which must outlive the paste.
struct Completion {
    std::vector<Outcome> outcomes;
    std::function<void(Outcome)> hook()
    {
        return [this](Outcome o) { outcomes.push_back(o); };
    }
};

} // namespace

// The names are spelled out here because they are also written to the log, as in "refused after
// activation: targetChanged".
TEST(AutoPasteService, RefusalRawValuesRoundTripExactly)
{
    const QStringList names{"axNotTrusted", "secureInputEnabled", "wouldPasteIntoSelf", "frontmostIsSensitiveSystemApp",
                            "noFrontmostApp", "targetChanged", "eventCreationFailed", "staleSource",
                            "sourceVolumeOffline"};
    for (const QString& name : names) {
        const auto refusal = AutoPasteService::refusalFromRawValue(name);
        ASSERT_TRUE(refusal) << name.toStdString();
        EXPECT_EQ(AutoPasteService::toString(*refusal), name);
    }
    // Matching is case-sensitive, the empty string is no refusal, and "posted" names an outcome
    // and not a refusal.
    for (const char* bad : {"AxNotTrusted", "targetchanged", "", "posted"})
        EXPECT_FALSE(AutoPasteService::refusalFromRawValue(QString::fromLatin1(bad))) << bad;
}

// The synchronous paste and Return both run every check in order; the first refusal wins.
TEST(AutoPasteService, EachCheckRefusesWithItsReason)
{
    struct Case {
        const char* name;
        std::function<void(FakeDesktop&)> arrange;
        // Empty means that the paste goes through.
        std::optional<Refusal> expected;
    };
    // The untrusted case also turns on secure input, so its result shows that trust is checked
    // first. In "target quit" the editor is still in front and only the look-up fails, yet the
    // refusal is the same as with nothing in front.
    const std::vector<Case> cases{
        {"all clear", [](FakeDesktop&) {}, std::nullopt},
        {"untrusted", [](FakeDesktop& d) { d.trusted = false; d.secureInput = true; }, Refusal::axNotTrusted},
        {"keyboard grabbed", [](FakeDesktop& d) { d.secureInput = true; }, Refusal::secureInputEnabled},
        {"target quit", [](FakeDesktop& d) { d.running.clear(); }, Refusal::noFrontmostApp},
        {"no frontmost", [](FakeDesktop& d) { d.front.reset(); }, Refusal::noFrontmostApp},
        {"we are frontmost", [](FakeDesktop& d) { d.front = Target{kOwnPid, QStringLiteral("tovan"), false}; },
         Refusal::wouldPasteIntoSelf},
        {"another app in front", [](FakeDesktop& d) { d.front = Target{300, QStringLiteral("Other"), false}; },
         Refusal::targetChanged},
        {"screen locker in front",
         [](FakeDesktop& d) {
             // Taken from the service's own set, so the test holds for whichever identifier comes
             // first. The set must not be empty.
             const QString locker = *AutoPasteService::sensitiveBundleIDs().begin();
             d.front = Target{300, locker, false};
         },
         Refusal::frontmostIsSensitiveSystemApp},
        {"screensaver active", [](FakeDesktop& d) { d.screenSaver = true; }, Refusal::frontmostIsSensitiveSystemApp},
        {"key event fails", [](FakeDesktop& d) { d.postWorks = false; }, Refusal::eventCreationFailed},
    };
    for (const Case& c : cases) {
        // A new desktop for each case, so neither settings nor logged calls carry over.
        FakeDesktop desktop;
        c.arrange(desktop);
        const Outcome pasted = AutoPasteService::paste(std::optional<Target>(kEditor), desktop.deps());
        EXPECT_EQ(pasted, c.expected ? Outcome::refused(*c.expected) : Outcome::posted()) << c.name;
        // A failed key event is only found out by trying to post, so "post" is logged there as
        // well as on success. With any other refusal no key may have been sent.
        EXPECT_EQ(desktop.calls.contains("post"), !c.expected || *c.expected == Refusal::eventCreationFailed) << c.name;
        // Return gives back just the refusal, empty on success, so it compares directly with the
        // expected value.
        EXPECT_EQ(AutoPasteService::pressReturn(kEditor, desktop.deps()), c.expected) << c.name;
        // Neither call waits for an activation, so nothing may be left in the queue.
        EXPECT_TRUE(desktop.scheduler.queued.empty());
    }
}

TEST(AutoPasteService, SelfAndBundleRules)
{
    FakeDesktop desktop;
    // Same window class as ours, another process: still this program.
    const Target twin{201, QStringLiteral("tovan"), false};
    // Without this entry the look-up would fail first and give noFrontmostApp, hiding the rule
    // under test. Pid 201 is not ours, so only the identifier can cause the refusal.
    desktop.running[twin.pid] = twin;
    desktop.front = twin;
    EXPECT_EQ(AutoPasteService::paste(std::optional<Target>(twin), desktop.deps()),
              Outcome::refused(Refusal::wouldPasteIntoSelf));
    // A window without a class is never refused for class reasons.
    const Target bare{202, std::nullopt, false};
    // Stays in place for the last check below, where process 202 is still found and in front, so
    // only the ended flag in the snapshot can refuse the paste.
    desktop.running[bare.pid] = bare;
    desktop.front = bare;
    EXPECT_EQ(AutoPasteService::paste(std::optional<Target>(bare), desktop.deps()), Outcome::posted());
    // Nothing asked for at all.
    EXPECT_EQ(AutoPasteService::paste(std::optional<Target>(), desktop.deps()), Outcome::refused(Refusal::noFrontmostApp));
    // A snapshot taken after the process ended.
    EXPECT_EQ(AutoPasteService::paste(std::optional<Target>(Target{202, std::nullopt, true}), desktop.deps()),
              Outcome::refused(Refusal::noFrontmostApp));
}

// This variant takes no target. It reads what is in front, applies the refusal rules to that, and
// reports which target got the keys.
TEST(AutoPasteService, TargetedPastePastesIntoWhateverIsFrontmost)
{
    FakeDesktop desktop;
    const Target other{300, QStringLiteral("Other"), false};
    desktop.front = other;
    auto outcome = AutoPasteService::pasteTargeted(desktop.deps());
    ASSERT_TRUE(outcome.postedTarget());
    EXPECT_EQ(*outcome.postedTarget(), other);
    // The log is joined first because an entry reads "activate 200", and a search of the list
    // itself would only match whole entries.
    EXPECT_FALSE(desktop.calls.join(' ').contains("activate"));

    desktop.front = Target{301, *AutoPasteService::sensitiveBundleIDs().begin(), false};
    outcome = AutoPasteService::pasteTargeted(desktop.deps());
    ASSERT_TRUE(outcome.refusal());
    EXPECT_EQ(*outcome.refusal(), Refusal::frontmostIsSensitiveSystemApp);
    desktop.front.reset();
    EXPECT_EQ(AutoPasteService::pasteTargeted(desktop.deps()), AutoPasteService::TargetedPasteOutcome::refused(Refusal::noFrontmostApp));
}

TEST(AutoPasteService, ReactivatingPasteActivatesWaitsAndPostsOnce)
{
    FakeDesktop desktop;
    // Activation has to replace this with the editor, or the check after the wait would refuse the
    // paste.
    desktop.front = Target{kOwnPid, QStringLiteral("tovan"), false}; // the overlay was in front
    Completion done;
    LogCapture log("com.marbletab.app.AutoPaste");
    AutoPasteService::paste(kEditor, [] { return true; }, done.hook(), desktop.deps());
    // The call returns with the paste still pending: the target has been raised, but the outcome
    // waits for the queued block.
    EXPECT_TRUE(done.outcomes.empty());
    EXPECT_TRUE(desktop.calls.contains(QStringLiteral("activate 200")));
    ASSERT_EQ(desktop.scheduler.queued.size(), 1u);
    EXPECT_DOUBLE_EQ(desktop.scheduler.nextDelay(), 0.12);
    // A copy is taken and the queue is left alone, so the same block can be run twice.
    auto block = desktop.scheduler.queued.front().second;
    block();
    block(); // a second run of the same block does nothing
    ASSERT_EQ(done.outcomes.size(), 1u);
    EXPECT_EQ(done.outcomes[0], Outcome::posted());
    // Counts whole entries, so one match means the keys were sent once although the block ran
    // twice.
    EXPECT_EQ(desktop.calls.count("post"), 1);
    EXPECT_EQ(log.lines, QStringList{"posted the paste keys after activation"});
}

TEST(AutoPasteService, ReactivatingPasteRefusalsAndStaleness)
{
    // Stale at entry: cancelled before any accessibility question.
    {
        FakeDesktop desktop;
        Completion done;
        AutoPasteService::paste(kEditor, [] { return false; }, done.hook(), desktop.deps());
        ASSERT_EQ(done.outcomes.size(), 1u);
        EXPECT_EQ(done.outcomes[0], Outcome::cancelled());
        // An empty log shows that a stale request ends before the desktop is asked for anything,
        // trust included.
        EXPECT_TRUE(desktop.calls.isEmpty());
    }
    // The target quit before activation: refused at once, nothing logged.
    {
        FakeDesktop desktop;
        desktop.running.clear();
        Completion done;
        LogCapture log("com.marbletab.app.AutoPaste");
        AutoPasteService::paste(kEditor, [] { return true; }, done.hook(), desktop.deps());
        ASSERT_EQ(done.outcomes.size(), 1u);
        EXPECT_EQ(done.outcomes[0], Outcome::refused(Refusal::noFrontmostApp));
        // With no process to raise there is nothing to wait for, so the completion runs before
        // paste() returns.
        EXPECT_TRUE(desktop.scheduler.queued.empty());
        EXPECT_TRUE(log.lines.isEmpty());
    }
    // The user switched away during the wait.
    {
        FakeDesktop desktop;
        Completion done;
        LogCapture log("com.marbletab.app.AutoPaste");
        AutoPasteService::paste(kEditor, [] { return true; }, done.hook(), desktop.deps());
        // Set after paste() has raised the editor and before the queued block runs, which is the
        // moment the user could switch.
        desktop.front = Target{300, QStringLiteral("Other"), false};
        desktop.scheduler.runAll();
        ASSERT_EQ(done.outcomes.size(), 1u);
        EXPECT_EQ(done.outcomes[0], Outcome::refused(Refusal::targetChanged));
        EXPECT_EQ(log.lines, QStringList{"refused after activation: targetChanged"});
        EXPECT_FALSE(desktop.calls.contains("post"));
    }
    // Stale between the re-check and the post: cancelled, no key.
    {
        FakeDesktop desktop;
        Completion done;
        int asked = 0;
        // The first two questions get "current" (1 < 3, 2 < 3) and the third gets "stale" (3 < 3
        // is false). A service that asked only twice would post the keys and fail this test.
        AutoPasteService::paste(kEditor, [&] { return ++asked < 3; }, done.hook(), desktop.deps());
        desktop.scheduler.runAll();
        ASSERT_EQ(done.outcomes.size(), 1u);
        EXPECT_EQ(done.outcomes[0], Outcome::cancelled());
        EXPECT_FALSE(desktop.calls.contains("post"));
    }
}

// One application with two windows, the overlay opened over its older one while the newer one is
// the application's window a look-up by process finds.
TEST(AutoPasteService, APasteGoesToTheWindowTheOverlayWasOpenedOver)
{
    // Both share process and identifier, so only the window number, 11 or 12, tells them apart.
    const Target older{200, QStringLiteral("Editor"), false, 11};
    const Target newer{200, QStringLiteral("Editor"), false, 12};
    {
        FakeDesktop desktop;
        desktop.running = {{200, newer}};
        desktop.front = Target{kOwnPid, QStringLiteral("tovan"), false, 99};
        Completion done;
        AutoPasteService::paste(older, [] { return true; }, done.hook(), desktop.deps());
        desktop.scheduler.runAll();
        ASSERT_EQ(done.outcomes.size(), 1u);
        EXPECT_EQ(done.outcomes[0], Outcome::posted());
        // The look-up by process gives window 12. Ending with 11 in front means the window of the
        // request was passed on to activate.
        EXPECT_EQ(desktop.front->window, 11u) << "the window itself was raised";
    }
    // The keyboard went to the other window meanwhile: no paste into the wrong document.
    for (const bool reactivating : {true, false}) {
        // Both ways of pasting must compare windows: the reactivating one after its wait, the
        // synchronous one straight away.
        FakeDesktop desktop;
        desktop.running = {{200, newer}};
        desktop.front = newer;
        Completion done;
        if (reactivating) {
            desktop.front = Target{kOwnPid, QStringLiteral("tovan"), false, 99};
            AutoPasteService::paste(older, [] { return true; }, done.hook(), desktop.deps());
            // Undoes the activation, which had just brought window 11 to the front.
            desktop.front = newer;
            desktop.scheduler.runAll();
        } else {
            done.outcomes.push_back(AutoPasteService::paste(std::optional<Target>(older), desktop.deps()));
        }
        ASSERT_EQ(done.outcomes.size(), 1u);
        EXPECT_EQ(done.outcomes[0], Outcome::refused(Refusal::targetChanged)) << reactivating;
        EXPECT_FALSE(desktop.calls.contains("post"));
    }
}

// The session hands out requests, and isCurrent() is the question the paste asks again before it
// goes on. A request goes stale through a later request, a reopening or a close.
TEST(OverlayPasteSession, RequestsGoStaleWithTheirSession)
{
    OverlayPasteSession<Target> session;
    EXPECT_FALSE(session.beginRequest()) << "no session open";

    session.open(kEditor);
    const auto first = session.beginRequest();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->target, kEditor);
    EXPECT_TRUE(session.isCurrent(*first));
    const auto second = session.beginRequest();
    EXPECT_FALSE(session.isCurrent(*first)) << "a later commit replaces the earlier one";
    EXPECT_TRUE(session.isCurrent(*second));

    session.open(kEditor); // shown again over the same application
    // The target is the same as before, so being current depends on the opening and not on a
    // comparison of targets.
    EXPECT_FALSE(session.isCurrent(*second));
    const auto third = session.beginRequest();
    session.close();
    EXPECT_FALSE(session.isCurrent(*third));
    EXPECT_FALSE(session.beginRequest());

    // Opened while this program was frontmost: no target, so a paste is refused.
    session.open(std::nullopt);
    // A session opened without a target still gives a request. It is current, so the paste gets
    // past the staleness check and is refused for its missing target.
    const auto request = session.beginRequest();
    FakeDesktop desktop;
    Completion done;
    AutoPasteService::paste(request->target, [&] { return session.isCurrent(*request); }, done.hook(), desktop.deps());
    ASSERT_EQ(done.outcomes.size(), 1u);
    EXPECT_EQ(done.outcomes[0], Outcome::refused(Refusal::noFrontmostApp));

    // Closing the overlay during the activation wait cancels the paste.
    session.open(kEditor);
    // The question passed below refers to this request and to the session, so both must live until
    // the scheduler has run.
    const auto pending = session.beginRequest();
    Completion late;
    AutoPasteService::paste(pending->target, [&] { return session.isCurrent(*pending); }, late.hook(), desktop.deps());
    session.close();
    desktop.scheduler.runAll();
    ASSERT_EQ(late.outcomes.size(), 1u);
    // The editor is running and in front by then, so without the close this paste would have been
    // posted.
    EXPECT_EQ(late.outcomes[0], Outcome::cancelled());
}
