#pragma once

#include "Platform/Workspace.h"

#include <QSet>
#include <QString>

#include <functional>
#include <optional>
#include <variant>

// Decides whether a synthetic paste chord (or Return) may go to another application, and sends
// it. The only place that posts key events. Static functions without state; every check and
// action goes through a Dependencies record. Main thread only.
class AutoPasteService {
public:
    AutoPasteService() = delete;

    // A snapshot of a running application and the window of it that counts; never refreshed in
    // place. An application can have several windows (two file-manager windows on two folders):
    // the paste goes to the one the user was in.
    struct Target {
        qint32 pid = 0;
        std::optional<QString> bundleIdentifier; // the window class
        bool isTerminated = false;
        quint64 window = 0; // its top-level window; 0 when not known

        static Target from(const platform::RunningApp& app);
        friend bool operator==(const Target&, const Target&) = default;
    };

    enum class Refusal {
        axNotTrusted,
        secureInputEnabled,
        wouldPasteIntoSelf,
        frontmostIsSensitiveSystemApp,
        noFrontmostApp,
        targetChanged,
        eventCreationFailed,
        staleSource,
        sourceVolumeOffline,
    };
    static QString toString(Refusal refusal);
    // Exactly the nine case names; anything else (also another letter case) gives none.
    static std::optional<Refusal> refusalFromRawValue(QStringView rawValue);

    // The result of an overlay paste. `copied` and `noWritableContent` come from the callers.
    struct Outcome {
        enum class Kind { refused, copied, posted, noWritableContent, cancelled };
        Kind kind = Kind::cancelled;
        Refusal refusal = Refusal::axNotTrusted; // meaningful for `refused` only

        static Outcome refused(Refusal r) { return {Kind::refused, r}; }
        static Outcome copied() { return {Kind::copied}; }
        static Outcome posted() { return {Kind::posted}; }
        static Outcome noWritableContent() { return {Kind::noWritableContent}; }
        static Outcome cancelled() { return {Kind::cancelled}; }
        friend bool operator==(const Outcome& a, const Outcome& b)
        {
            return a.kind == b.kind && (a.kind != Kind::refused || a.refusal == b.refusal);
        }
    };

    // The result of a queue paste: the application that got the keystroke, or why none did.
    struct TargetedPasteOutcome {
        std::variant<Target, Refusal> value;

        static TargetedPasteOutcome posted(Target t) { return {t}; }
        static TargetedPasteOutcome refused(Refusal r) { return {r}; }
        const Target* postedTarget() const { return std::get_if<Target>(&value); }
        const Refusal* refusal() const { return std::get_if<Refusal>(&value); }
        friend bool operator==(const TargetedPasteOutcome&, const TargetedPasteOutcome&) = default;
    };

    struct Dependencies {
        std::function<bool()> isTrusted;
        std::function<bool()> isSecureInputEnabled;
        std::function<std::optional<Target>()> frontmost;
        std::function<std::optional<Target>(qint32)> application;
        // Raises and focuses the target's window (its application's, when the window is not known).
        std::function<void(const Target&)> activate;
        std::function<void(double, std::function<void()>)> schedule;
        std::function<bool()> post;
        std::function<bool()> postReturn;
        qint32 ownPID = 0;
        std::optional<QString> ownBundleIdentifier;
        // An active screensaver counts as a sensitive application in front of everything.
        std::function<bool()> isScreenSaverActive;

        // Built afresh on every call, so the plain values describe the running process.
        static Dependencies live();
    };

    // Window classes of screen lockers, lower case: no key ever goes to them.
    static const QSet<QString>& sensitiveBundleIDs();

    // Re-activates `target`, waits 0.12 s, re-checks everything and posts the paste chord. The
    // completion runs exactly once. `isCurrent` links the request to the overlay session.
    static void paste(const std::optional<platform::RunningApp>& reactivating, std::function<bool()> isCurrent,
                      std::function<void(Outcome)> completion);
    static void paste(std::optional<Target> target, std::function<bool()> isCurrent,
                      std::function<void(Outcome)> completion, const Dependencies& dependencies);

    // Pastes at once into `target`, which must already be frontmost.
    static Outcome paste(const std::optional<platform::RunningApp>& to);
    static Outcome paste(const std::optional<Target>& to, const Dependencies& dependencies);

    // Pastes into whatever application is frontmost now.
    static TargetedPasteOutcome pasteTargeted(const Dependencies& dependencies);
    // Return into `target`, which must still be frontmost; none means it was posted.
    static std::optional<Refusal> pressReturn(const Target& target, const Dependencies& dependencies);

private:
    static std::optional<Refusal> targetRefusal(const std::optional<Target>& target, const Dependencies& dependencies);
    static std::optional<Refusal> requestedTargetRefusal(const std::optional<Target>& requested,
                                                         const Dependencies& dependencies);
    // Steps shared by every check after trust and secure input: the target, its fresh state,
    // and the frontmost application being that target, in that target's window.
    static std::optional<Refusal> frontmostTargetRefusal(const std::optional<Target>& requested,
                                                         const Dependencies& dependencies);
};
