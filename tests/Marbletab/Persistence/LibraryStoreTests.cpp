// The history store and the library store: order, flush reporting, built-ins, rules, groups.

#include "TempAppStore.h"

#include "Marbletab/Persistence/PersistenceSaveRecovery.h"
#include "Marbletab/Persistence/SnippetManager.h"
#include "Marbletab/Persistence/StorageManager.h"

#include <QFile>
#include <QSignalSpy>

#include <QHash>

#include <functional>

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Members are built in the order they are declared, so the store exists before the container
// opened from it, and the container before the context reference taken from it. They are destroyed
// in reverse.
struct Fixture {
    TempStore store;
    std::unique_ptr<ModelContainer> container = store.open();
    ModelContext& context = container->mainContext();
    int reports = 0;
    // The callback captures this, so a Fixture has to stay where it was built: a copied or moved
    // one would still count into the old object's reports.
    PersistenceSaveRecovery recovery{{}, [this](ModelContext&) { ++reports; }};
};

// The minute becomes the age of the item, so a higher minute means a newer item. It has to lie
// between 0 and 59, since QTime is invalid outside that range. UTC keeps the order independent of
// the machine's time zone.
std::shared_ptr<ClipboardItem> itemAt(const QString& content, int minute, bool pinned = false)
{
    auto item = std::make_shared<ClipboardItem>(QUuid::createUuid(), content, ContentType::text,
                                                QDateTime(QDate(2026, 1, 1), QTime(10, minute), Qt::UTC));
    item->setIsPinned(pinned);
    return item;
}

// Keeps the order of the items, so comparing the result with a literal list checks sorting as well
// as content.
QStringList contents(const std::vector<std::shared_ptr<ClipboardItem>>& items)
{
    QStringList out;
    for (const auto& item : items)
        out << item->content();
    return out;
}

} // namespace

// Pinning outranks age: "new" at minute 5 is the newest item, yet it comes third, after the pinned
// items of minutes 4 and 1. Within each half the newer item leads.
TEST(HistoryStore, LoadsPinnedFirstNewestFirstAndDeletes)
{
    Fixture f;
    StorageManager history(&f.context, &f.recovery);
    // An empty store loads as an empty list and not as a failed load, which is why the presence of
    // a value is checked before the emptiness.
    ASSERT_TRUE(history.loadItems().has_value());
    EXPECT_TRUE(history.loadItems()->empty());
    for (const auto& item : {itemAt(QStringLiteral("old pinned"), 1, true), itemAt(QStringLiteral("new"), 5),
                             itemAt(QStringLiteral("mid"), 3), itemAt(QStringLiteral("new pinned"), 4, true)})
        f.context.insert(item);
    EXPECT_TRUE(history.flush());
    const auto loaded = history.loadItems().value();
    EXPECT_EQ(contents(loaded), (QStringList{QStringLiteral("new pinned"), QStringLiteral("old pinned"),
                                             QStringLiteral("new"), QStringLiteral("mid")}));
    // The result is sorted here by text, so the check covers which items come back and does not
    // depend on the order unpinnedItems uses.
    QStringList unpinned = contents(history.unpinnedItems());
    unpinned.sort();
    EXPECT_EQ(unpinned, (QStringList{QStringLiteral("mid"), QStringLiteral("new")}));

    EXPECT_TRUE(history.remove({}).isEmpty());
    // The ids come back in the order of the argument, not in list order: "new" at index 2 is
    // passed first and returned first. Two of the four rows then remain in the store.
    const QList<QUuid> ids = history.remove({loaded[2], loaded[0]});
    EXPECT_EQ(ids, (QList<QUuid>{loaded[2]->id(), loaded[0]->id()}));
    EXPECT_EQ(savedRows<ClipboardItem>(f.context).size(), 2u);
}

TEST(HistoryStore, FlushReportsOnlyTheFirstFailureOfARun)
{
    Fixture f;
    StorageManager history(&f.context, &f.recovery);
    // With nothing to write, a flush counts as a success.
    EXPECT_TRUE(history.flush());
    // Both armed failures are used up by the next two flushes. The insert has to stay pending
    // after the first one fails, or the second flush would have nothing to write and could not
    // fail. One run of failures gives one report.
    f.container->setFailNextWrites(2);
    f.context.insert(itemAt(QStringLiteral("x"), 1));
    EXPECT_FALSE(history.flush());
    EXPECT_FALSE(history.flush());
    EXPECT_EQ(f.reports, 1);
    // The successful flush ends the run, so the single failure armed next is the first of a new
    // run and raises the count from 1 to 2.
    EXPECT_TRUE(history.flush());
    f.container->setFailNextWrites(1);
    f.context.insert(itemAt(QStringLiteral("y"), 2));
    EXPECT_FALSE(history.flush());
    EXPECT_EQ(f.reports, 2);
}

