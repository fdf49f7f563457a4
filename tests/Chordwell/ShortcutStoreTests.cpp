#include "Chordwell/ShortcutStore.h"
#include "Marbletab/Models/GlobalHotkeyAction.h"
#include "Marbletab/Models/TovanShortcutAction.h"

#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace chordwell;
using Local = TovanShortcutAction;
using LocalTraits = ShortcutActionTraits<TovanShortcutAction>;

namespace {

class ShortcutStoreTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    platform::UserDefaults defaults{dir.filePath(QStringLiteral("settings.json"))};
    const QString key = QStringLiteral("Tovan.localShortcuts");

    nlohmann::json storedJson() const
    {
        const QByteArray data = defaults.data(key).value_or(QByteArray());
        return nlohmann::json::parse(data.constBegin(), data.constEnd());
    }

    // The stored array for the defaults, without the given actions.
    QByteArray defaultsWithout(std::initializer_list<Local> left) const
    {
        nlohmann::ordered_json pairs = nlohmann::ordered_json::array();
        for (Local action : LocalTraits::allCases()) {
            if (std::find(left.begin(), left.end(), action) != left.end())
                continue;
            pairs.push_back(LocalTraits::rawValue(action).toStdString());
            pairs.push_back(LocalTraits::defaultShortcut(action).toJson());
        }
        return QByteArray::fromStdString(pairs.dump());
    }
};

} // namespace

TEST(ShortcutActions, RawValuesOrderAndDefaults)
{
    const auto& all = LocalTraits::allCases();
    ASSERT_EQ(all.size(), 37u);
    EXPECT_EQ(all.front(), Local::filterAll);
    EXPECT_EQ(all.back(), Local::pasteRow9);
    EXPECT_EQ(LocalTraits::fromRawValue(QStringLiteral("filterAll")), Local::filterAll);
    for (const char* bad : {"FilterAll", "pasteRow10", ""})
        EXPECT_FALSE(LocalTraits::fromRawValue(QString::fromLatin1(bad))) << bad;
    EXPECT_EQ(ShortcutActionTraits<GlobalHotkeyAction>::allCases(),
              std::vector<GlobalHotkeyAction>{GlobalHotkeyAction::toggleOverlay});

    QSet<CustomKeyboardShortcut> seen;
    for (Local action : all) {
        EXPECT_EQ(LocalTraits::fromRawValue(LocalTraits::rawValue(action)), action);
        const CustomKeyboardShortcut shortcut = LocalTraits::defaultShortcut(action);
        EXPECT_TRUE(shortcut.hasModifier(Modifier::ctrl | Modifier::alt | Modifier::super));
        EXPECT_FALSE(seen.contains(shortcut)) << LocalTraits::rawValue(action).toStdString();
        seen.insert(shortcut);
    }
    EXPECT_EQ(LocalTraits::defaultShortcut(Local::undoDelete), CustomKeyboardShortcut(6, Modifier::ctrl, {}));
    EXPECT_EQ(LocalTraits::defaultShortcut(Local::undoDelete).displayName, "Ctrl+Z");
    EXPECT_EQ(LocalTraits::displayName(Local::toggleSaved), "Save / Unsave");
    EXPECT_EQ(LocalTraits::category(Local::pasteRow4), "Quick-paste");
}

TEST_F(ShortcutStoreTest, FirstStartWritesEveryDefault)
{
    ShortcutStore<Local> store(key, defaults);
    EXPECT_EQ(store.shortcuts(), ShortcutStore<Local>::defaultShortcuts());
    EXPECT_FALSE(store.lastError());
    const nlohmann::json stored = storedJson();
    ASSERT_EQ(stored.size(), 74u);
    EXPECT_EQ(stored[0], "filterAll");
    EXPECT_EQ(stored[1]["keyCode"], 21);
    EXPECT_EQ(stored[1]["modifiers"], 524288);

    ShortcutStore<GlobalHotkeyAction> global(QStringLiteral("Tovan.GlobalHotkey"), defaults);
    EXPECT_EQ(defaults.data(QStringLiteral("Tovan.GlobalHotkey")),
              QByteArray(R"(["toggleOverlay",{"keyCode":9,"displayName":"Super+Shift+V","modifiers":393216}])"));
}

