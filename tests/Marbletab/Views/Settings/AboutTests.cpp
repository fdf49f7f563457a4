// The About tab: the version line, its buttons and what they reach, and the two web links.
#include "SettingsTestSupport.h"

#include "Marbletab/Views/Settings/AboutView.h"
#include "Marbletab/Views/Settings/AboutWebLink.h"

#include <QPushButton>

#include <gtest/gtest.h>

using namespace settingstest;

TEST(AboutInfo, TheVersionLineFallsBackWhereTheBuildSaysNothing)
{
    // Each pair is version, then build. A missing version falls back to 1.0, but an empty one is
    // kept as it is, which gives "Version " with nothing after it. A missing build and an empty
    // one both drop the brackets.
    const std::vector<std::pair<AboutInfo, const char*>> cases{
        {{QStringLiteral("2.1"), QStringLiteral("57")}, "Version 2.1 (57)"},
        {{QStringLiteral("2.1"), QString()}, "Version 2.1"},
        {{QStringLiteral("2.1"), std::nullopt}, "Version 2.1"},
        {{std::nullopt, QStringLiteral("9")}, "Version 1.0 (9)"},
        {{QString(), std::nullopt}, "Version "},
    };
    for (const auto& [info, text] : cases)
        EXPECT_EQ(info.versionText(), QString::fromUtf8(text));
    EXPECT_TRUE(AboutInfo::current().versionText().startsWith(QLatin1String("Version 0.")));
}

TEST(AboutView, ButtonsReachTheirEntriesAndOnlyWhereTheAppHasThem)
{
    Fixture fixture;
    fixture.canCheck = false;
    AboutView::Dependencies deps = fixture.panes().about;
    std::function<void()> updaterChanged;
    // Keeps the callback that the view registers, so the test can play the updater and announce a
    // change itself.
    deps.observeUpdater = [&](QObject*, std::function<void()> changed) { updaterChanged = std::move(changed); };
    deps.showWelcome = {};
    AboutView view(deps, fixture.router);

    EXPECT_TRUE(view.helpButton()->isEnabled());
    EXPECT_FALSE(view.welcomeButton()->isEnabled()) << "an empty entry: a disabled button";
    EXPECT_FALSE(view.updatesButton()->isEnabled());
    fixture.canCheck = true;
    // Calling an empty std::function throws, so the test stops here if the view never registered.
    ASSERT_TRUE(updaterChanged);
    updaterChanged();
    EXPECT_TRUE(view.updatesButton()->isEnabled()) << "follows the updater without reopening the tab";

    view.helpButton()->click();
    view.updatesButton()->click();
    EXPECT_EQ(fixture.helpOpened, 1);
    EXPECT_EQ(fixture.updateChecks, 1);
    // The anchors are computed from the dependencies, not from the view. The welcome entry is
    // absent because showWelcome was emptied above, while the update entry was there even when its
    // button was disabled.
    EXPECT_EQ(AboutView::anchors(deps), (QStringList{QStringLiteral("about.openHelp"), QStringLiteral("about.checkForUpdates"),
                                                     QStringLiteral("about.support"), QStringLiteral("about.privacy")}));
    deps.openHelp = {};
    EXPECT_FALSE(AboutView::anchors(deps).contains(QStringLiteral("about.openHelp")));
}

TEST(AboutView, LinksOpenOnlyHttpsPagesUnderTheSite)
{
    Fixture fixture;
    AboutView view(fixture.panes().about, fixture.router);
    // findChildren returns direct children in the order they were added, so the indexes below also
    // fix the order of the links: Support, then Privacy Policy.
    const QList<AboutWebLink*> links = view.findChildren<AboutWebLink*>();
    ASSERT_EQ(links.size(), 2);
    EXPECT_EQ(links[0]->text(), QStringLiteral("Support"));
    EXPECT_EQ(links[1]->text(), QStringLiteral("Privacy Policy"));
    for (AboutWebLink* link : links) {
        EXPECT_EQ(link->url().scheme(), QStringLiteral("https"));
        EXPECT_EQ(link->toolTip(), link->url().toString());
        EXPECT_EQ(link->accessibleDescription(), QStringLiteral("Opens in your default browser"));
    }
    links[1]->click();
    ASSERT_EQ(fixture.openedURLs.size(), 1);
    EXPECT_EQ(fixture.openedURLs.front(), QUrl(AboutWebLink::baseAddress() + QStringLiteral("privacy.html")));

    // A path that would leave the site forms no address, and such a link does nothing.
    for (const QString& path : {QStringLiteral("../evil.html"), QStringLiteral("a b.html"), QStringLiteral("\nx")})
        EXPECT_FALSE(AboutWebLink::address(path).isValid()) << path.toStdString();
    // This link reports into the same list as the others, so a size that stays at 1 after the
    // click proves that its callback was not called.
    AboutWebLink broken(QStringLiteral("Broken"), QStringLiteral("../x"), [&](const QUrl& url) { fixture.openedURLs << url; });
    broken.click();
    EXPECT_EQ(fixture.openedURLs.size(), 1);
    EXPECT_TRUE(broken.toolTip().isEmpty());
}
