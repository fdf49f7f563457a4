/*
 * Opens the model container in a loop, asking after each failure whether to retry or quit. While
 * it runs, a flag tells other code that opening is in progress, and launch work can be parked to
 * run once it succeeds. The flag, the parked work and the replaceable presenter share one
 * process-wide state.
 */
#include "Marbletab/Persistence/StartupPersistenceRecovery.h"

#include "Marbletab/Persistence/StoreAlert.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QTimer>

#include <cstdlib>

namespace {

struct State {
    bool isOpening = false;
    std::function<void()> deferredLaunch;
    StartupPersistenceRecovery::Presenter presenter;
};

State& state()
{
    static State instance;
    return instance;
}

} // namespace

bool StartupPersistenceRecovery::isOpening()
{
    return state().isOpening;
}

void StartupPersistenceRecovery::setDeferredLaunch(std::function<void()> work)
{
    state().deferredLaunch = std::move(work);
}

bool StartupPersistenceRecovery::hasDeferredLaunch()
{
    return static_cast<bool>(state().deferredLaunch);
}

std::unique_ptr<platform::ModelContainer> StartupPersistenceRecovery::open(const MakeContainer& makeContainer,
                                                                          const OnFailure& onFailure)
{
    State& s = state();
    s.isOpening = true;
    // An answer that throws ends the opening as Quit would, but for the exit.
    const auto ended = qScopeGuard([&s] {
        // Still set only when an exception leaves the loop; success and quitting clear the flag
        // themselves, and on success the parked work has already been handed to the timer.
        if (s.isOpening) {
            s.isOpening = false;
            s.deferredLaunch = {};
        }
    });
    for (;;) {
        std::unique_ptr<platform::ModelContainer> container;
        std::exception_ptr error;
        try {
            container = makeContainer();
        } catch (...) {
            error = std::current_exception();
        }
        if (container) {
            s.isOpening = false;
            // Emptying the slot first means the work is scheduled once. The zero timer runs it
            // from the event loop, after the caller has received the container, and qApp as
            // context drops it if the application object is gone.
            if (std::function<void()> work = std::exchange(s.deferredLaunch, {}))
                QTimer::singleShot(0, qApp, std::move(work));
            return container;
        }
        // The error is null when the factory returned no container without throwing, so the
        // handler must accept that. Any answer but quit goes round the loop again.
        if (onFailure(error) == Decision::quit) {
            // Cleared by hand because std::exit does not unwind the stack, so the scope guard
            // would not run.
            s.isOpening = false;
            s.deferredLaunch = {};
            // No normal termination: the event loop may not run yet, and nothing may be saved.
            std::exit(0);
        }
    }
}

StartupPersistenceRecovery::Decision StartupPersistenceRecovery::presentFailure(const StoreOpenFailure& failure)
{
    return state().presenter ? state().presenter(failure) : presentCriticalAlert(failure);
}

void StartupPersistenceRecovery::setPresenter(Presenter presenter)
{
    state().presenter = std::move(presenter);
}

StartupPersistenceRecovery::Decision StartupPersistenceRecovery::presentCriticalAlert(const StoreOpenFailure& failure)
{
    const bool retry = runStoreAlert(QMessageBox::Critical, StoreOpenFailure::messageText(), failure.informativeText(),
                                     QStringLiteral("Retry"), QStringLiteral("Quit"), true);
    return retry ? Decision::retry : Decision::quit;
}
