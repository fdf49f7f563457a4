/*
 * Exercises how a shortcut store loads, repairs, changes and saves its bindings. The stored form
 * is one flat JSON array in which action names alternate with shortcut records, and the store
 * reads it when it is constructed, so a test seeds the settings first and creates the store
 * afterwards. Loading fills gaps with defaults without touching the stored bytes, while a change
 * saves the whole set. Tests therefore look both at the store's answers and at the raw value in a
 * settings file of their own.
 */
#include "Chordwell/KeyCodes.h"
#include "Chordwell/ShortcutStore.h"
#include "Marbletab/Models/GlobalHotkeyAction.h"
#include "Marbletab/Models/TovanShortcutAction.h"

#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace chordwell;
using Local = TovanShortcutAction;
using LocalTraits = ShortcutActionTraits<TovanShortcutAction>;

namespace {

// Gives each test a fresh settings file in a temporary directory, so no test sees what another one
// saved. The directory comes first because the settings path is built from it.
class ShortcutStoreTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    platform::UserDefaults defaults{dir.filePath(QStringLiteral("settings.json"))};
    const QString key = QStringLiteral("Tovan.localShortcuts");

    // Reads the settings directly, so a test sees what was saved and not what the store holds in
    // memory. An absent value becomes empty input, on which the parser throws, and that fails the
    // test.
    nlohmann::json storedJson() const
    {
        const QByteArray data = defaults.data(key).value_or(QByteArray());
        return nlohmann::json::parse(data.constBegin(), data.constEnd());
    }

    // The stored array for the defaults, without the given actions.
    QByteArray defaultsWithout(std::initializer_list<Local> left) const
    {
        // The ordered variant keeps the fields of a record in the order toJson gives them; the
        // plain one would sort them by name and no longer match the store's own bytes.
        nlohmann::ordered_json pairs = nlohmann::ordered_json::array();
        for (Local action : LocalTraits::allCases()) {
            if (std::find(left.begin(), left.end(), action) != left.end())
                continue;
            // Name and record are separate neighbouring elements, not a nested pair, so both must
            // be added or both left out.
            pairs.push_back(LocalTraits::rawValue(action).toStdString());
            pairs.push_back(LocalTraits::defaultShortcut(action).toJson());
        }
        // The dump has no spaces, which the text replacement in a later test relies on.
        return QByteArray::fromStdString(pairs.dump());
    }
};

} // namespace

// Checks the action tables the store depends on: names that round-trip, a fixed order, and
// defaults that do not collide.
TEST(ShortcutActions, RawValuesOrderAndDefaults)
{
    const auto& all = LocalTraits::allCases();
    ASSERT_EQ(all.size(), 37u);
    EXPECT_EQ(all.front(), Local::filterAll);
    EXPECT_EQ(all.back(), Local::pasteRow9);
    EXPECT_EQ(LocalTraits::fromRawValue(QStringLiteral("filterAll")), Local::filterAll);
    // Names match exactly: a different case, a row past the ninth and the empty name are all
    // refused.
    for (const char* bad : {"FilterAll", "pasteRow10", ""})
        EXPECT_FALSE(LocalTraits::fromRawValue(QString::fromLatin1(bad))) << bad;
    EXPECT_EQ(ShortcutActionTraits<GlobalHotkeyAction>::allCases(),
              std::vector<GlobalHotkeyAction>{GlobalHotkeyAction::toggleOverlay});

    // Equality and hash ignore the display text, so the set finds two actions sharing the same key
    // and modifiers even when their texts differ.
    QSet<CustomKeyboardShortcut> seen;
    for (Local action : all) {
        EXPECT_EQ(LocalTraits::fromRawValue(LocalTraits::rawValue(action)), action);
        const CustomKeyboardShortcut shortcut = LocalTraits::defaultShortcut(action);
        // The test is for at least one of these modifiers, so Shift alone would not be enough for
        // a default.
        EXPECT_TRUE(shortcut.hasModifier(Modifier::ctrl | Modifier::alt | Modifier::super));
        EXPECT_FALSE(seen.contains(shortcut)) << LocalTraits::rawValue(action).toStdString();
        seen.insert(shortcut);
    }
    // The empty text plays no part in the comparison, which is why the name is checked separately
    // below.
    EXPECT_EQ(LocalTraits::defaultShortcut(Local::undoDelete), CustomKeyboardShortcut(6, Modifier::ctrl, {}));
    EXPECT_EQ(LocalTraits::defaultShortcut(Local::undoDelete).displayName, "Ctrl+Z");
    EXPECT_EQ(LocalTraits::displayName(Local::toggleSaved), "Save / Unsave");
    EXPECT_EQ(LocalTraits::category(Local::pasteRow4), "Quick-paste");
}

