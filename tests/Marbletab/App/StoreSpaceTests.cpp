// The history's disk filling up under the app as tovan assembles it (the overlay wired by the
// shell, its tray icon, the store on a small disk of its own): while saving fails, the overlay
// shows the warning in a banner at its top and the tray icon's tooltip carries it, for a desktop
// without a notification service; once a save works again both are gone.
#include "AssembledShell.h"
#include "Marbletab/OverlayWindow/OverlayPanel.h"
#include "Marbletab/OverlayWindow/OverlayWindowController.h"
#include "Marbletab/Persistence/ModelContainerProvider.h"
#include "Marbletab/Persistence/PersistenceSaveRecovery.h"
#include "Marbletab/Persistence/StorageManager.h"
#include "Marbletab/Persistence/StoreSpaceWarning.h"
#include "Marbletab/Views/Overlay/StoreSpaceBanner.h"
#include "Platform/ObjectStore/ModelContext.h"
#include "support/SmallFullDisk.h"

#include <QFileInfo>
#include <QSystemTrayIcon>
#include <QTest>

#include <gtest/gtest.h>

using namespace assembled;

namespace {

// A copy taken into the history: saved through the app's one save path.
bool saveCopy(const QString& text)
{
    StorageManager::shared().context().insert(std::make_shared<ClipboardItem>(QUuid::createUuid(), text, ContentType::text));
    return StorageManager::shared().flush();
}

} // namespace

TEST(StoreSpace, AFullDiskIsShownInTheOverlayAndTheTrayUntilSavingWorksAgain)
{
    // Before anything opens the store, so that every thread the app starts sees the small disk.
    SmallFullDisk disk(8 * 1024 * 1024, QFileInfo(ModelContainerProvider::storeURL()).path());
    if (!disk.available())
        GTEST_SKIP() << "cannot mount a small file system here";
    AppDelegate& delegate = launch({Seed(QStringLiteral("copied before the disk filled up"))});
    overlay().toggleOverlay();
    ASSERT_TRUE(QTest::qWaitFor([] { return panel().isVisible(); }));
    StoreSpaceBanner* banner = content().storeSpaceBanner();
    ASSERT_TRUE(banner);
    const QSystemTrayIcon& tray = *delegate.trayIcon();
    // The save-failure alert is answered "Keep Working", as a user who reads the warning does.
    PersistenceSaveRecovery::shared().presentAlert = [](std::function<void()>&) { return false; };
    ASSERT_TRUE(saveCopy(QStringLiteral("saved")));
    EXPECT_FALSE(banner->isVisible());
    EXPECT_EQ(tray.toolTip(), QStringLiteral("Tovan"));

    // The disk is full: the copies wait in memory, and the user is told where they look.
    disk.fill();
    EXPECT_FALSE(saveCopy(QString(1'000'000, QLatin1Char('a'))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return banner->isVisible(); })) << "no banner";
    EXPECT_EQ(banner->title(), StoreSpaceWarning::title());
    EXPECT_EQ(banner->body(), StoreSpaceWarning::body());
    EXPECT_EQ(tray.toolTip(), StoreSpaceWarning::title() + u'\n' + StoreSpaceWarning::body());
    // At the top, above the header.
    const QWidget* header = content().header();
    EXPECT_EQ(banner->geometry().top(), 0);
    EXPECT_GT(header->geometry().top(), banner->geometry().bottom());
    EXPECT_FALSE(saveCopy(QStringLiteral("still no room")));
    EXPECT_TRUE(banner->isVisible());

    // Room again: the next save writes every copy kept meanwhile, and the warning goes.
    disk.makeRoom();
    EXPECT_TRUE(saveCopy(QStringLiteral("room again")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !banner->isVisible(); })) << "the banner stayed";
    EXPECT_EQ(tray.toolTip(), QStringLiteral("Tovan"));
    platform::ModelContext fresh(ModelContainerProvider::shared());
    EXPECT_EQ(fresh.fetch(platform::FetchDescriptor<ClipboardItem>{}).size(), 5u);
}
