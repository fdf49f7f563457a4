// The Keyboard tab of the settings window in the real tovan under the private X server, with key
// presses from XTest: an overlay action and the global hot key recorded anew and answered by the
// overlay and the X server, a combination another action holds, a combination another X client
// holds, Escape, and a refused save left behind by closing the window.
#include "Chordwell/ShortcutStore.h"
#include "Marbletab/Models/GlobalHotkeyAction.h"
#include "Marbletab/Models/TovanShortcutAction.h"
#include "Platform/Paths.h"
#include "Platform/UserDefaults.h"
#include "DesktopDriver.h"
#include "X11TestSupport.h"
#include "support/TovanProcess.h"

#include <gtest/gtest.h>

using namespace x11test;
using chordwell::CustomKeyboardShortcut;
namespace Modifier = chordwell::Modifier;

namespace {

constexpr int kShortMs = 15000;
const QString kSettingsTitle = QStringLiteral("Settings — Tovan");
// X modifier masks of the other client's grabs.
constexpr int kShiftMask = 1, kControlMask = 4, kMod4Mask = 64;

// What the running app stored for an action.
template <class A>
std::optional<CustomKeyboardShortcut> stored(const QString& key, A action)
{
    const auto data = platform::UserDefaults(platform::Paths::settingsFile()).data(key);
    if (!data)
        return std::nullopt;
    QString error;
    const auto pairs = chordwell::decodeShortcutPairs<A>(*data, &error);
    if (!pairs || !pairs->count(action))
        return std::nullopt;
    return pairs->at(action);
}

std::optional<CustomKeyboardShortcut> storedLocal(TovanShortcutAction action)
{
    return stored(QStringLiteral("Tovan.localShortcuts"), action);
}

std::optional<CustomKeyboardShortcut> storedGlobal()
{
    return stored(QStringLiteral("Tovan.GlobalHotkey"), GlobalHotkeyAction::toggleOverlay);
}

// Another X client grabbing a combination on the root: true when the X server let it.
bool anotherClientCanGrab(const QString& keysym, int mask, std::unique_ptr<Helper>* holder = nullptr)
{
    auto client = std::make_unique<Helper>(QStringLiteral(TOVAN_TEST_XCLIENT),
                                           QStringList{QStringLiteral("grab-key"), keysym, QString::number(mask)});
    const QString answer = client->waitForLine(QString());
    const bool grabbed = answer == QLatin1String("ready");
    if (holder)
        *holder = std::move(client);
    return grabbed;
}

class KeyboardTabInTheRunningApp : public desktop::AppOnTheDesktop {
protected:
    void SetUp() override
    {
        desktop::removeStoreAndSettings();
        ASSERT_NO_FATAL_FAILURE(launch());
        ASSERT_TRUE(desktop::copyIntoHistory({"first copied line", "second copied line", "third copied line"}, xclip_));
    }

    // A hot key; returns once the overlay is shown and has the keyboard.
    void openOverlay(const QString& hotKey = QStringLiteral("super+shift+v"))
    {
        ASSERT_TRUE(desktop::openOverlay(*tovan_, hotKey));
        ASSERT_TRUE(waitUntil([&] { return desktop::activeWindowName() != kSettingsTitle; }, kShortMs))
            << "the settings window kept the keyboard";
    }

    void openSettings()
    {
        openOverlay();
        ASSERT_TRUE(desktop::key(QStringLiteral("ctrl+comma")));
        ASSERT_TRUE(waitUntil([] { return desktop::activeWindowName() == kSettingsTitle; }, kShortMs))
            << "active: " << desktop::activeWindowName().toStdString() << "\n" << log();
    }

    // A search for the action's title leads to its row; Space starts its recording.
    void recordRow(const QString& title)
    {
        ASSERT_TRUE(desktop::key(QStringLiteral("ctrl+f")));
        ASSERT_TRUE(desktop::typeText(title));
        ASSERT_TRUE(desktop::key(QStringLiteral("Return")));
        startRecording(title);
    }

    // From the first row of the tab (its recorder has the keyboard once a recording there has
    // started and ended), back past "Auto-paste on Enter" and Clear to the global hot key's.
    void recordGlobalHotKey()
    {
        recordRow(QStringLiteral("All items"));
        ASSERT_TRUE(desktop::key(QStringLiteral("Escape")));
        expectRecordingEnded(QStringLiteral("All items"));
        ASSERT_TRUE(desktop::key(QStringLiteral("shift+Tab shift+Tab shift+Tab")));
        startRecording(QStringLiteral("Show clipboard history"));
    }