// With nothing stored, constructing the store is enough to write the defaults; no setter is
// called.
TEST_F(ShortcutStoreTest, FirstStartWritesEveryDefault)
{
    ShortcutStore<Local> store(key, defaults);
    EXPECT_EQ(store.shortcuts(), ShortcutStore<Local>::defaultShortcuts());
    EXPECT_FALSE(store.lastError());
    const nlohmann::json stored = storedJson();
    // Two elements for each of the 37 actions.
    ASSERT_EQ(stored.size(), 74u);
    EXPECT_EQ(stored[0], "filterAll");
    EXPECT_EQ(stored[1]["keyCode"], 21);
    EXPECT_EQ(stored[1]["modifiers"], 524288);

    // A second store with its own key shares the settings without disturbing the first. Its value
    // is compared byte for byte, which fixes the field order too; 393216 is Super, 262144, plus
    // Shift, 131072.
    ShortcutStore<GlobalHotkeyAction> global(QStringLiteral("Tovan.GlobalHotkey"), defaults);
    EXPECT_EQ(defaults.data(QStringLiteral("Tovan.GlobalHotkey")),
              QByteArray(R"(["toggleOverlay",{"keyCode":9,"displayName":"Super+Shift+V","modifiers":393216}])"));
}

// Shortcuts stored before the key and modifier constants had their Linux names read back as the
// same keys: the value below is what the store wrote for the defaults then.
TEST_F(ShortcutStoreTest, DefaultsStoredByEarlierVersionsReadBackAsTheSameKeys)
{
    // The modifiers are sums of Shift 131072, Super 262144, Alt 524288 and Ctrl 1048576.
    // Super+Alt+K, for example, has 262144 + 524288 = 786432. These numbers live in users'
    // settings, so this text must not be regenerated when a constant changes: the failure is the
    // point.
    const QByteArray stored(
        R"(["filterAll",{"keyCode":21,"displayName":"Alt+4","modifiers":524288},)"
        R"("filterText",{"keyCode":23,"displayName":"Alt+5","modifiers":524288},)"
        R"("filterLinks",{"keyCode":22,"displayName":"Alt+6","modifiers":524288},)"
        R"("filterImages",{"keyCode":26,"displayName":"Alt+7","modifiers":524288},)"
        R"("filterFiles",{"keyCode":28,"displayName":"Alt+8","modifiers":524288},)"
        R"("surfaceHistory",{"keyCode":18,"displayName":"Alt+1","modifiers":524288},)"
        R"("surfaceSaved",{"keyCode":19,"displayName":"Alt+2","modifiers":524288},)"
        R"("surfaceLists",{"keyCode":20,"displayName":"Alt+3","modifiers":524288},)"
        R"("cycleSurfaceForward",{"keyCode":30,"displayName":"Ctrl+]","modifiers":1048576},)"
        R"("cycleSurfaceBackward",{"keyCode":33,"displayName":"Ctrl+[","modifiers":1048576},)"
        R"("deleteSelected",{"keyCode":51,"displayName":"Ctrl+Backspace","modifiers":1048576},)"
        R"("undoDelete",{"keyCode":6,"displayName":"Ctrl+Z","modifiers":1048576},)"
        R"("quickLook",{"keyCode":16,"displayName":"Ctrl+Y","modifiers":1048576},)"
        R"("toggleChrome",{"keyCode":17,"displayName":"Ctrl+Alt+T","modifiers":1572864},)"
        R"("openSettings",{"keyCode":43,"displayName":"Ctrl+,","modifiers":1048576},)"
        R"("focusSearchAlt",{"keyCode":3,"displayName":"Ctrl+F","modifiers":1048576},)"
        R"("toggleClickPaste",{"keyCode":35,"displayName":"Ctrl+Shift+P","modifiers":1179648},)"
        R"("toggleKeepOpen",{"keyCode":40,"displayName":"Super+Alt+K","modifiers":786432},)"
        R"("openHelp",{"keyCode":4,"displayName":"Ctrl+Shift+H","modifiers":1179648},)"
        R"("addTag",{"keyCode":17,"displayName":"Ctrl+T","modifiers":1048576},)"
        R"("addToQueue",{"keyCode":12,"displayName":"Alt+Q","modifiers":524288},)"
        R"("toggleSaved",{"keyCode":1,"displayName":"Ctrl+S","modifiers":1048576},)"
        R"("copyOnly",{"keyCode":8,"displayName":"Ctrl+C","modifiers":1048576},)"
        R"("selectAll",{"keyCode":0,"displayName":"Ctrl+A","modifiers":1048576},)"
        R"("togglePrivacy",{"keyCode":35,"displayName":"Ctrl+Alt+P","modifiers":1572864},)"
        R"("toggleSort",{"keyCode":1,"displayName":"Ctrl+Alt+S","modifiers":1572864},)"
        R"("toggleSnippets",{"keyCode":1,"displayName":"Super+Alt+S","modifiers":786432},)"
        R"("openPasteQueue",{"keyCode":12,"displayName":"Ctrl+Alt+Q","modifiers":1572864},)"
        R"("pasteRow1",{"keyCode":18,"displayName":"Ctrl+1","modifiers":1048576},)"
        R"("pasteRow2",{"keyCode":19,"displayName":"Ctrl+2","modifiers":1048576},)"
        R"("pasteRow3",{"keyCode":20,"displayName":"Ctrl+3","modifiers":1048576},)"
        R"("pasteRow4",{"keyCode":21,"displayName":"Ctrl+4","modifiers":1048576},)"
        R"("pasteRow5",{"keyCode":23,"displayName":"Ctrl+5","modifiers":1048576},)"
        R"("pasteRow6",{"keyCode":22,"displayName":"Ctrl+6","modifiers":1048576},)"
        R"("pasteRow7",{"keyCode":26,"displayName":"Ctrl+7","modifiers":1048576},)"
        R"("pasteRow8",{"keyCode":28,"displayName":"Ctrl+8","modifiers":1048576},)"
        R"("pasteRow9",{"keyCode":25,"displayName":"Ctrl+9","modifiers":1048576}])");
    defaults.set(key, stored);
    ShortcutStore<Local> store(key, defaults);
    EXPECT_FALSE(store.lastError());
    EXPECT_EQ(store.shortcuts(), ShortcutStore<Local>::defaultShortcuts());
    // Compared through the named constants, so renumbering a key or a modifier fails here: key 40
    // has to remain K, and 786432 has to remain Super with Alt.
    EXPECT_EQ(store.shortcut(Local::toggleKeepOpen), CustomKeyboardShortcut(Key::k, Modifier::super | Modifier::alt, {}));
    EXPECT_EQ(store.shortcut(Local::toggleChrome), CustomKeyboardShortcut(Key::t, Modifier::ctrl | Modifier::alt, {}));
}