TEST(HistoryStore, StorageSizeCountsTheStoreFilesOnly)
{
    QTemporaryDir dir;
    const QString store = dir.filePath(QStringLiteral("marbletab.store"));
    // An ASSERT inside a lambda leaves the lambda and not the test. The QFile closes when the
    // lambda returns, so the bytes are on disk before the size is measured.
    auto write = [&](const QString& name, int bytes) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(bytes, 'x'));
    };
    // The directory exists but the store file does not yet, which gives 0 and not an error.
    EXPECT_EQ(StorageManager::storageSize(store), 0);
    // The sizes 100, 10 and 1 add up to 111, so a missing digit tells which file was left out.
    // Files that must not count hold 1000 bytes each, so counting one of them would push the sum
    // past 1000.
    write(QStringLiteral("marbletab.store"), 100);
    write(QStringLiteral("marbletab.store-wal"), 10);
    // Matching is by the start of the file name, so a name that merely continues the store's name
    // counts too. The next file has the same text after a leading dot and does not count.
    write(QStringLiteral("marbletab.storeX"), 1);
    write(QStringLiteral(".marbletab.store-hidden"), 1000);
    write(QStringLiteral("other"), 1000);
    // QFile does not create directories, so this one has to exist before the write. The file in it
    // has exactly the store's name and is still left out, because subfolders are not searched.
    QDir(dir.path()).mkpath(QStringLiteral("sub"));
    write(QStringLiteral("sub/marbletab.store"), 1000);
    EXPECT_EQ(StorageManager::storageSize(store), 111);
    EXPECT_EQ(StorageManager::storageSize(dir.filePath(QStringLiteral("gone/marbletab.store"))), 0);
}

TEST(LibraryStore, SeedsBuiltInsOnceAndInjectedContextsNever)
{
    Fixture f;
    {
        // Without the third argument the manager seeds nothing, even on an empty store.
        SnippetManager plain(&f.context, &f.recovery);
        EXPECT_TRUE(plain.snippets().empty());
        EXPECT_TRUE(plain.smartLists().empty());
    }
    SnippetManager library(&f.context, &f.recovery, true);
    ASSERT_EQ(library.snippets().size(), 3u);
    EXPECT_EQ(library.snippets()[0]->name(), QStringLiteral("Email Signature"));
    // Each built-in asks for the placeholders its text names.
    for (const auto& snippet : library.snippets())
        EXPECT_EQ(snippet->placeholders(), Snippet::extractPlaceholders(snippet->content())) << snippet->name().toStdString();
    EXPECT_EQ(library.snippets()[0]->placeholders().size(), 5);
    EXPECT_EQ(library.snippets()[1]->placeholders(), (QStringList{"name", "points", "next_steps"}));
    EXPECT_EQ(library.snippets()[2]->name(), QStringLiteral("Bug Report Template"));
    ASSERT_EQ(library.rules().size(), 2u);
    EXPECT_EQ(library.rules()[0]->name(), QStringLiteral("Block Passwords"));
    ASSERT_EQ(library.presets().size(), 7u);
    for (size_t i = 0; i < 7; ++i)
        EXPECT_EQ(library.presets()[i]->sortIndex(), static_cast<qint64>(i));
    // Comparing summaries checks the steps and their order without comparing ids or names, which
    // differ between the two presets.
    EXPECT_EQ(library.presets()[5]->summary(), FormatPreset(QUuid(), {}, {TransformStep::trim, TransformStep::kebabCase}, 0).summary());
    ASSERT_EQ(library.smartLists().size(), 1u);
    EXPECT_EQ(library.smartLists()[0]->name(), QStringLiteral("Current App"));
    // An index of -1 sorts the built-in list ahead of lists numbered from 0.
    EXPECT_EQ(library.smartLists()[0]->sortIndex(), -1);
    EXPECT_TRUE(library.collections().empty());
    // Seeding saves its own rows, so no later flush is needed to keep them.
    EXPECT_FALSE(f.context.hasChanges());

    // A second manager on the same context finds the saved rows and adds none, so the counts stay
    // at 3 and 1.
    SnippetManager again(&f.context, &f.recovery, true);
    EXPECT_EQ(again.snippets().size(), 3u);
    EXPECT_EQ(again.smartLists().size(), 1u);

    // The loop walks a copy, because deleteSnippet changes the list that snippets() shows and
    // would upset an iteration over it.
    for (const auto& snippet : std::vector(again.snippets()))
        again.deleteSnippet(snippet);
    SnippetManager third(&f.context, &f.recovery, true);
    EXPECT_EQ(third.snippets().size(), 3u) << "an emptied library gets the built-ins back";

    // The second call finds the group made by the first, so it is fine to call this repeatedly.
    third.ensureSavedGroup();
    third.ensureSavedGroup();
    ASSERT_EQ(third.collections().size(), 1u);
    EXPECT_TRUE(third.collections()[0]->isSystem());
    EXPECT_EQ(third.collections()[0]->name(), QStringLiteral("Saved"));
}

