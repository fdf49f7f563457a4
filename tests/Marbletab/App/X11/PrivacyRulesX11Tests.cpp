// The Privacy & Rules tab in the real tovan binary on the private X server, each change proved on
// the app's next act: a rule added in the pane rewrites the next copy another process makes, an
// application picked from the running ones is ignored on its next copy, and a preset written in
// the editor pastes its result into another process from the overlay's "Format & Paste".
#include "Marbletab/Models/ClipboardItem.h"
#include "Marbletab/Models/ClipboardRule.h"
#include "Marbletab/Persistence/ModelContainerProvider.h"
#include "Platform/ObjectStore/ModelContext.h"
#include "Platform/Paths.h"
#include "Platform/UserDefaults.h"
#include "DesktopDriver.h"
#include "X11TestSupport.h"
#include "support/TovanProcess.h"

#include <QDBusConnection>
#include <QSet>

#include <gtest/gtest.h>

using namespace x11test;
using namespace desktop;

namespace {

QStringList storedTexts()
{
    platform::ModelContainer container(ModelContainerProvider::schema(), ModelContainerProvider::storeURL());
    QStringList texts;
    for (const auto& item : container.mainContext().fetch(platform::FetchDescriptor<ClipboardItem>{}))
        texts << item->content();
    return texts;
}

std::optional<QString> storedSetting(const QString& key)
{
    return platform::UserDefaults(platform::Paths::settingsFile()).string(key);
}

class PrivacyAndRules : public AppOnTheDesktop {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(freshProfile());
        ASSERT_NO_FATAL_FAILURE(launch());
        target_ = startTarget(QStringLiteral("RulesTarget"));
        ASSERT_TRUE(waitUntil([&] { return activeWindowPid() == target_->pid(); }));
        ASSERT_TRUE(moveTo(QPoint(640, 200)));
    }

    void TearDown() override
    {
        helpers_.clear();
        AppOnTheDesktop::TearDown();
    }

    // Ctrl+, in the overlay, then the search hit for `query`: its control has the keyboard.
    void settingsAt(const QString& query)
    {
        ASSERT_TRUE(desktop::openOverlay(*tovan_));
        ASSERT_TRUE(key(QStringLiteral("ctrl+comma")));
        ASSERT_TRUE(desktop::windowHasKeyboard(QStringLiteral("Settings")));
        ASSERT_TRUE(key(QStringLiteral("ctrl+f")));
        ASSERT_TRUE(typeText(query));
        ASSERT_TRUE(key(QStringLiteral("Return")));
    }

    // A click on the control of ours with this accessible name.
    void click(const QString& name, int button = 1)
    {
        std::optional<QRect> frame;
        ASSERT_TRUE(waitUntil([&] { return (frame = tree_.findInActiveWindow(tovan_->pid(), name)).has_value(); }))
            << name.toStdString() << " is not on the accessibility bus";
        ASSERT_TRUE(clickAt(frame->center(), button));
    }

    // Our windows on screen, popup menus included.
    QSet<quint64> visibleWindows() const
    {
        const std::vector<quint64> ids = shownWindows(tovan_->pid());
        return QSet<quint64>(ids.begin(), ids.end());
    }

    std::vector<std::unique_ptr<Helper>> helpers_;
    AccessibilityTree tree_;
};

} // namespace

TEST_F(PrivacyAndRules, ARuleAddedInThePaneRewritesTheNextCopy)
{
    settingsAt(QStringLiteral("add rule"));
    ASSERT_TRUE(key(QStringLiteral("space")));
    ASSERT_TRUE(desktop::windowHasKeyboard(QStringLiteral("Add Clipboard Rule")));
    // Name, then the pattern; "UPPERCASE" and "Enabled" are the form's start.
    ASSERT_TRUE(typeText(QStringLiteral("Shout")));
    ASSERT_TRUE(key(QStringLiteral("Tab")));
    ASSERT_TRUE(typeText(QStringLiteral("shout")));
    ASSERT_TRUE(key(QStringLiteral("Return")));
    ASSERT_TRUE(desktop::windowHasKeyboard(QStringLiteral("Settings")));

    helpers_.push_back(xclipOffer(QByteArrayLiteral("please shout this"), QStringLiteral("UTF8_STRING")));
    EXPECT_TRUE(waitUntil([] { return storedTexts().contains(QStringLiteral("PLEASE SHOUT THIS")); }))
        << storedTexts().join(u'|').toStdString() << "\n" << log();
    EXPECT_FALSE(storedTexts().contains(QStringLiteral("please shout this")));
}