// A stored set may lack an action that a user's settings never contained. The gap is filled in
// memory, and the saved bytes wait for the next change.
TEST_F(ShortcutStoreTest, MissingActionsTakeTheirDefaultWithoutRewritingTheValue)
{
    // Leaves out one action, so 36 pairs are stored and one has to come from the defaults.
    QByteArray stored = defaultsWithout({Local::quickLook});
    // Rebind undo to Alt+Z so the stored pairs are seen to win.
    stored.replace(R"("undoDelete",{"keyCode":6,"displayName":"Ctrl+Z","modifiers":1048576})",
                   R"("undoDelete",{"modifiers":524288,"keyCode":6,"displayName":"Alt+Z"})");
    defaults.set(key, stored);
    ShortcutStore<Local> store(key, defaults);
    EXPECT_FALSE(store.lastError());
    EXPECT_EQ(store.shortcut(Local::quickLook), LocalTraits::defaultShortcut(Local::quickLook));
    EXPECT_EQ(store.shortcut(Local::undoDelete), CustomKeyboardShortcut(6, Modifier::alt, {}));
    // A rewrite would show in two ways: the missing action would appear, and the rebound record,
    // deliberately given another field order, would return to the store's own order.
    EXPECT_EQ(defaults.data(key), stored);
}