// A library seeded by an earlier version holds two built-ins with empty placeholder lists: they
// get the lists their texts make, and nothing else changes.
TEST(LibraryStore, BuiltInSnippetsStoredWithoutTheirPlaceholdersAreMended)
{
    Fixture f;
    QStringList builtInContents;
    {
        SnippetManager seeded(&f.context, &f.recovery, true);
        // Records the built-in texts in list order for the lookups below, and empties the
        // placeholders of the two built-ins other than "Email Signature", which acts as the
        // unchanged control.
        for (const auto& snippet : seeded.snippets()) {
            builtInContents << snippet->content();
            if (snippet->name() != QLatin1String("Email Signature"))
                snippet->setPlaceholders({});
        }
        // Mending needs both the name and the text of a built-in. The three added snippets each
        // miss that: the first has the right name but a longer text, the second the right text but
        // another name, the third neither.
        const QString meeting = builtInContents[1];
        // Not built-ins any more, or never: left as they are.
        seeded.addSnippet(std::make_shared<Snippet>(QUuid::createUuid(), QStringLiteral("Meeting Follow-up"),
                                                    meeting + QStringLiteral(" {{signature}}")));
        seeded.addSnippet(std::make_shared<Snippet>(QUuid::createUuid(), QStringLiteral("Mine"), meeting));
        seeded.addSnippet(std::make_shared<Snippet>(QUuid::createUuid(), QStringLiteral("Plain"), QStringLiteral("no markers")));
        seeded.flush();
    }
    SnippetManager library(&f.context, &f.recovery, true);
    // Two snippets are named "Meeting Follow-up", so the name alone would merge them. Joining name
    // and text gives a distinct key for each row.
    QHash<QString, QStringList> placeholders;
    for (const auto& snippet : library.snippets())
        placeholders.insert(snippet->name() + u'|' + snippet->content(), snippet->placeholders());
    // Three built-ins plus three added snippets. QHash::value returns an empty list for an unknown
    // key, so this count is what shows that no row was lost or merged before the emptiness checks.
    ASSERT_EQ(placeholders.size(), 6);
    EXPECT_EQ(placeholders.value(QStringLiteral("Meeting Follow-up|") + builtInContents[1]),
              (QStringList{"name", "points", "next_steps"}));
    EXPECT_EQ(placeholders.value(QStringLiteral("Bug Report Template|") + builtInContents[2]),
              (QStringList{"description", "step1", "step2", "step3", "expected", "actual", "os", "browser", "version"}));
    EXPECT_EQ(placeholders.value(QStringLiteral("Email Signature|") + builtInContents[0]).size(), 5);
    EXPECT_TRUE(placeholders.value(QStringLiteral("Meeting Follow-up|") + builtInContents[1] + " {{signature}}").isEmpty());
    EXPECT_TRUE(placeholders.value(QStringLiteral("Mine|") + builtInContents[1]).isEmpty());
    EXPECT_TRUE(placeholders.value(QStringLiteral("Plain|no markers")).isEmpty());
    EXPECT_FALSE(f.context.hasChanges()) << "saved";
}

