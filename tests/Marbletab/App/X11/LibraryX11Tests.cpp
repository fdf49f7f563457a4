// The library windows in the real tovan binary on the private X server: a snippet with two
// placeholders written and filled from the overlay and pasted into another process's field, the
// built-in "Meeting Follow-up" filled the same way (also in a library an earlier version seeded
// without its placeholders), and a group made from a history row's menu that then holds the
// row's item. Keys and clicks come from
// XTest; where a click needs a place on screen, the place is read from the accessibility tree.
#include "Marbletab/Models/ClipboardCollection.h"
#include "Marbletab/Models/ClipboardItem.h"
#include "Marbletab/Models/Snippet.h"
#include "Marbletab/Persistence/ModelContainerProvider.h"
#include "Marbletab/Persistence/PersistenceSaveRecovery.h"
#include "Marbletab/Persistence/SnippetManager.h"
#include "Platform/ObjectStore/ModelContext.h"
#include "Platform/Paths.h"
#include "Platform/UserDefaults.h"
#include "DesktopDriver.h"
#include "X11TestSupport.h"
#include "support/TovanProcess.h"

#include <QDBusConnection>

#include <gtest/gtest.h>

using namespace x11test;
using namespace desktop;

namespace {

// --- The store, read as the app left it -----------------------------------------------------------

std::vector<std::shared_ptr<ClipboardItem>> storedItems()
{
    platform::ModelContainer container(ModelContainerProvider::schema(), ModelContainerProvider::storeURL());
    return container.mainContext().fetch(platform::FetchDescriptor<ClipboardItem>{});
}

std::shared_ptr<ClipboardCollection> storedGroup(const QString& name)
{
    platform::ModelContainer container(ModelContainerProvider::schema(), ModelContainerProvider::storeURL());
    for (const auto& group : container.mainContext().fetch(platform::FetchDescriptor<ClipboardCollection>{})) {
        if (group->name() == name)
            return group;
    }
    return nullptr;
}

std::vector<std::shared_ptr<Snippet>> storedSnippets()
{
    platform::ModelContainer container(ModelContainerProvider::schema(), ModelContainerProvider::storeURL());
    return container.mainContext().fetch(platform::FetchDescriptor<Snippet>{});
}

// A library as an earlier version seeded it: the built-in snippets, but only the first with its
// placeholder names.
void seedLibraryOfAnEarlierVersion()
{
    platform::ModelContainer container(ModelContainerProvider::schema(), ModelContainerProvider::storeURL());
    PersistenceSaveRecovery recovery({}, [](platform::ModelContext&) {});
    SnippetManager library(&container.mainContext(), &recovery, true);
    for (const auto& snippet : library.snippets())
        if (snippet->name() != QLatin1String("Email Signature"))
            snippet->setPlaceholders({});
    library.flush();
}

class Library : public AppOnTheDesktop {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(freshProfile());
    }

    // The app with the target in front.
    void launch()
    {
        ASSERT_NO_FATAL_FAILURE(AppOnTheDesktop::launch());
        target_ = startTarget(QStringLiteral("LibraryTarget"));
        ASSERT_FALSE(target_->waitForLine(QStringLiteral("ready")).isEmpty()) << "the target never got the focus";
        ASSERT_TRUE(waitUntil([&] { return activeWindowPid() == target_->pid(); }));
        ASSERT_TRUE(moveTo(QPoint(640, 200)));
    }

