// The bundled help, searched as a user would, and the overlay's ways into help and the welcome
// window on a real overlay view built with the shell's own wiring.
#include "AppTestSupport.h"

#include "Lanternpage/Model/HelpContentError.h"
#include "Lanternpage/ViewModel/HelpViewModel.h"
#include "Lanternpage/Window/HelpWindowController.h"
#include "Marbletab/App/ContentViewWiring.h"
#include "Marbletab/App/TovanHelp.h"
#include "Marbletab/Views/Overlay/KeyboardNavigationModifier.h"
#include "ViewModelTestSupport.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

using namespace apptest;
using namespace lanternpage;

namespace {

QStringList ids(const QList<HelpTopic>& topics)
{
    QStringList result;
    for (const HelpTopic& topic : topics)
        result << topic.id;
    return result;
}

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
    const HelpContent manifest = HelpContent::fromManifest("help-manifest", HelpBundle(":/help"));
    const HelpContent& help = TovanHelp::content();
    EXPECT_EQ(help.windowTitle, "Tovan Help");
    EXPECT_EQ(&TovanHelp::content(), &help); // built once
    ASSERT_GE(manifest.topics.size(), 8);
    for (const HelpTopic& topic : manifest.topics) {
        SCOPED_TRACE(topic.id.toStdString());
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
    ASSERT_NE(privacy, help.topics.end());
    for (const char* told : {"fetches the start of", "What is sent:", "What is never sent:", "What is kept:"})
        EXPECT_TRUE(privacy->markdown.contains(QString::fromUtf8(told))) << told;

    // Written for this program: Linux key names and places, no platform symbols.
    for (const HelpTopic& topic : help.topics) {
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
    const HelpContent fallback = TovanHelp::load(HelpBundle(empty.path()));
    ASSERT_EQ(fallback.topics.size(), 1);
    EXPECT_EQ(fallback.topics[0].id, "help");
    EXPECT_EQ(fallback.windowTitle, "Tovan Help");
}

TEST(TovanHelp, SearchFindsWhatAUserAsksAbout)
{
    HelpViewModel model(TovanHelp::content());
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
        const std::optional<HelpSearchHit> hit = model.hit(topic);
        ASSERT_TRUE(hit);
        EXPECT_TRUE(hit->snippet) << "the match is in the text people read";
    }
}

TEST(HelpWiring, TheOverlaysMoreMenuAndCtrlShiftHOpenHelpAndTheWelcome)
{
    Shell shell;
    auto delegate = shell.makeDelegate();
    delegate->setupLocalShortcuts();
    ViewModelFixture fixture;
    ContentView view(delegate->overlay(), &fixture.make(), shell.settings, ContentViewWiring::dependencies(*delegate));

    auto entry = [&](const QString& title) {
        for (const MoreMenuModel::Entry& e : view.moreMenu().entries) {
            if (e.title == title)
                return e;
        }
        ADD_FAILURE() << "no entry " << title.toStdString();
        return MoreMenuModel::Entry{};
    };

    view.perform(entry("Tovan Help"));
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
    EXPECT_TRUE(view.keyboard().handleKeyEvent({key, "H"}, {QString(), [] {}}));
    ASSERT_TRUE(HelpWindowController::shared().window());
    EXPECT_TRUE(HelpWindowController::shared().window()->isVisible());
    closeHelp();

    shell.calls.clear();
    view.perform(entry("Welcome to Tovan"));
    EXPECT_EQ(shell.calls, (QStringList{"closeOverlay", "showWelcomeWindow"}));
}
