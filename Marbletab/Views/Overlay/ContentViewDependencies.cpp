/*
 * Builds the default callbacks through which the overlay's content reaches shared services, the
 * keyboard and the clock. live() binds what needs nothing from the shell and leaves the other
 * entries as empty std::function objects, which callIfSet skips. The last three functions are also
 * the default member initializers in the header, so a struct built without live() has them too.
 */
#include "Marbletab/Views/Overlay/ContentViewDependencies.h"

#include "Chordwell/ShortcutStore.h"
#include "Marbletab/Services/PasteFeedbackPresenter.h"
#include "Marbletab/Services/PasteQueueManager.h"
#include "Marbletab/Services/Statistics/AnalyticsManager.h"
#include "Marbletab/Themes/AppearanceManager.h"

#include <QGuiApplication>
#include <QStyleHints>

#include <chrono>

ContentViewDependencies ContentViewDependencies::live()
{
    // The application shell's entries (shortcut engine, windows, updates, restart, quit) are
    // filled in by the shell that builds the overlay; until then they stay empty.
    ContentViewDependencies d;
    // Answers nullopt for every key event, so callers can invoke the entry before the shell has
    // replaced it.
    d.engineAction = [](const chordwell::KeyEventValue&) -> std::optional<TovanShortcutAction> { return std::nullopt; };
    d.shortcut = [](TovanShortcutAction action) {
        return chordwell::ShortcutActionTraits<TovanShortcutAction>::defaultShortcut(action);
    };
    d.presentFeedback = [](const QString& message, bool isFailure) {
        PasteFeedbackPresenter::shared().show(message, isFailure);
    };
    // queryKeyboardModifiers asks the platform for the state now; keyboardModifiers() would only
    // reflect the events received so far.
    d.isCtrlHeld = [] { return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier); };
    d.isPasteQueueActive = [] { return PasteQueueManager::shared().isActive(); };
    d.recordPaste = [] { AnalyticsManager::shared().recordPaste(); };
    d.applyAppearance = &AppearanceManager::apply;
    return d;
}

qint64 ContentViewDependencies::liveUptimeMs()
{
    // The steady clock ignores changes to the system time. Its starting point is arbitrary, so
    // only the difference between two readings means something.
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int ContentViewDependencies::liveDoubleClickInterval()
{
    return QGuiApplication::styleHints()->mouseDoubleClickInterval();
}

bool ContentViewDependencies::liveAltHeld()
{
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier);
}