    // The built-in "Meeting Follow-up" from the overlay's snippets: its three fields asked for,
    // and the filled text copied (and captured like a copy made elsewhere).
    void fillMeetingFollowUp()
    {
        ASSERT_TRUE(desktop::openOverlay(*tovan_));
        ASSERT_TRUE(key(QStringLiteral("super+alt+s")));
        ASSERT_TRUE(desktop::windowHasKeyboard(QStringLiteral("Snippets")));
        ASSERT_TRUE(typeText(QStringLiteral("Meeting Follow")));
        ASSERT_TRUE(key(QStringLiteral("Tab Home Return")));
        ASSERT_TRUE(desktop::windowHasKeyboard(QStringLiteral("Fill Placeholders"))) << "no fields were asked for";
        // name, points, next_steps
        ASSERT_TRUE(typeText(QStringLiteral("Ann")));
        ASSERT_TRUE(key(QStringLiteral("Tab")));
        ASSERT_TRUE(typeText(QStringLiteral("the budget")));
        ASSERT_TRUE(key(QStringLiteral("Tab")));
        ASSERT_TRUE(typeText(QStringLiteral("send the slides")));
        ASSERT_TRUE(key(QStringLiteral("Return")));
        const QString filled = QStringLiteral(
            "Hi Ann,\n\nThank you for taking the time to meet with me today. Here are the key points we discussed:\n\n"
            "the budget\n\nNext steps:\nsend the slides\n\nLooking forward to our continued collaboration.");
        EXPECT_TRUE(waitUntil([&] {
            const auto items = storedItems();
            return std::any_of(items.begin(), items.end(), [&](const auto& item) { return item->content() == filled; });
        })) << log();
        for (const auto& item : storedItems())
            EXPECT_FALSE(item->content().contains(QStringLiteral("{{"))) << item->content().toStdString();
    }
};

} // namespace

TEST_F(Library, ASnippetWithTwoPlaceholdersIsFilledAndPastedIntoTheTarget)
{
    launch();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(desktop::openOverlay(*tovan_));
    // The footer's Snippets command, by its shortcut.
    ASSERT_TRUE(key(QStringLiteral("super+alt+s")));
    ASSERT_TRUE(desktop::windowHasKeyboard(QStringLiteral("Snippets")));
    // From the search field back to "New Snippet".
    ASSERT_TRUE(key(QStringLiteral("shift+Tab space")));
    ASSERT_TRUE(desktop::windowHasKeyboard(QStringLiteral("New Snippet")));
    // Name, category, tags, favourite, then the content; back to the name, whose Return saves.
    ASSERT_TRUE(key(QStringLiteral("Tab Tab Tab Tab")));
    ASSERT_TRUE(typeText(QStringLiteral("Dear {{name}}, see you at {{place}}.")));
    ASSERT_TRUE(key(QStringLiteral("shift+Tab shift+Tab shift+Tab shift+Tab")));
    ASSERT_TRUE(typeText(QStringLiteral("Meeting")));
    ASSERT_TRUE(key(QStringLiteral("Return")));
    ASSERT_TRUE(desktop::windowHasKeyboard(QStringLiteral("Snippets")));

    // The new row, found by its content among the built-in snippets, and picked from the list:
    // Return opens the fill sheet for its two placeholders.
    ASSERT_TRUE(typeText(QStringLiteral("see you at")));
    ASSERT_TRUE(key(QStringLiteral("Tab Home Return")));
    ASSERT_TRUE(desktop::windowHasKeyboard(QStringLiteral("Fill Placeholders")));
    ASSERT_TRUE(typeText(QStringLiteral("Ann")));
    ASSERT_TRUE(key(QStringLiteral("Tab")));
    ASSERT_TRUE(typeText(QStringLiteral("the station")));
    ASSERT_TRUE(key(QStringLiteral("Return")));
    // The copy is captured like one made elsewhere.
    const QString filled = QStringLiteral("Dear Ann, see you at the station.");
    ASSERT_TRUE(waitUntil(
        [&] {
            const auto items = storedItems();
            return std::any_of(items.begin(), items.end(), [&](const auto& item) { return item->content() == filled; });
        }))
        << log();

    // Escape closes the sheet and gives the keyboard back to the overlay, whose newest row it is.
    ASSERT_TRUE(desktop::windowHasKeyboard(QStringLiteral("Snippets")));
    ASSERT_TRUE(key(QStringLiteral("Escape")));
    ASSERT_TRUE(waitUntil([&] { return !activeWindowName().startsWith(QStringLiteral("Snippets")); }));
    EXPECT_EQ(activeWindowPid(), tovan_->pid());
    ASSERT_TRUE(key(QStringLiteral("Return")));
    EXPECT_TRUE(waitUntil([&] { return target_->lastLine(QStringLiteral("text:")).contains(filled); }))
        << "the filled snippet never reached the target";
    EXPECT_EQ(target_->lastLine(QStringLiteral("text:")).mid(5), filled) << log();
}

