#pragma once

#include "Marbletab/Persistence/StoreOpenFailure.h"
#include "Platform/ObjectStore/ModelContainer.h"

#include <exception>
#include <functional>
#include <memory>

// The store-opening loop of start-up: it never gives up on its own. While it runs, launch work is
// parked in `deferredLaunch`; a failed attempt asks the user to retry or quit. Main thread only.
class StartupPersistenceRecovery {
public:
    enum class Decision { retry, quit };

    using MakeContainer = std::function<std::unique_ptr<platform::ModelContainer>()>;
    using OnFailure = std::function<Decision(std::exception_ptr error)>;
    using Presenter = std::function<Decision(const StoreOpenFailure&)>;

    // True from the start of the opening loop until it ends, by success or by quitting.
    static bool isOpening();
    // One slot for launch work parked while opening; a second parking replaces the first. After
    // a successful opening it runs once on the next turn of the event loop; Quit drops it.
    static void setDeferredLaunch(std::function<void()> work);
    static bool hasDeferredLaunch();

    // Runs `makeContainer` until it returns a container. After a failure, `onFailure` decides:
    // retry at once, or quit, which ends the process with status 0 without the normal shutdown.
    static std::unique_ptr<platform::ModelContainer> open(const MakeContainer& makeContainer, const OnFailure& onFailure);

    // The failure alert (Retry / Quit) saying what was found, through the replaceable presenter.
    static Decision presentFailure(const StoreOpenFailure& failure);
    // Tests answer the alert through this; the default shows a QMessageBox.
    static void setPresenter(Presenter presenter);
    static Decision presentCriticalAlert(const StoreOpenFailure& failure);
};