// A list that cannot be read is not an empty list: nothing is seeded and no second Saved group
// is made.
TEST(LibraryStore, UnreadableListsAreNeverSeeded)
{
    QTemporaryDir dir;
    // The schema holds ClipboardItem alone, so the lists of snippets, rules, presets, smart lists
    // and groups cannot be read from this container. The directory is declared first so that it
    // outlives the container using it.
    ModelContainer container(Schema::of<ClipboardItem>({1, 0, 0}), dir.filePath(QStringLiteral("s.store")));
    PersistenceSaveRecovery recovery({}, [](ModelContext&) {});
    SnippetManager library(&container.mainContext(), &recovery, true);
    library.ensureSavedGroup();
    EXPECT_TRUE(library.snippets().empty());
    EXPECT_TRUE(library.rules().empty());
    EXPECT_TRUE(library.presets().empty());
    EXPECT_TRUE(library.smartLists().empty());
    EXPECT_TRUE(library.collections().empty());
    // Neither the seeding nor ensureSavedGroup may leave an insert pending, as it would be written
    // by a later save.
    EXPECT_FALSE(container.mainContext().hasChanges());
    // A failed read is not a failed save, so it does not mark the context as failing.
    EXPECT_EQ(recovery.failingContextCount(), 0u);
}

TEST(LibraryStore, SaveSnippetRestoresOrRemovesOnFailureAndRefusesStaleSnippets)
{
    Fixture f;
    SnippetManager library(&f.context, &f.recovery);
    auto existing = std::make_shared<Snippet>(QUuid::createUuid(), QStringLiteral("old"), QStringLiteral("c"));
    library.addSnippet(existing);
    existing->setUseCount(4);
    library.flush();

    // The edit is a separate object with the same id as the stored snippet. That shared id is what
    // lets saveSnippet accept it as an edit of existing.
    auto edit = std::make_shared<Snippet>(existing->id(), QStringLiteral("new"), QStringLiteral("d"), QStringLiteral("X"),
                                          QStringList{QStringLiteral("t")}, QStringList{}, true);
    // The write fails after the save was asked for, so the stored snippet has to show its old
    // values again instead of keeping an edit that never reached the store.
    f.container->setFailNextWrites(1);
    EXPECT_THROW(library.saveSnippet(edit, existing), StoreError);
    EXPECT_EQ(existing->name(), QStringLiteral("old"));
    EXPECT_EQ(existing->useCount(), 4);
    EXPECT_FALSE(existing->isFavorite());

    // The same edit goes through once writes work. The use count stays 4, as set on existing,
    // because it is not taken over from the edit.
    library.saveSnippet(edit, existing);
    EXPECT_EQ(existing->name(), QStringLiteral("new"));
    EXPECT_EQ(existing->useCount(), 4);

    // This snippet has another id than existing, so it is refused with SnippetSaveError. No write
    // failure is armed here, which sets it apart from the StoreError cases.
    auto other = std::make_shared<Snippet>(QUuid::createUuid(), QStringLiteral("o"), QStringLiteral("c"));
    EXPECT_THROW(library.saveSnippet(other, existing), SnippetManager::SnippetSaveError);

    f.container->setFailNextWrites(1);
    // A null second argument means a new snippet. When its write fails it is taken out of the
    // context and the list again, so the size stays 1.
    auto created = std::make_shared<Snippet>(QUuid::createUuid(), QStringLiteral("fresh"), QStringLiteral("c"));
    EXPECT_THROW(library.saveSnippet(created, nullptr), StoreError);
    EXPECT_EQ(created->modelContext(), nullptr);
    EXPECT_EQ(library.snippets().size(), 1u);
}

TEST(LibraryStore, PresetMovesAndSmartListRules)
{
    Fixture f;
    SnippetManager library(&f.context, &f.recovery, true);
    // Moves the last preset to the front. The former first one, "Plain Text", slides to index 1,
    // and the sort indexes are renumbered 0 to 6 to match the new order.
    library.movePresets({6}, 0);
    ASSERT_EQ(library.presets().size(), 7u);
    EXPECT_EQ(library.presets()[0]->name(), QStringLiteral("Trim & Collapse"));
    EXPECT_EQ(library.presets()[1]->name(), QStringLiteral("Plain Text"));
    for (size_t i = 0; i < 7; ++i)
        EXPECT_EQ(library.presets()[i]->sortIndex(), static_cast<qint64>(i));
    // The target counts positions before the moved preset is taken out. Moving 0 to 3 puts it in
    // front of the old index 3, which is index 2 once the gap has closed.
    library.movePresets({0}, 3);
    EXPECT_EQ(library.presets()[2]->name(), QStringLiteral("Trim & Collapse"));

    // Deleting the built-in smart list is ignored: the list remains and no change is left pending.
    const auto builtIn = library.smartLists().front();
    library.deleteSmartList(builtIn);
    EXPECT_EQ(library.smartLists().size(), 1u);
    EXPECT_FALSE(f.context.hasChanges());
}

