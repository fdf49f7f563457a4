/*
 * Checks whether a paste or Return may go to an application and then posts the keys, with each
 * check and action reached through a Dependencies record. The delayed paste() checks the target,
 * activates it, waits, and checks again before posting; the immediate paste() and pressReturn()
 * need the target in front already, and pasteTargeted() takes whatever is in front. The checks are
 * layered: requestedTargetRefusal() tests trust and secure input, then frontmostTargetRefusal()
 * compares the target with the frontmost window, using targetRefusal() on each snapshot. The first
 * refusal found ends the request without posting.
 */
#include "Marbletab/Services/AutoPasteService.h"

#include "Platform/Accessibility.h"
#include "Platform/KeyEventPoster.h"
#include "Platform/Logging.h"
#include "Platform/PrimarySelection.h"
#include "Platform/SecureInput.h"

#include <QCoreApplication>
#include <QTimer>

#include <array>
#include <cmath>
#include <memory>

TOVAN_LOGGING_CATEGORY(lcAutoPaste, "AutoPaste")

namespace {

using Refusal = AutoPasteService::Refusal;

// Both toString() and refusalFromRawValue() read this table. A Refusal without a row here turns
// into an empty string and cannot be read back from text.
constexpr std::array<std::pair<Refusal, const char*>, 9> kRefusalNames{{
    {Refusal::axNotTrusted, "axNotTrusted"},
    {Refusal::secureInputEnabled, "secureInputEnabled"},
    {Refusal::wouldPasteIntoSelf, "wouldPasteIntoSelf"},
    {Refusal::frontmostIsSensitiveSystemApp, "frontmostIsSensitiveSystemApp"},
    {Refusal::noFrontmostApp, "noFrontmostApp"},
    {Refusal::targetChanged, "targetChanged"},
    {Refusal::eventCreationFailed, "eventCreationFailed"},
    {Refusal::staleSource, "staleSource"},
    {Refusal::sourceVolumeOffline, "sourceVolumeOffline"},
}};

// Delay between activating the target and posting into it, so the window manager has moved the
// focus by then.
constexpr double kActivationDelay = 0.12;

} // namespace

AutoPasteService::Target AutoPasteService::Target::from(const platform::RunningApp& app)
{
    return Target{static_cast<qint32>(app.pid), app.appId, app.isTerminated, app.window};
}

QString AutoPasteService::toString(Refusal refusal)
{
    for (const auto& [value, name] : kRefusalNames)
        if (value == refusal)
            return QString::fromLatin1(name);
    return {};
}

std::optional<AutoPasteService::Refusal> AutoPasteService::refusalFromRawValue(QStringView rawValue)
{
    for (const auto& [value, name] : kRefusalNames)
        if (rawValue == QLatin1String(name))
            return value;
    return std::nullopt;
}

const QSet<QString>& AutoPasteService::sensitiveBundleIDs()
{
    return platform::Workspace::screenLockerClasses();
}

AutoPasteService::Dependencies AutoPasteService::Dependencies::live()
{
    Dependencies d;
    d.isTrusted = [] { return platform::Accessibility::shared().isTrusted(); };
    d.isSecureInputEnabled = [] { return platform::SecureInput::isSecureInputEnabled(); };
    d.frontmost = []() -> std::optional<Target> {
        if (auto app = platform::Workspace::shared().frontmostApplication())
            return Target::from(*app);
        return std::nullopt;
    };
    d.application = [](qint32 pid) -> std::optional<Target> {
        if (auto app = platform::Workspace::shared().runningApplication(pid))
            return Target::from(*app);
        return std::nullopt;
    };
    // Only the process id and the window are filled in; the other fields of the record keep their
    // defaults.
    d.activate = [](const Target& target) {
        platform::RunningApp app;
        app.pid = target.pid;
        app.window = target.window;
        platform::Workspace::shared().activate(app);
    };
    d.schedule = [](double seconds, std::function<void()> block) {
        // 0.12 s becomes 120 ms; rounding keeps a product just under a whole number from losing a
        // millisecond. With the application object as context, the block is dropped if that object
        // is destroyed first.
        QTimer::singleShot(static_cast<int>(std::lround(seconds * 1000)), QCoreApplication::instance(),
                           std::move(block));
    };
    // Every caller has just checked that the target is frontmost: its class picks the keys.
    d.post = [] {
        // The class is looked up at the moment of posting; with no frontmost application the chord
        // is chosen for an unknown class.
        const auto front = platform::Workspace::shared().frontmostApplication();
        const auto chord = platform::PasteChord::forWindowClass(front ? front->appId : std::nullopt);
        // A chord that pastes the primary selection would not insert the clipboard, so the
        // clipboard is copied there first.
        if (chord.pastesPrimarySelection && !platform::PrimarySelection::copyOwnClipboard())
            qCWarning(lcAutoPaste, "the clipboard is not ours: the target pastes its own selection");
        return platform::KeyEventPoster::postPaste(chord.keys);
    };
    d.postReturn = [] { return platform::KeyEventPoster::postReturn(); };
    d.ownPID = static_cast<qint32>(platform::Workspace::ownPid());
    d.ownBundleIdentifier = platform::Workspace::ownIdentifier();
    d.isScreenSaverActive = [] { return platform::Workspace::isScreenSaverActive(); };
    return d;
}