// One bad element discards the whole value, even when other pairs in it are well formed. The old
// bytes are kept until a save replaces them.
TEST_F(ShortcutStoreTest, UnreadableValuesFallBackToDefaultsAndStayUntilTheNextSave)
{
    // In order: no JSON, an object in place of the array, a name without its record, an unknown
    // action after a valid pair, a number as the name, and a record without its display text.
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

        // The save clears the error and writes the complete set. The unbound action keeps its
        // pair, so the size is again 74.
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

// An empty array is valid and merely lacks every action, so it follows the rule for missing
// actions, unlike an absent value, for which defaults are written.
TEST_F(ShortcutStoreTest, AnEmptyArrayMeansDefaultsAndIsLeftAlone)
{
    defaults.set(key, QByteArray("[]"));
    ShortcutStore<Local> store(key, defaults);
    EXPECT_FALSE(store.lastError());
    EXPECT_EQ(store.shortcuts(), ShortcutStore<Local>::defaultShortcuts());
    EXPECT_EQ(defaults.data(key), QByteArray("[]"));
}

// Covers changes after loading: unbinding, lookup by combination, two actions on one combination,
// and reset.
TEST_F(ShortcutStoreTest, UnbindingKeepsAnEntryAndLookupsIgnoreTheText)
{
    ShortcutStore<Local> store(key, defaults);
    // Attached after construction, so the count covers the later changes alone.
    QSignalSpy changed(&store, &ObservableObject::changed);
    store.setShortcut(CustomKeyboardShortcut::none(), Local::addTag);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(store.shortcut(Local::addTag).isUnbound());
    const nlohmann::json stored = storedJson();
    const auto it = std::find(stored.begin(), stored.end(), "addTag");
    ASSERT_NE(it, stored.end());
    // Being unbound is stored as a record with key code -1. Dropping the pair instead would bring
    // the default back at the next load.
    EXPECT_EQ(*(it + 1), nlohmann::json::parse(R"({"keyCode":-1,"displayName":"None","modifiers":0})"));

    EXPECT_EQ(store.actionBoundTo(CustomKeyboardShortcut(6, Modifier::ctrl, QStringLiteral("?"))), Local::undoDelete);
    EXPECT_TRUE(store.isShortcutAssigned(CustomKeyboardShortcut(6, Modifier::ctrl, {}), std::nullopt));
    // The second argument names an action to leave out of the search, so an action does not
    // conflict with its own shortcut.
    EXPECT_FALSE(store.isShortcutAssigned(CustomKeyboardShortcut(6, Modifier::ctrl, {}), Local::undoDelete));

    // The store accepts a combination that already has an owner; refusing one is left to its
    // callers. Either owner is then a valid answer to the lookup.
    store.setShortcut(CustomKeyboardShortcut(6, Modifier::ctrl, {}), Local::quickLook);
    const auto bound = store.actionBoundTo(CustomKeyboardShortcut(6, Modifier::ctrl, {}));
    EXPECT_TRUE(bound == Local::undoDelete || bound == Local::quickLook);

    store.resetToDefaults();
    // Two single changes and one reset. The reset signals once, however many bindings it restores.
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(store.shortcuts(), ShortcutStore<Local>::defaultShortcuts());
    // A second store on the same key proves that the reset reached the settings and not just
    // memory.
    ShortcutStore<Local> reread(key, defaults);
    EXPECT_EQ(reread.shortcuts(), ShortcutStore<Local>::defaultShortcuts());
}

// JSON allows a slash with or without a backslash, and nlohmann's dump leaves it bare, so the
// escaped form is something the store has to produce itself.
TEST_F(ShortcutStoreTest, SlashesAreWrittenEscapedAndReadBack)
{
    ShortcutStore<Local> store(key, defaults);
    store.setShortcut(CustomKeyboardShortcut(44, Modifier::ctrl, QStringLiteral("Ctrl+/")), Local::openHelp);
    // Looks at the raw bytes, because parsing would remove the backslash and hide the difference.
    EXPECT_TRUE(defaults.data(key)->contains(R"("Ctrl+\/")"));
    ShortcutStore<Local> reread(key, defaults);
    // Compares the text itself, since shortcut equality would ignore a damaged one.
    EXPECT_EQ(reread.shortcut(Local::openHelp).displayName, "Ctrl+/");
}