TEST(CaptureRules, RunInPriorityOrderOnTheTextBeforeThem)
{
    Fixture f;
    SnippetManager library(&f.context, &f.recovery, true);
    // An empty optional means the text was blocked, as opposed to a string, which is the text
    // after the rules.
    EXPECT_EQ(library.applyRules(QStringLiteral("my password is x")), std::nullopt);
    EXPECT_EQ(library.applyRules(QStringLiteral("  word  ")), QStringLiteral("word"));
    // The last argument is the priority, and higher numbers run first: 50, then 10, then 5. Each
    // rule works on what the one before it left.
    library.addRule(std::make_shared<ClipboardRule>(QUuid::createUuid(), QStringLiteral("up"), QStringLiteral(".*"),
                                                    ClipboardRule::RuleAction::uppercase, true, 50));
    library.addRule(std::make_shared<ClipboardRule>(QUuid::createUuid(), QStringLiteral("block upper"),
                                                    QStringLiteral("SECRET"), ClipboardRule::RuleAction::block, true, 10));
    library.addRule(std::make_shared<ClipboardRule>(QUuid::createUuid(), QStringLiteral("suffix"), QStringLiteral(".*"),
                                                    ClipboardRule::RuleAction::addSuffix, true, 5));
    // The seeded trimming gives "hello", the rule of priority 50 gives "HELLO", the block finds no
    // "SECRET", and the suffix rule, made without a suffix text, adds nothing.
    EXPECT_EQ(library.applyRules(QStringLiteral(" hello ")), QStringLiteral("HELLO"));
    EXPECT_EQ(library.applyRules(QStringLiteral("a secret")), std::nullopt) << "blocked after upper-casing";
    // With the seeded rules switched off as well, the text passes unchanged, outer spaces and the
    // word password included.
    for (const auto& rule : library.rules())
        rule->setIsEnabled(false);
    EXPECT_EQ(library.applyRules(QStringLiteral(" my password ")), QStringLiteral(" my password "));
}

TEST(Groups, MembershipAddRemovePrune)
{
    Fixture f;
    SnippetManager library(&f.context, &f.recovery);
    library.ensureSavedGroup();
    const QUuid saved = ClipboardCollection::savedGroupID();
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    // The spy starts after the Saved group was made, so that change is not in its count.
    QSignalSpy changed(&library, &SnippetManager::changed);

    // Four calls give two signals: the first a and the first b. The repeated a is already a
    // member, and the last call names a group that does not exist, so both change nothing and stay
    // silent.
    library.addItemToCollection(a, saved);
    library.addItemToCollection(a, saved);
    library.addItemToCollection(b, saved);
    library.addItemToCollection(a, QUuid::createUuid());
    EXPECT_EQ(library.collections()[0]->itemIDs(), (QList<QUuid>{a, b}));
    EXPECT_EQ(changed.count(), 2);
    EXPECT_TRUE(library.isItemInAnyCollection(a));

    // Removing an id that is not a member still signals, unlike adding one that already is, so the
    // count goes from 2 to 3.
    library.removeItemFromCollection(QUuid::createUuid(), saved);
    EXPECT_EQ(changed.count(), 3);
    // The argument is the set of ids that still exist, not the ids to drop. With a and b both
    // present nothing dangles, so the result is false and nothing is left to save. With b alone, a
    // is dropped and the result is true.
    EXPECT_FALSE(library.pruneDanglingItemIDs({a, b}));
    EXPECT_FALSE(f.context.hasChanges());
    EXPECT_TRUE(library.pruneDanglingItemIDs({b}));
    EXPECT_FALSE(library.isItemInAnyCollection(a));
    EXPECT_EQ(savedRows<ClipboardCollection>(f.context).front()->itemIDs(), QList<QUuid>{b});

    auto group = std::make_shared<ClipboardCollection>(QUuid::createUuid(), QStringLiteral("Work"));
    library.addCollection(group);
    library.renameCollection(group, QStringLiteral("Job"));
    EXPECT_EQ(library.collections().size(), 2u);
    // The first group is Saved, and being a system group does not stop its deletion. The renamed
    // group is the one that remains.
    library.deleteCollection(library.collections()[0]);
    ASSERT_EQ(library.collections().size(), 1u);
    EXPECT_EQ(library.collections()[0]->name(), QStringLiteral("Job"));
}

