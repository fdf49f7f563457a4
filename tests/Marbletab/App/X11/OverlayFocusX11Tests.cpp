// The overlay as tovan assembles it, on the private X server with openbox, over another process's
// text field: when a sheet ends the overlay has the keyboard again, so typing reaches its search
// field and never the application behind it; a mouse click on the paste queue's ▶ leaves the
// keyboard with that application and pastes there.
#include "AssembledShell.h"
#include "Marbletab/OverlayWindow/KeyableHUDPanel.h"
#include "Marbletab/OverlayWindow/OverlayPanel.h"
#include "Marbletab/OverlayWindow/OverlayWindowController.h"
#include "Marbletab/Services/PasteQueueManager.h"
#include "Marbletab/Views/Overlay/ContentView.h"
#include "Marbletab/Views/Overlay/OverlayListPresenter.h"
#include "Marbletab/Views/Overlay/OverlaySearch.h"
#include "Marbletab/Views/PasteQueue/PasteQueueHUD.h"
#include "Marbletab/Views/Sheets/AddTagSheet.h"
#include "Marbletab/Views/Sheets/ClearHistoryPicker.h"
#include "Marbletab/Views/Sheets/EditItemSheet.h"
#include "Marbletab/Views/Overlay/OverlaySheets.h"
#include "Platform/UserDefaults.h"
#include "Platform/Workspace.h"
#include "X11TestSupport.h"

#include <QApplication>
#include <QDBusConnection>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace x11test;
using namespace assembled;

namespace {

// A slow, shared machine: generous limits, never fixed sleeps.
constexpr int kWaitMs = 15000;

using x11test::run;

bool xdotool(const QStringList& arguments)
{
    return run(QStringList{QStringLiteral("xdotool")} + arguments);
}

// Empty when the desktop names no application in front. An empty optional never equals a pid, so
// the waits that compare with it keep polling through such a gap.
std::optional<qint64> frontmostPid()
{
    const auto front = platform::Workspace::shared().frontmostApplication();
    return front ? std::optional(front->pid) : std::nullopt;
}

// The seeds are built on the first call, and each call hands launch() the same three. Every seed
// contains " copy" and none has a q or a z; the tests below rely on both.
AppDelegate& shell()
{
    static const std::vector<Seed> history{{QStringLiteral("first copy")}, {QStringLiteral("second copy")},
                                           {QStringLiteral("third copy")}};
    return launch(history);
}

// The overlay runs inside this test process, so its widgets and search query are read directly,
// while the field behind it belongs to a child process. The keyboard is therefore with the overlay
// when the pid in front is our own, and with the field when it is the target's.
class OverlayFocusX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "the private session bus is missing";
        setAccessibilityEnabled(true);
        // Stored before shell(), so a launch made there already finds the setting.
        platform::UserDefaults::standard().set(QStringLiteral("keepOverlayOpen"), false);
        shell();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Goes into the child's environment only and makes Qt expose the target's accessibility
        // tree there; this process's own environment stays as it is.
        environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        target_ = startTarget(QStringLiteral("FocusTarget"), environment);
        ASSERT_FALSE(target_->waitForLine(QStringLiteral("ready")).isEmpty()) << "the target never got the focus";
        ASSERT_TRUE(waitUntil([&] { return frontmostPid() == target_->pid(); }, kWaitMs));
        // A fixed place, so that the pointer's position at the end of an earlier test has no say
        // in where the overlay opens.
        ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QStringLiteral("640"), QStringLiteral("200")}));
    }
    void TearDown() override
    {
        // A failed ASSERT leaves a test early, perhaps with a dialog still up. topLevelWidgets()
        // also lists dialogs that have a parent, so those over the panel are found too.
        for (QWidget* window : QApplication::topLevelWidgets())
            if (qobject_cast<QDialog*>(window) && window->isVisible())
                window->close();
        overlay().closeOverlay();
        // The manager is shared by the tests in this process, so a queue started by one of them is
        // ended here, while the target still runs.
        PasteQueueManager::shared().stop();
        target_.reset();
        setAccessibilityEnabled(false);
    }

    void openWithHotKey()
    {
        ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("super+shift+v")}));
        // Qt's view of the active window and the desktop's view of the frontmost process must
        // agree before a test sends keys, because XTest keys go wherever the X server has the
        // focus.
        ASSERT_TRUE(waitUntil(
            [] { return panel().isVisible() && panel().isActiveWindow() && frontmostPid() == platform::Workspace::ownPid(); },
            kWaitMs))
            << "the hot key did not open the overlay with the keyboard";
    }

    // The overlay has the keyboard: what the user types lands in its search field, and the
    // field behind it stays as it was.
    void expectTypingReachesTheOverlay(const std::string& after)
    {
        const QString before = target_->lastLine(QStringLiteral("text:"));
        // An EXPECT, so that a lost keyboard does not end the check: the typing below then also
        // shows where the keys went.
        EXPECT_TRUE(waitUntil([] { return panel().isActiveWindow() && frontmostPid() == platform::Workspace::ownPid(); },
                              kWaitMs))
            << "after " << after << " the keyboard went to pid " << frontmostPid().value_or(0);
        // The query is compared whole: with "ab" left in the field, typing would give "abqz" and
        // the wait for "qz" would fail.
        content().search().apply(QString());
        ASSERT_TRUE(xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("qz")}));
        EXPECT_TRUE(waitUntil([] { return content().search().query() == QStringLiteral("qz"); }, kWaitMs))
            << "after " << after << " the search field holds '" << content().search().query().toStdString() << "'";
        // Read after the wait for the query, when the keys have had their time to arrive
        // somewhere.
        EXPECT_EQ(target_->lastLine(QStringLiteral("text:")), before) << "after " << after << " typing reached the target";
        // No seeded text contains "qz", so leaving it would filter away the row that the next
        // sheet is opened for.
        content().search().apply(QString());
    }

    template <class Sheet>
    static Sheet* shownSheet()
    {
        // Looked up again at each poll, as the sheet appears only once the key or call that opens
        // it has been handled. Null means the panel has no such child; the panel's object tree
        // keeps the ownership. Waiting for the active window matters: an Escape sent too early
        // would go to the overlay and close it.
        Sheet* sheet = nullptr;
        waitUntil(
            [&] {
                sheet = panel().findChild<Sheet*>();
                return sheet && sheet->isVisible() && sheet->isActiveWindow();
            },
            kWaitMs);
        return sheet;
    }

    std::unique_ptr<Helper> target_;
};

} // namespace

