#pragma once

#include "FakeHotKeys.h"
#include "Marbletab/App/AppDelegate.h"
#include "Marbletab/Persistence/PersistenceSaveRecovery.h"
#include "Platform/ObjectStore/ModelContainer.h"
#include "Platform/UserDefaults.h"
#include "support/WaitUntil.h"

#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>

namespace apptest {

using testsupport::waitUntil;
// Lets queued work run.
void spinEventLoop(int ms = 50);

// An overlay that reports what the shell asks of it.
class RecordingOverlay : public OverlayController {
public:
    explicit RecordingOverlay(std::function<void(const QString&)> note) : note_(std::move(note)) {}
    void setupOverlayPanel() override { note_(QStringLiteral("setupOverlayPanel")); }
    void installOutsideClickMonitor(std::function<bool()>) override { note_(QStringLiteral("installOutsideClickMonitor")); }
    void observeWorkspace() override { note_(QStringLiteral("observeWorkspace")); }
    void toggleOverlay() override { note_(QStringLiteral("toggleOverlay")); }
    void closeOverlay() override { note_(QStringLiteral("closeOverlay")); }
    void applyOverlayHeight() override { note_(QStringLiteral("applyOverlayHeight")); }

private:
    std::function<void(const QString&)> note_;
};

// Everything an AppDelegate reaches, replaced by recorders: each call appends its field's name
// to `calls`. Settings live in a temporary domain; the store is a real file opened on demand.
struct Shell {
    QTemporaryDir dir;
    platform::UserDefaults settings{dir.filePath(QStringLiteral("settings.json"))};
    std::shared_ptr<FakeHotKeys> hotKeys = std::make_shared<FakeHotKeys>();
    QStringList calls;
    // Runs before each call is recorded, with its name.
    std::function<void(const QString&)> beforeCall;
    void note(const QString& call);

    bool storeOpening = false;
    std::function<void()> parked;
    bool trusted = true;
    std::optional<bool> hasHistory = false;
    bool demoActive = false;
    AppearanceMode appearance = AppearanceMode::system;
    QStringList welcomeTexts;
    std::vector<DemoScenario> enabledScenarios;
    int summonRegistrations = 0;
    std::function<void()> summon;
    // Answers of the save-failure alert, in order; the alert fails the test when none is left.
    std::vector<bool> saveAlertAnswers;
    int saveAlertsShown = 0;
    int quitDisabledAlertsShown = 0;
    int quits = 0;
    // Desktop notifications: title, a line break, body.
    QStringList notices;

    // The store, when a test needs one.
    std::unique_ptr<platform::ModelContainer> container;
    PersistenceSaveRecovery recovery{{}, [](platform::ModelContext&) {}};
    platform::ModelContainer& openStore(platform::ModelContainerOptions options = {});

    AppDelegate::Dependencies dependencies();
    // A delegate over these dependencies.
    std::unique_ptr<AppDelegate> makeDelegate();
};

} // namespace apptest