// The library's receivers hear every change of a store: a replaced list as that list's own signal
// and then `changed`, an edited field as `changed` alone.
TEST(LibraryStore, EachChangeSignalsItsOwnListThenChanged)
{
    Fixture f;
    SnippetManager library(&f.context, &f.recovery);
    QStringList heard;
    const std::pair<void (SnippetManager::*)(), QString> signalNames[] = {
        {&SnippetManager::changed, QStringLiteral("changed")},
        {&SnippetManager::snippetsChanged, QStringLiteral("snippets")},
        {&SnippetManager::rulesChanged, QStringLiteral("rules")},
        {&SnippetManager::collectionsChanged, QStringLiteral("groups")},
        {&SnippetManager::presetsChanged, QStringLiteral("presets")},
        {&SnippetManager::smartListsChanged, QStringLiteral("smart lists")},
    };
    // The name is captured by value so that each connection keeps its own text. The receiver lives
    // in the same thread, so the slots run inside the emit and heard is complete, in order of
    // emission, when a call returns.
    for (const auto& [signal, name] : signalNames)
        QObject::connect(&library, signal, &library, [&heard, name] { heard << name; });

    auto snippet = std::make_shared<Snippet>(QUuid::createUuid(), QStringLiteral("s"), QStringLiteral("c"));
    auto rule = std::make_shared<ClipboardRule>(QUuid::createUuid(), QStringLiteral("r"), QStringLiteral(".*"),
                                                ClipboardRule::RuleAction::trim, true, 1);
    auto group = std::make_shared<ClipboardCollection>(QUuid::createUuid(), QStringLiteral("g"));
    auto preset = std::make_shared<FormatPreset>(QUuid::createUuid(), QStringLiteral("p"),
                                                 QList<TransformStep>{TransformStep::trim}, 0);
    auto list = std::make_shared<SmartList>(QStringLiteral("l"), QList<SmartCriterion>{}, SmartMatchMode::all);
    const QStringList listed{QStringLiteral("snippets"), QStringLiteral("changed")};
    const QStringList edited{QStringLiteral("changed")};
    // The cases run in this order on shared objects, so a step that uses, edits or renames
    // something relies on the earlier step that added it.
    const struct {
        const char* change;
        std::function<void()> make;
        QStringList expected;
    } cases[] = {
        {"add a snippet", [&] { library.addSnippet(snippet); }, listed},
        {"use a snippet", [&] { library.useSnippet(snippet); }, edited},
        {"favourite a snippet", [&] { library.toggleFavorite(snippet); }, edited},
        {"add a rule", [&] { library.addRule(rule); }, {QStringLiteral("rules"), QStringLiteral("changed")}},
        {"edit a rule", [&] { library.updateRule(rule); }, {QStringLiteral("rules"), QStringLiteral("changed")}},
        {"add a group", [&] { library.addCollection(group); }, {QStringLiteral("groups"), QStringLiteral("changed")}},
        {"rename a group", [&] { library.renameCollection(group, QStringLiteral("h")); }, edited},
        {"add to a group", [&] { library.addItemToCollection(QUuid::createUuid(), group->id()); }, edited},
        {"add a preset", [&] { library.addPreset(preset); }, {QStringLiteral("presets"), QStringLiteral("changed")}},
        {"move a preset", [&] { library.movePresets({0}, 1); }, {QStringLiteral("presets"), QStringLiteral("changed")}},
        {"add a smart list", [&] { library.addSmartList(list); },
         {QStringLiteral("smart lists"), QStringLiteral("changed")}},
        {"edit a smart list", [&] { library.updateSmartList(list); }, edited},
    };
    // Joined into one std::string, a mismatch prints as readable names in the failure message.
    const auto signalsIn = [](const QStringList& names) { return names.join(QStringLiteral(", ")).toStdString(); };
    for (const auto& step : cases) {
        // Cleared before each step, so a step is judged by its own signals. Moving the sole preset
        // from 0 to 1 leaves it in place, yet both signals are still expected.
        heard.clear();
        step.make();
        EXPECT_EQ(signalsIn(heard), signalsIn(step.expected)) << step.change;
    }
    EXPECT_FALSE(f.context.hasChanges()) << "every change saved";
}