std::optional<Refusal> AutoPasteService::targetRefusal(const std::optional<Target>& target,
                                                       const Dependencies& deps)
{
    // This test comes first because everything below dereferences the target. It also covers a
    // lookup that found no application.
    if (!target || target->isTerminated)
        return Refusal::noFrontmostApp;
    if (target->pid == deps.ownPID)
        return Refusal::wouldPasteIntoSelf;
    // Whatever is frontmost, an active screensaver would receive the keys.
    if (deps.isScreenSaverActive && deps.isScreenSaverActive())
        return Refusal::frontmostIsSensitiveSystemApp;
    // When our own identifier is known, a target without a window class passes here, since neither
    // class comparison below could be made for it.
    if (deps.ownBundleIdentifier) {
        if (!target->bundleIdentifier)
            return std::nullopt;
        if (*target->bundleIdentifier == *deps.ownBundleIdentifier)
            return Refusal::wouldPasteIntoSelf;
    }
    // The set holds lower-case names, so the class is lowered before the lookup.
    if (target->bundleIdentifier && sensitiveBundleIDs().contains(target->bundleIdentifier->toLower()))
        return Refusal::frontmostIsSensitiveSystemApp;
    return std::nullopt;
}

std::optional<Refusal> AutoPasteService::frontmostTargetRefusal(const std::optional<Target>& requested,
                                                                const Dependencies& deps)
{
    // Passing this also proves that `requested` has a value, which the lookup by process id below
    // depends on.
    if (auto refusal = targetRefusal(requested, deps))
        return refusal;
    // The snapshot may be old, so the process is looked up again: one that has ended since is
    // caught here even if the snapshot says it was running.
    if (auto refusal = targetRefusal(deps.application(requested->pid), deps))
        return refusal;
    const std::optional<Target> front = deps.frontmost();
    // The frontmost application is judged by itself before it is compared, so if Tovan is in front
    // the answer is `wouldPasteIntoSelf`, not `targetChanged`.
    if (auto refusal = targetRefusal(front, deps))
        return refusal;
    // With process 40 and window 7 requested, process 40 with window 9 in front is refused as
    // `targetChanged` by the second test; a requested window of 0 accepts any window of process
    // 40.
    if (front->pid != requested->pid)
        return Refusal::targetChanged;
    // Another window of the same application: a paste there lands in the wrong document.
    if (requested->window != 0 && front->window != requested->window)
        return Refusal::targetChanged;
    return std::nullopt;
}

std::optional<Refusal> AutoPasteService::requestedTargetRefusal(const std::optional<Target>& requested,
                                                                const Dependencies& deps)
{
    if (!deps.isTrusted())
        return Refusal::axNotTrusted;
    if (deps.isSecureInputEnabled())
        return Refusal::secureInputEnabled;
    return frontmostTargetRefusal(requested, deps);
}

void AutoPasteService::paste(const std::optional<platform::RunningApp>& reactivating, std::function<bool()> isCurrent,
                             std::function<void(Outcome)> completion)
{
    std::optional<Target> target;
    if (reactivating)
        target = Target::from(*reactivating);
    paste(target, std::move(isCurrent), std::move(completion), Dependencies::live());
}