TEST_F(PrivacyAndRules, AnApplicationPickedFromTheRunningOnesIsIgnoredOnItsNextCopy)
{
    // "Add Running App…" below the excluded list: the target is the one other window.
    settingsAt(QStringLiteral("excluded"));
    const QSet<quint64> windows = visibleWindows();
    click(QStringLiteral("Add Running App…"));
    // The applications are listed off the main thread; the menu opens once they are.
    ASSERT_TRUE(waitUntil([&] { return !(visibleWindows() - windows).isEmpty(); })) << log();
    ASSERT_TRUE(key(QStringLiteral("Down Return")));
    ASSERT_TRUE(waitUntil([] { return storedSetting(QStringLiteral("excludedApps")) == QStringLiteral("RulesTarget"); }))
        << storedSetting(QStringLiteral("excludedApps")).value_or(QStringLiteral("absent")).toStdString() << "\n" << log();

    // A copy made in that application, then one made in another: only the second is kept. (A copy
    // by xclip, which has no window, would be credited to the excluded application in front.)
    const auto copyFrom = [&](const QString& windowClass, const QString& text) {
        helpers_.push_back(std::make_unique<Helper>(
            QStringLiteral(TOVAN_TEST_TARGET),
            QStringList{QStringLiteral("--class"), windowClass, QStringLiteral("--copy"), text}));
        return !helpers_.back()->waitForLine(QStringLiteral("copied")).isEmpty();
    };
    ASSERT_TRUE(copyFrom(QStringLiteral("RulesTarget"), QStringLiteral("kept from no one")));
    ASSERT_TRUE(tovan_->waitForLog(QStringLiteral("Skipped capture from excluded app"))) << log();
    ASSERT_TRUE(copyFrom(QStringLiteral("RulesOther"), QStringLiteral("a copy from elsewhere")));
    ASSERT_TRUE(waitUntil([] { return storedTexts().contains(QStringLiteral("a copy from elsewhere")); })) << log();
    EXPECT_FALSE(storedTexts().contains(QStringLiteral("kept from no one")));
}

TEST_F(PrivacyAndRules, APresetWrittenInTheEditorPastesFromFormatAndPaste)
{
    helpers_.push_back(xclipOffer(QByteArrayLiteral("loud and clear"), QStringLiteral("UTF8_STRING")));
    ASSERT_TRUE(waitUntil([] { return storedTexts().contains(QStringLiteral("loud and clear")); })) << log();

    settingsAt(QStringLiteral("presets"));
    click(QStringLiteral("Add Preset"));
    ASSERT_TRUE(desktop::windowHasKeyboard(QStringLiteral("Add Format Preset")));
    ASSERT_TRUE(typeText(QStringLiteral("Loud")));
    // "Add Step" opened by the pointer: Plain Text, then UPPERCASE.
    click(QStringLiteral("Add Step"));
    ASSERT_TRUE(menuShows(tovan_->pid()));
    ASSERT_TRUE(key(QStringLiteral("Down Down Return")));
    click(QStringLiteral("Save"));
    ASSERT_TRUE(desktop::windowHasKeyboard(QStringLiteral("Settings")));

    // Back in the target, the overlay over it; the only row's menu: Copy, Copy as Plain Text,
    // Transform & Copy, then Format & Paste, whose last preset is the new one (Up wraps past
    // "Edit Presets…").
    ASSERT_TRUE(activate(target_->pid()));
    ASSERT_TRUE(waitUntil([&] { return activeWindowPid() == target_->pid(); }));
    ASSERT_TRUE(desktop::openOverlay(*tovan_));
    click(QStringLiteral("Clipboard history"), 3);
    ASSERT_TRUE(menuShows(tovan_->pid()));
    ASSERT_TRUE(key(QStringLiteral("Down Down Down Down Right Up Up Return")));
    EXPECT_TRUE(waitUntil([&] { return target_->lastLine(QStringLiteral("text:")).contains(QStringLiteral("LOUD AND CLEAR")); }))
        << target_->lastLine(QStringLiteral("text:")).toStdString() << "\n" << log();
}