    void startRecording(const QString& title)
    {
        const QString started = QStringLiteral("Recording started for \u201C%1\u201D").arg(title);
        const int before = tovan_->count(started);
        ASSERT_TRUE(desktop::key(QStringLiteral("space")));
        ASSERT_TRUE(tovan_->waitForCount(started, before + 1, kShortMs)) << log();
    }

    void expectRecordingEnded(const QString& title, int times = 1)
    {
        EXPECT_TRUE(tovan_->waitForCount(QStringLiteral("Recording ended for \u201C%1\u201D").arg(title), times, kShortMs))
            << log();
    }

};

// The same, with the accessibility tree on, so a test can find where the controls are and click
// them with the pointer.
class KeyboardTabByPointer : public KeyboardTabInTheRunningApp {
protected:
    void SetUp() override
    {
        setAccessibilityEnabled(true);
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        KeyboardTabInTheRunningApp::SetUp();
    }
    void TearDown() override
    {
        KeyboardTabInTheRunningApp::TearDown();
        qunsetenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON");
        setAccessibilityEnabled(false);
    }

    void clickButton(const QString& name)
    {
        std::optional<QRect> frame;
        ASSERT_TRUE(waitUntil(
            [&] { return (frame = tree_.findInActiveWindow(tovan_->pid(), name, QStringLiteral("push button"))).has_value(); },
            kShortMs))
            << "no button \"" << name.toStdString() << "\"";
        ASSERT_TRUE(desktop::clickAt(frame->center()));
    }

    desktop::AccessibilityTree tree_;
};

} // namespace

TEST_F(KeyboardTabInTheRunningApp, ARecordedOverlayShortcutIsAnsweredAndTheOldKeyNoLonger)
{
    openSettings();
    recordRow(QStringLiteral("Delete selected"));
    ASSERT_TRUE(desktop::key(QStringLiteral("ctrl+shift+k Return")));
    expectRecordingEnded(QStringLiteral("Delete selected"));
    const CustomKeyboardShortcut ctrlShiftK(40, Modifier::ctrl | Modifier::shift, {});
    ASSERT_TRUE(waitUntil([&] { return storedLocal(TovanShortcutAction::deleteSelected) == ctrlShiftK; }, kShortMs))
        << log();

    openOverlay();
    ASSERT_TRUE(desktop::key(QStringLiteral("ctrl+BackSpace")));
    letTimePass(1500);
    EXPECT_EQ(desktop::historyCount(), 3) << "the old key still deletes";
    ASSERT_TRUE(desktop::key(QStringLiteral("ctrl+shift+k")));
    EXPECT_TRUE(waitUntil([] { return desktop::historyCount() == 2; }, kShortMs)) << log();
}

TEST_F(KeyboardTabInTheRunningApp, ACombinationAnotherActionHoldsIsRefusedAndEscapeCancels)
{
    openSettings();
    recordRow(QStringLiteral("Save / Unsave"));
    ASSERT_TRUE(desktop::key(QStringLiteral("alt+q")));
    EXPECT_TRUE(tovan_->waitForLog(QStringLiteral("Caption: Can't save. Alt+Q is already used by \u201CAdd to Queue.\u201D"),
                                   kShortMs))
        << log();
    ASSERT_TRUE(desktop::key(QStringLiteral("Return")));
    letTimePass(1000);
    EXPECT_EQ(tovan_->count(QStringLiteral("Recording ended for")), 0) << "a refused save ends the recording";
    ASSERT_TRUE(desktop::key(QStringLiteral("Escape")));
    expectRecordingEnded(QStringLiteral("Save / Unsave"));
    EXPECT_EQ(storedLocal(TovanShortcutAction::toggleSaved),
              chordwell::ShortcutActionTraits<TovanShortcutAction>::defaultShortcut(TovanShortcutAction::toggleSaved));
}

TEST_F(KeyboardTabInTheRunningApp, ClosingTheWindowAfterARefusedSaveBringsEveryShortcutBack)
{
    openSettings();
    recordRow(QStringLiteral("Save / Unsave"));
    ASSERT_TRUE(desktop::key(QStringLiteral("alt+q Return")));
    ASSERT_TRUE(tovan_->waitForLog(QStringLiteral("Caption: Can't save."), kShortMs)) << log();
    // The window manager closes the window while the recording still runs.
    ASSERT_TRUE(desktop::key(QStringLiteral("alt+F4")));
    ASSERT_TRUE(waitUntil([] { return desktop::activeWindowName() != kSettingsTitle; }, kShortMs));
    expectRecordingEnded(QStringLiteral("Save / Unsave"));

    // The global hot key is grabbed again and the overlay's shortcuts act.
    openOverlay();
    ASSERT_TRUE(desktop::key(QStringLiteral("ctrl+BackSpace")));
    EXPECT_TRUE(waitUntil([] { return desktop::historyCount() == 2; }, kShortMs)) << log();
}