void AutoPasteService::paste(std::optional<Target> target, std::function<bool()> isCurrent,
                             std::function<void(Outcome)> completion, const Dependencies& deps)
{
    // Asked before any other check, so an outdated request ends as cancelled and not as a refusal.
    if (!isCurrent())
        return completion(Outcome::cancelled());
    if (!deps.isTrusted())
        return completion(Outcome::refused(Refusal::axNotTrusted));
    if (deps.isSecureInputEnabled())
        return completion(Outcome::refused(Refusal::secureInputEnabled));
    if (auto refusal = targetRefusal(target, deps))
        return completion(Outcome::refused(*refusal));
    // The frontmost application is not compared yet, because the activation below is what should
    // bring the target forward.
    if (auto refusal = targetRefusal(deps.application(target->pid), deps))
        return completion(Outcome::refused(*refusal));

    deps.activate(*target);
    // Copies of the scheduled block share this flag, so the completion still runs once if a
    // scheduler calls the block twice.
    auto ran = std::make_shared<bool>(false);
    // Everything is captured by value, `deps` included, because this call has returned by the time
    // the block runs.
    deps.schedule(kActivationDelay, [ran, target, isCurrent, completion, deps] {
        if (*ran)
            return;
        *ran = true;
        if (!isCurrent())
            return completion(Outcome::cancelled());
        // During the wait the user may have switched windows or the target may have ended, so the
        // earlier answers no longer count; this time the target must also be in front.
        if (auto refusal = requestedTargetRefusal(target, deps)) {
            qCWarning(lcAutoPaste, "refused after activation: %s", qUtf8Printable(toString(*refusal)));
            return completion(Outcome::refused(*refusal));
        }
        // Asked again after the checks, so that a request outdated in the meantime does not post.
        if (!isCurrent())
            return completion(Outcome::cancelled());
        if (!deps.post())
            return completion(Outcome::refused(Refusal::eventCreationFailed));
        qCInfo(lcAutoPaste, "posted the paste keys after activation");
        completion(Outcome::posted());
    });
}

AutoPasteService::Outcome AutoPasteService::paste(const std::optional<platform::RunningApp>& to)
{
    std::optional<Target> target;
    if (to)
        target = Target::from(*to);
    return paste(target, Dependencies::live());
}

AutoPasteService::Outcome AutoPasteService::paste(const std::optional<Target>& to, const Dependencies& deps)
{
    // There is no activation or wait on this path: a target that is not in front is refused as
    // `targetChanged`.
    if (auto refusal = requestedTargetRefusal(to, deps))
        return Outcome::refused(*refusal);
    if (!deps.post())
        return Outcome::refused(Refusal::eventCreationFailed);
    return Outcome::posted();
}

AutoPasteService::TargetedPasteOutcome AutoPasteService::pasteTargeted(const Dependencies& deps)
{
    if (!deps.isTrusted())
        return TargetedPasteOutcome::refused(Refusal::axNotTrusted);
    if (deps.isSecureInputEnabled())
        return TargetedPasteOutcome::refused(Refusal::secureInputEnabled);
    // With no requested target there is nothing to compare, so the frontmost application only has
    // to pass targetRefusal(). That also proves `front` has a value for the outcome below.
    const std::optional<Target> front = deps.frontmost();
    if (auto refusal = targetRefusal(front, deps))
        return TargetedPasteOutcome::refused(*refusal);
    if (!deps.post())
        return TargetedPasteOutcome::refused(Refusal::eventCreationFailed);
    qCInfo(lcAutoPaste, "posted the paste keys");
    return TargetedPasteOutcome::posted(*front);
}

std::optional<AutoPasteService::Refusal> AutoPasteService::pressReturn(const Target& target, const Dependencies& deps)
{
    // A target reported by pasteTargeted() can be passed here: if it was process 40, window 7,
    // Return goes out only while that window is still in front.
    if (auto refusal = requestedTargetRefusal(target, deps))
        return refusal;
    if (!deps.postReturn())
        return Refusal::eventCreationFailed;
    qCInfo(lcAutoPaste, "posted Return");
    return std::nullopt;
}