TEST_F(OverlayFocusX11, AMouseClickOnTheQueuesPlayButtonPastesIntoTheApplicationBehind)
{
    ASSERT_TRUE(waitUntil([] { return content().viewModel().items().size() == 3; }, kWaitMs));
    const auto& history = content().viewModel().items();
    // Filled directly, without opening the overlay, so the target has the keyboard from the start.
    // Either entry satisfies the check for " copy", whichever is pasted first.
    PasteQueueManager::shared().enqueue({history[0], history[1]});
    KeyableHUDPanel* hudPanel = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            hudPanel = overlay().pasteQueuePanel().panel();
            // The order guards the pointers: the panel may not exist yet, and its window handle is
            // there only once it has been shown. Exposed means that the window system has it on
            // screen, which visible alone does not say.
            return hudPanel && hudPanel->isVisible() && hudPanel->windowHandle()->isExposed();
        },
        kWaitMs));
    ASSERT_TRUE(waitUntil([&] { return frontmostPid() == target_->pid(); }, kWaitMs)) << "showing took no keyboard";

    // The window manager may still move the panel after it is shown: the click waits until the
    // pointer is over the button itself.
    QToolButton* play = hudPanel->findChild<PasteQueueHUD*>()->playButton();
    // Each round works out the button's place afresh, moves the pointer there and gives the enter
    // event 500 ms. If the panel moved meanwhile, the next round aims at the new place; 15000 ms
    // leaves room for about 30 rounds.
    ASSERT_TRUE(waitUntil(
        [&] {
            const QPoint at = play->mapToGlobal(play->rect().center());
            return xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())}) &&
                   waitUntil([&] { return play->underMouse(); }, 500);
        },
        kWaitMs))
        << "the pointer never reached the ▶";
    ASSERT_TRUE(click());
    EXPECT_TRUE(waitUntil([&] { return target_->lastLine(QStringLiteral("text:")).contains(QStringLiteral(" copy")); },
                          kWaitMs))
        << "the target holds '" << target_->lastLine(QStringLiteral("text:")).toStdString() << "'";
    // Checked after the text has arrived, so it covers the paste as well as the click.
    EXPECT_EQ(frontmostPid(), target_->pid()) << "the click left the keyboard where it was";
}

// One overlay stays open through all four endings, and each check leaves the search empty for the
// next step. Add Tag is driven by real keys; the Edit and Clear History sheets are opened by calls
// and ended through their buttons' click(), which needs no pointer.
TEST_F(OverlayFocusX11, WhenASheetEndsTheOverlayHasTheKeyboardAgain)
{
    openWithHotKey();

    // Add Tag, cancelled with Escape and confirmed with Return.
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+t")}));
    ASSERT_TRUE(shownSheet<AddTagSheet>());
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
    expectTypingReachesTheOverlay("Add Tag: Cancel");

    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+t")}));
    ASSERT_TRUE(shownSheet<AddTagSheet>());
    ASSERT_TRUE(xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("red")}));
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
    expectTypingReachesTheOverlay("Add Tag: Add");
    // Read once the overlay has the keyboard back, so the sheet has already ended and handed over
    // its tag.
    EXPECT_TRUE(content().listPresenter().selectedItem()->tags().contains(QStringLiteral("red")));

    // Edit, saved.
    content().viewModel().setEditingItem(content().listPresenter().selectedItem());
    EditItemSheet* edit = shownSheet<EditItemSheet>();
    ASSERT_TRUE(edit);
    edit->saveButton()->click();
    expectTypingReachesTheOverlay("Edit: Save");

    // Clear History, confirmed: it empties the history, so it comes last.
    content().sheets().presentClearHistory(false);
    ClearHistoryPicker* clear = shownSheet<ClearHistoryPicker>();
    ASSERT_TRUE(clear);
    clear->selectAllButton()->click();
    // click() does nothing on a disabled button, and Delete is disabled while no type is ticked,
    // so the selection has to take effect first.
    ASSERT_TRUE(waitUntil([&] { return clear->deleteButton()->isEnabled(); }, kWaitMs));
    clear->deleteButton()->click();
    expectTypingReachesTheOverlay("Clear History: Delete");
}
