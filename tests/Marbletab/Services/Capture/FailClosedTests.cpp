// Capture fails closed: while the user's capture rules or excluded applications cannot be read,
// nothing is captured, the user is told why, and capture comes back when they read again or the
// user turns it back on.
#include "CaptureTestSupport.h"
#include "StoreDamage.h"

#include "Marbletab/Models/ClipboardRule.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

QStringList contents(const ClipboardManager::ItemList& items)
{
    QStringList texts;
    for (const auto& item : items)
        texts.append(item->content());
    return texts;
}

// A store whose rules table holds one blocking rule and then goes bad.
void storeABlockingRuleAndDamageIt(CaptureFixture& f)
{
    f.snippets->addRule(std::make_shared<ClipboardRule>(QUuid::createUuid(), QStringLiteral("secret"),
                                                        QStringLiteral("CONFIDENTIAL"), ClipboardRule::RuleAction::block));
    f.close();
    damageRootPage(f.dir.filePath(QStringLiteral("marbletab.store")), ClipboardRule::entity().name());
    f.open();
}

} // namespace

TEST(FailClosed, UnreadableRulesHoldCaptureUntilTheyReadAgain)
{
    CaptureFixture f;
    storeABlockingRuleAndDamageIt(f);
    ASSERT_FALSE(f.snippets->rulesReadable());
    auto& m = f.make();
    m.startMonitoring();

    f.pasteboard.copyText(QStringLiteral("CONFIDENTIAL: merger terms"));
    f.poll();
    f.pasteboard.copyText(QStringLiteral("harmless"));
    f.poll();
    EXPECT_TRUE(m.items().empty());
    EXPECT_TRUE(f.stored().empty());
    EXPECT_TRUE(m.isPrivacyMode());
    EXPECT_TRUE(m.privacy().isCaptureHeld());
    ASSERT_EQ(f.notices.size(), 1) << "told once, not per copy";
    EXPECT_TRUE(f.notices[0].contains(QStringLiteral("capture rules could not be read")));

    // Repaired, the rules read at the next start and apply again. (The hold lifting by itself in
    // the same run is shown with the excluded applications below: SQLite keeps the damaged page.)
    f.close();
    damageRootPage(f.dir.filePath(QStringLiteral("marbletab.store")), ClipboardRule::entity().name());
    f.open();
    auto& again = f.make();
    again.startMonitoring();
    f.pasteboard.copyText(QStringLiteral("CONFIDENTIAL again"));
    f.poll();
    f.pasteboard.copyText(QStringLiteral("plain"));
    f.poll();
    EXPECT_FALSE(again.privacy().isCaptureHeld());
    EXPECT_EQ(contents(again.items()), QStringList{QStringLiteral("plain")});
}

TEST(FailClosed, TheUserCanTurnCaptureBackOnOverUnreadableRules)
{
    CaptureFixture f;
    storeABlockingRuleAndDamageIt(f);
    auto& m = f.make();
    m.startMonitoring();
    f.pasteboard.copyText(QStringLiteral("held back"));
    f.poll();
    ASSERT_TRUE(m.privacy().isCaptureHeld());

    m.setPrivacyMode(false);
    EXPECT_FALSE(m.privacy().isCaptureHeld());
    f.pasteboard.copyText(QStringLiteral("CONFIDENTIAL, captured by choice"));
    f.poll();
    EXPECT_EQ(contents(m.items()), QStringList{QStringLiteral("CONFIDENTIAL, captured by choice")});
    EXPECT_FALSE(m.isPrivacyMode());
    EXPECT_EQ(f.notices.size(), 1);
}

TEST(FailClosed, AnUnreadableExcludedApplicationsListHoldsCaptureToo)
{
    struct Case {
        const char* name;
        std::function<void(CaptureFixture&)> breakIt;
    };
    const Case cases[] = {
        {"a list of another type", [](CaptureFixture& f) { f.settings->set(QStringLiteral("excludedApps"), 42); }},
        {"a settings file kept aside",
         [](CaptureFixture& f) {
             f.settings->set(QStringLiteral("excludedApps"), QStringLiteral("KeePassXC"));
             QFile file(f.settings->filePath());
             ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
             file.write("{\"excludedApps\": \"KeePassXC\"");
             file.close();
             f.settings->reload();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CaptureFixture f;
        c.breakIt(f);
        auto& m = f.make();
        m.startMonitoring();
        f.pasteboard.source = QStringLiteral("KeePassXC");
        f.pasteboard.copyText(QStringLiteral("hunter2"));
        f.poll();
        EXPECT_TRUE(m.items().empty());
        EXPECT_TRUE(m.privacy().isCaptureHeld());
        ASSERT_EQ(f.notices.size(), 1);
        EXPECT_TRUE(f.notices[0].contains(QStringLiteral("excluded applications could not be read")));

        // Written again (as the settings do), the list reads and applies.
        f.settings->set(QStringLiteral("excludedApps"), QStringLiteral("KeePassXC"));
        f.pasteboard.copyText(QStringLiteral("hunter3"));
        f.poll();
        EXPECT_TRUE(m.items().empty()) << "the excluded application is still excluded";
        EXPECT_FALSE(m.privacy().isCaptureHeld());
        f.pasteboard.source = QStringLiteral("Editor");
        f.pasteboard.copyText(QStringLiteral("notes"));
        f.poll();
        EXPECT_EQ(contents(m.items()), QStringList{QStringLiteral("notes")});
    }
}