TEST_F(ShortcutStoreTest, MissingActionsTakeTheirDefaultWithoutRewritingTheValue)
{
    QByteArray stored = defaultsWithout({Local::quickLook});
    // Rebind undo to Alt+Z so the stored pairs are seen to win.
    stored.replace(R"("undoDelete",{"keyCode":6,"displayName":"Ctrl+Z","modifiers":1048576})",
                   R"("undoDelete",{"modifiers":524288,"keyCode":6,"displayName":"Alt+Z"})");
    defaults.set(key, stored);
    ShortcutStore<Local> store(key, defaults);
    EXPECT_FALSE(store.lastError());
    EXPECT_EQ(store.shortcut(Local::quickLook), LocalTraits::defaultShortcut(Local::quickLook));
    EXPECT_EQ(store.shortcut(Local::undoDelete), CustomKeyboardShortcut(6, Modifier::alt, {}));
    EXPECT_EQ(defaults.data(key), stored);
}

TEST_F(ShortcutStoreTest, UnreadableValuesFallBackToDefaultsAndStayUntilTheNextSave)
{
    const QByteArray unreadable[] = {
        "not json",
        R"({"filterAll":{}})",
        R"(["filterAll"])",
        R"(["filterAll",{"keyCode":1,"modifiers":0,"displayName":"x"},"noSuchAction",{"keyCode":1,"modifiers":0,"displayName":"x"}])",
        R"([1,{"keyCode":1,"modifiers":0,"displayName":"x"}])",
        R"(["filterAll",{"keyCode":1,"modifiers":0}])",
    };
    for (const QByteArray& value : unreadable) {
        defaults.set(key, value);
        ShortcutStore<Local> store(key, defaults);
        EXPECT_TRUE(store.lastError()) << value.constData();
        EXPECT_EQ(store.shortcuts(), ShortcutStore<Local>::defaultShortcuts());
        EXPECT_EQ(defaults.data(key), value);

        store.setShortcut(CustomKeyboardShortcut::none(), Local::addTag);
        EXPECT_FALSE(store.lastError());
        EXPECT_EQ(storedJson().size(), 74u);
    }
    // A value of another type counts as absent: defaults are written.
    defaults.set(key, QStringLiteral("text"));
    ShortcutStore<Local> store(key, defaults);
    EXPECT_FALSE(store.lastError());
    EXPECT_EQ(storedJson().size(), 74u);
}

TEST_F(ShortcutStoreTest, AnEmptyArrayMeansDefaultsAndIsLeftAlone)
{
    defaults.set(key, QByteArray("[]"));
    ShortcutStore<Local> store(key, defaults);
    EXPECT_FALSE(store.lastError());
    EXPECT_EQ(store.shortcuts(), ShortcutStore<Local>::defaultShortcuts());
    EXPECT_EQ(defaults.data(key), QByteArray("[]"));
}

TEST_F(ShortcutStoreTest, UnbindingKeepsAnEntryAndLookupsIgnoreTheText)
{
    ShortcutStore<Local> store(key, defaults);
    QSignalSpy changed(&store, &ObservableObject::changed);
    store.setShortcut(CustomKeyboardShortcut::none(), Local::addTag);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(store.shortcut(Local::addTag).isUnbound());
    const nlohmann::json stored = storedJson();
    const auto it = std::find(stored.begin(), stored.end(), "addTag");
    ASSERT_NE(it, stored.end());
    EXPECT_EQ(*(it + 1), nlohmann::json::parse(R"({"keyCode":-1,"displayName":"None","modifiers":0})"));

    EXPECT_EQ(store.actionBoundTo(CustomKeyboardShortcut(6, Modifier::ctrl, QStringLiteral("?"))), Local::undoDelete);
    EXPECT_TRUE(store.isShortcutAssigned(CustomKeyboardShortcut(6, Modifier::ctrl, {}), std::nullopt));
    EXPECT_FALSE(store.isShortcutAssigned(CustomKeyboardShortcut(6, Modifier::ctrl, {}), Local::undoDelete));

    store.setShortcut(CustomKeyboardShortcut(6, Modifier::ctrl, {}), Local::quickLook);
    const auto bound = store.actionBoundTo(CustomKeyboardShortcut(6, Modifier::ctrl, {}));
    EXPECT_TRUE(bound == Local::undoDelete || bound == Local::quickLook);

    store.resetToDefaults();
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(store.shortcuts(), ShortcutStore<Local>::defaultShortcuts());
    ShortcutStore<Local> reread(key, defaults);
    EXPECT_EQ(reread.shortcuts(), ShortcutStore<Local>::defaultShortcuts());
}

TEST_F(ShortcutStoreTest, SlashesAreWrittenEscapedAndReadBack)
{
    ShortcutStore<Local> store(key, defaults);
    store.setShortcut(CustomKeyboardShortcut(44, Modifier::ctrl, QStringLiteral("Ctrl+/")), Local::openHelp);
    EXPECT_TRUE(defaults.data(key)->contains(R"("Ctrl+\/")"));
    ShortcutStore<Local> reread(key, defaults);
    EXPECT_EQ(reread.shortcut(Local::openHelp).displayName, "Ctrl+/");
}
