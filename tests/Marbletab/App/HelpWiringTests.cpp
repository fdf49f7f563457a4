// The bundled help, searched as a user would, and the overlay's ways into help and the welcome
// window on a real overlay view built with the shell's own wiring.
#include "AppTestSupport.h"

#include "Lanternpage/Model/HelpContentError.h"
#include "Lanternpage/ViewModel/HelpViewModel.h"
#include "Lanternpage/Window/HelpWindowController.h"
#include "Marbletab/App/ContentViewWiring.h"
#include "Marbletab/App/TovanHelp.h"
#include "Marbletab/Views/Overlay/KeyboardNavigationModifier.h"
#include "Marbletab/Views/Overlay/OverlayMenus.h"
#include "ViewModelTestSupport.h"
#include "support/QuietOverlayWindow.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

using namespace apptest;
using namespace lanternpage;

namespace {

// Keeps the order of the topics, so a failure message that joins the ids shows the results as the
// search listed them.
QStringList ids(const QList<HelpTopic>& topics)
{
    QStringList result;
    for (const HelpTopic& topic : topics)
        result << topic.id;
    return result;
}

// Does nothing when no help window is open. The posted deletion is carried out at once, so that a
// later window() tells of a newly opened window and not of one still waiting to be deleted.
void closeHelp()
{
    if (QWidget* window = HelpWindowController::shared().window()) {
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace

TEST(TovanHelp, EveryTopicTheManifestNamesIsBundled)
{
    // The manifest is read here on its own, beside the content TovanHelp gives, so that the loop
    // below runs over exactly the topics the manifest names.
    const HelpContent manifest = HelpContent::fromManifest("help-manifest", HelpBundle(":/help"));
    const HelpContent& help = TovanHelp::content();
    EXPECT_EQ(help.windowTitle, "Tovan Help");
    EXPECT_EQ(&TovanHelp::content(), &help); // built once
    // Guards the loop: over an empty manifest it would pass without checking a page.
    ASSERT_GE(manifest.topics.size(), 8);
    for (const HelpTopic& topic : manifest.topics) {
        SCOPED_TRACE(topic.id.toStdString());
        // A topic may be listed although its page is missing, so the text itself is searched for
        // the words of a failed load.
        EXPECT_FALSE(topic.markdown.contains("could not be loaded"));
        EXPECT_TRUE(topic.markdown.startsWith("# " + topic.title + "\n")) << "each page opens with its title";
    }
    for (const char* id : {"welcome", "opening", "accessibility", "pasting", "snippets", "groups", "smart-lists",
                           "settings", "statistics", "privacy", "data", "shortcuts"})
        EXPECT_TRUE(ids(help.topics).contains(id)) << id;

    // Privacy is told as it is: what is fetched, when, and what is never sent.
    for (const HelpTopic& topic : help.topics)
        EXPECT_FALSE(topic.markdown.contains("Nothing leaves your computer")) << topic.id.toStdString();
    const auto privacy = std::find_if(help.topics.begin(), help.topics.end(),
                                      [](const HelpTopic& topic) { return topic.id == "privacy"; });
    // Must be an ASSERT: the lines below read through the iterator, which is not allowed at end().
    ASSERT_NE(privacy, help.topics.end());
    for (const char* told : {"fetches the start of", "What is sent:", "What is never sent:", "What is kept:"})
        EXPECT_TRUE(privacy->markdown.contains(QString::fromUtf8(told))) << told;

    // Written for this program: Linux key names and places, no platform symbols.
    for (const HelpTopic& topic : help.topics) {
        // The search is case-sensitive and also matches inside words. The space in "Mac " lets a
        // word such as "Machine" pass.
        for (const char* foreign : {"⌘", "⌥", "⇧", "⌃", "menu bar", "System Settings", "Dock", "Finder", "macOS",
                                    "Quick Look", "Mac "})
            EXPECT_FALSE(topic.markdown.contains(QString::fromUtf8(foreign))) << topic.id.toStdString() << ": " << foreign;
    }

    // The shortcut page comes from the shortcut tables.
    const HelpTopic shortcuts = TovanHelp::shortcutsTopic();
    EXPECT_EQ(shortcuts.group, "Using Tovan");
    for (const char* text : {"Super+Shift+V", "| Open Help | Ctrl+Shift+H |", "| Paste row 9 | Ctrl+9 |", "## Quick-paste"})
        EXPECT_TRUE(shortcuts.markdown.contains(text)) << text;

    // A bundle without a manifest gives the one-topic fallback.
    QTemporaryDir empty;
    // The new temporary directory holds no manifest, so load has nothing to read and must still
    // give a window title and one topic.
    const HelpContent fallback = TovanHelp::load(HelpBundle(empty.path()));
    ASSERT_EQ(fallback.topics.size(), 1);
    EXPECT_EQ(fallback.topics[0].id, "help");
    EXPECT_EQ(fallback.windowTitle, "Tovan Help");
}

TEST(TovanHelp, SearchFindsWhatAUserAsksAbout)
{
    HelpViewModel model(TovanHelp::content());
    // Each pair is a query and a topic that must be among the results, at whatever place; other
    // topics may match as well.
    const std::pair<const char*, const char*> cases[] = {
        {"tray", "opening"},
        {"gsettings", "accessibility"},
        {"marbletab.store", "data"},
        {"Ctrl+Alt+P", "privacy"},
        {"alt+return", "pasting"},
    };
    for (const auto& [query, topic] : cases) {
        SCOPED_TRACE(query);
        model.setSearchText(query);
        EXPECT_TRUE(ids(model.filteredTopics()).contains(topic)) << ids(model.filteredTopics()).join(',').toStdString();
        // The hit and its snippet are separate optionals: a topic can be found without a line to
        // show for it, so both are checked.
        const std::optional<HelpSearchHit> hit = model.hit(topic);
        ASSERT_TRUE(hit);
        EXPECT_TRUE(hit->snippet) << "the match is in the text people read";
    }
}

// The words people type for what the topics call otherwise, and the line each hit shows: the
// sentence that matched, not a heading run into it nor a table flattened.
TEST(TovanHelp, CommonWordsFindTheTopicsThatUseOthersAndHitsShowTheirSentence)
{
    HelpViewModel model(TovanHelp::content());
    // A null hitLine or opens leaves that check out. One query may stand in several rows: "delete"
    // must open "organizing" and also list "groups" with a line of its own.
    const struct {
        const char* query;
        const char* topic;    // a topic the search lists
        const char* hitLine;  // and the line its hit shows
        const char* opens;    // the topic the search selects, where it matters
    } cases[] = {
        {"pin", "organizing", "Press Ctrl+S to save the selected clips.", "organizing"},
        {"pinned", "organizing", "Saved clips stay when old history is cleared and live on the Saved surface (Alt+2).",
         "organizing"},
        {"delete", "organizing", "Ctrl+Backspace deletes the selection; Ctrl+Z brings it back.", "organizing"},
        {"remove", "organizing", "A clip's right-click menu adds the tags you use most, and removes its own.",
         "organizing"},
        {"delete", "groups", "delete a group.", nullptr},
        {"hotkey", "shortcuts", nullptr, "shortcuts"},
        {"sync", "data", "Tovan has no account and no sync: your history stays on this computer.", "data"},
        {"cloud", "data", "Tovan has no account and no sync: your history stays on this computer.", "data"},
        {"sync", "welcome", "Your history stays on your computer.", nullptr},
        {"tray", "opening", "Tovan shows its icon in your panel's system tray, usually in a corner of the screen "
                            "next to the clock.", nullptr},
        {"alt+shift+return", "pasting", "Alt+Shift+Return \u2014 paste as plain text", "pasting"},
        {"space", "paste-queue", "Each press of Space then pastes the next entry into the window you were working "
                                 "in, and the panel takes the keyboard back afterwards.", nullptr},
    };
    // Every row sets the search text anew on the one model, so a row does not depend on the query
    // before it.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.query) + " in " + c.topic);
        model.setSearchText(QString::fromUtf8(c.query));
        const std::optional<HelpSearchHit> hit = model.hit(c.topic);
        ASSERT_TRUE(hit) << ids(model.filteredTopics()).join(',').toStdString();
        if (c.hitLine) {
            ASSERT_TRUE(hit->snippet);
            EXPECT_EQ(hit->snippet->text, QString::fromUtf8(c.hitLine));
            EXPECT_FALSE(hit->snippet->ranges.isEmpty()) << "the match is marked";
        }
        if (c.opens) {
            // The selection is emptied first, so that the topic chosen comes from this query and
            // is not one kept from an earlier row.
            model.setSelection(std::nullopt);
            model.reconcileSelectionWithFilter();
            EXPECT_EQ(model.selection(), c.opens);
        }
    }
    // Found where words start: "pin" is not in "typing".
    model.setSearchText("pin");
    // The accessibility topic stands for a page that has the letters only in the middle of a word;
    // a plain substring search would list it.
    EXPECT_FALSE(model.hit("accessibility"));
}

// Both ways in are tried on one view, with the help window closed between them, so the second
// check cannot pass on the window the first one opened.
TEST(HelpWiring, TheOverlaysMoreMenuAndCtrlShiftHOpenHelpAndTheWelcome)
{
    Shell shell;
    auto delegate = shell.makeDelegate();
    // Set up before the view is built, because the key event further down is decoded with these
    // shortcuts.
    delegate->setupLocalShortcuts();
    ViewModelFixture fixture;
    QuietOverlayWindow window;
    ContentView view(window, &fixture.make(), shell.settings, ContentViewWiring::dependencies(*delegate));

    // Looks an entry up by its title and returns a copy. An unknown title records a failure and
    // gives a default entry, so the test goes on instead of stopping here.
    auto entry = [&](const QString& title) {
        for (const MoreMenuModel::Entry& e : view.menus().moreMenu().entries) {
            if (e.title == title)
                return e;
        }
        ADD_FAILURE() << "no entry " << title.toStdString();
        return MoreMenuModel::Entry{};
    };

    view.menus().perform(entry("Tovan Help"));
    QWidget* help = HelpWindowController::shared().window();
    ASSERT_TRUE(help);
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->windowTitle(), "Tovan Help");
    EXPECT_FALSE(shell.calls.contains("closeOverlay")) << "help opens above the overlay, which stays";
    closeHelp();

    // Ctrl+Shift+H, decoded with the shell's shortcut engine.
    chordwell::KeyEventValue key;
    key.keyCode = 4; // H
    key.modifiers = chordwell::Modifier::ctrl | chordwell::Modifier::shift;
    key.charactersIgnoringModifiers = "h";
    // The event goes straight to the keyboard handler, so this part needs neither a focused window
    // nor a real key press.
    EXPECT_TRUE(view.keyboard().handleKeyEvent({key, "H"}, {QString(), [] {}}));
    ASSERT_TRUE(HelpWindowController::shared().window());
    EXPECT_TRUE(HelpWindowController::shared().window()->isVisible());
    closeHelp();

    // Emptied so that the comparison below covers this one action: exactly two calls, and the
    // overlay closes before the welcome window shows.
    shell.calls.clear();
    view.menus().perform(entry("Welcome to Tovan"));
    EXPECT_EQ(shell.calls, (QStringList{"closeOverlay", "showWelcomeWindow"}));
}