TEST_F(Library, TheBuiltInMeetingFollowUpAsksForItsFields)
{
    launch();
    ASSERT_FALSE(HasFatalFailure());
    fillMeetingFollowUp();
}

TEST_F(Library, BuiltInSnippetsAnEarlierVersionSeededWithoutPlaceholdersAskForTheirFields)
{
    seedLibraryOfAnEarlierVersion();
    launch();
    ASSERT_FALSE(HasFatalFailure());
    // Mended as the app opened the library.
    for (const auto& snippet : storedSnippets())
        EXPECT_EQ(snippet->placeholders(), Snippet::extractPlaceholders(snippet->content())) << snippet->name().toStdString();
    fillMeetingFollowUp();
}

TEST_F(Library, AGroupMadeFromARowsMenuHoldsTheRowsItem)
{
    launch();
    ASSERT_FALSE(HasFatalFailure());
    const QString text = QStringLiteral("quarterly numbers for the board");
    xclip_ = xclipOffer(text.toUtf8(), QStringLiteral("UTF8_STRING"));
    ASSERT_TRUE(waitUntil([&] { return storedItems().size() == 1; })) << log();
    ASSERT_TRUE(desktop::openOverlay(*tovan_));

    // The only row is the list's first, at its top: the overlay opened below the pointer, newest first.
    AccessibilityTree tree;
    std::optional<QRect> list;
    ASSERT_TRUE(waitUntil([&] { return (list = tree.findInActiveWindow(tovan_->pid(), QStringLiteral("Clipboard history"))).has_value(); }))
        << "the list is not on the accessibility bus";
    ASSERT_TRUE(clickAt(QPoint(list->center().x(), list->top() + 12), 3));
    ASSERT_TRUE(menuShows(tovan_->pid()));
    // A menu has no place in the accessibility tree: its entries are reached with the keys. Copy,
    // Copy as Plain Text, Transform & Copy, Format & Paste, Save, then Add to Group, which holds
    // Saved and, below it in a new store, New Group….
    ASSERT_TRUE(key(QStringLiteral("Down Down Down Down Down Down Right Down Return")));

    // The window opens above the overlay with its name field ready.
    ASSERT_TRUE(desktop::windowHasKeyboard(QStringLiteral("Manage Groups")));
    ASSERT_TRUE(typeText(QStringLiteral("Board")));
    ASSERT_TRUE(key(QStringLiteral("Return")));
    ASSERT_TRUE(waitUntil([&] { return storedGroup(QStringLiteral("Board")) != nullptr; })) << log();
    // Creating the group for the waiting item closes the window; the overlay has the keyboard again.
    ASSERT_TRUE(waitUntil([&] { return !activeWindowName().startsWith(QStringLiteral("Manage Groups")); }));
    EXPECT_TRUE(waitUntil([&] { return activeWindowPid() == tovan_->pid(); }));

    const auto items = storedItems();
    ASSERT_EQ(items.size(), 1u);
    ASSERT_TRUE(waitUntil([&] { return storedGroup(QStringLiteral("Board"))->itemIDs().size() == 1; }));
    EXPECT_EQ(storedGroup(QStringLiteral("Board"))->itemIDs().front(), items.front()->id());
    EXPECT_TRUE(waitUntil([&] { return storedItems().front()->isPinned(); }));
}