TEST_F(KeyboardTabInTheRunningApp, ANewGlobalHotKeyOpensTheOverlayAndFreesTheOldOne)
{
    openSettings();
    recordGlobalHotKey();
    ASSERT_TRUE(desktop::key(QStringLiteral("super+alt+j Return")));
    expectRecordingEnded(QStringLiteral("Show clipboard history"));
    const CustomKeyboardShortcut superAltJ(38, Modifier::super | Modifier::alt, {});
    ASSERT_TRUE(waitUntil([&] { return storedGlobal() == superAltJ; }, kShortMs)) << log();

    openOverlay(QStringLiteral("super+alt+j"));
    std::unique_ptr<Helper> holder;
    EXPECT_TRUE(anotherClientCanGrab(QStringLiteral("v"), kMod4Mask | kShiftMask, &holder)) << "Super+Shift+V is still ours";
}

TEST_F(KeyboardTabInTheRunningApp, ACombinationAnotherClientHoldsIsRefusedAndTheOldOneStaysGrabbed)
{
    openSettings();
    recordGlobalHotKey();
    ASSERT_TRUE(desktop::key(QStringLiteral("ctrl+shift+k")));
    // Another program takes the combination before it is saved (once grabbed, its presses would
    // go to that program and could not be recorded at all).
    std::unique_ptr<Helper> holder;
    ASSERT_TRUE(anotherClientCanGrab(QStringLiteral("k"), kControlMask | kShiftMask, &holder));
    ASSERT_TRUE(desktop::key(QStringLiteral("Return")));
    expectRecordingEnded(QStringLiteral("Show clipboard history"));
    EXPECT_TRUE(tovan_->waitForLog(
        QStringLiteral("Caption: Ctrl+Shift+K is reserved by the desktop. Kept Super+Shift+V."), kShortMs))
        << log();
    EXPECT_EQ(storedGlobal(), CustomKeyboardShortcut(9, Modifier::super | Modifier::shift, {}));
    EXPECT_FALSE(anotherClientCanGrab(QStringLiteral("v"), kMod4Mask | kShiftMask)) << "Super+Shift+V was let go";
    openOverlay();
}

TEST_F(KeyboardTabByPointer, AClickOnSaveStoresTheRecordedShortcutAndOneOnCancelDropsIt)
{
    openSettings();
    ASSERT_TRUE(desktop::key(QStringLiteral("ctrl+f")));
    ASSERT_TRUE(desktop::typeText(QStringLiteral("Delete selected")));
    ASSERT_TRUE(desktop::key(QStringLiteral("Return")));
    const QString started = QStringLiteral("Recording started for \u201CDelete selected\u201D");
    const CustomKeyboardShortcut ctrlShiftK(40, Modifier::ctrl | Modifier::shift, {});
    const struct {
        const char* button;
        const char* keys;
    } cases[] = {{"Save", "ctrl+shift+k"}, {"Cancel", "ctrl+shift+j"}};
    int recordings = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        // The row's shortcut button, by its title.
        clickButton(QStringLiteral("Delete selected"));
        ASSERT_TRUE(tovan_->waitForCount(started, ++recordings, kShortMs)) << log();
        ASSERT_TRUE(desktop::key(QString::fromUtf8(c.keys)));
        clickButton(QString::fromUtf8(c.button));
        expectRecordingEnded(QStringLiteral("Delete selected"), recordings);
        EXPECT_TRUE(waitUntil([&] { return storedLocal(TovanShortcutAction::deleteSelected) == ctrlShiftK; }, kShortMs))
            << log();
    }
}

TEST_F(KeyboardTabByPointer, AClickOnSaveStoresANewGlobalHotKey)
{
    openSettings();
    recordGlobalHotKey();
    ASSERT_TRUE(desktop::key(QStringLiteral("ctrl+alt+h")));
    clickButton(QStringLiteral("Save"));
    expectRecordingEnded(QStringLiteral("Show clipboard history"));
    const CustomKeyboardShortcut ctrlAltH(4, Modifier::ctrl | Modifier::alt, {});
    ASSERT_TRUE(waitUntil([&] { return storedGlobal() == ctrlAltH; }, kShortMs)) << log();
    openOverlay(QStringLiteral("ctrl+alt+h"));
}
