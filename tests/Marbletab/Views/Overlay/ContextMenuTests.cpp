// The item context menu: its entries per item kind and state, its targets, and what each command
// calls.
#include "Marbletab/Views/Overlay/ItemContextMenu.h"
#include "Marbletab/Views/Overlay/ItemContextMenuModel.h"
#include "OverlayTestSupport.h"
#include "Platform/ObjectStore/ObjectStore.h"

#include <QTemporaryDir>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace overlaytest;
using Entry = ItemContextMenuModel::Entry;
using Inputs = ItemContextMenuModel::Inputs;

namespace {

// One line per entry, submenus indented: "Title", "Title [symbol]", "Title (tip)", "Title ⌫"
// (destructive), "Title ⇥ shortcut", "—" for a divider.
QStringList describe(const std::vector<Entry>& entries, const QString& indent = {})
{
    // Optional parts are appended in a fixed order, symbol, tip, destructive mark, shortcut, so
    // one expected string pins the whole entry: a destructive "Delete 3" bound to Ctrl+Del reads
    // "Delete 3 ⌫ ⇥ Ctrl+Del".
    QStringList lines;
    for (const Entry& entry : entries) {
        if (entry.kind == Entry::Kind::divider) {
            lines << indent + "—";
            continue;
        }
        QString line = indent + entry.title;
        if (!entry.symbol.isEmpty())
            line += " [" + entry.symbol + "]";
        if (!entry.toolTip.isEmpty())
            line += " (" + entry.toolTip + ")";
        if (entry.destructive)
            line += " ⌫";
        if (!entry.shortcutText.isEmpty())
            line += " ⇥ " + entry.shortcutText;
        lines << line;
        // A submenu's own line comes first and its children follow, two spaces deeper per level,
        // so the nested menu becomes one flat list that compares in order.
        if (entry.kind == Entry::Kind::submenu)
            lines << describe(entry.children, indent + "  ");
    }
    return lines;
}

// Baseline for the tests: one stored text item with a tag, a preset, both kinds of group and a tag
// candidate. Callers change single fields of a copy, so a difference in the menu comes from that
// field. The group ids are random on each call, which is harmless because describe() does not
// print them.
Inputs textItem()
{
    Inputs in;
    in.itemTags = {"work"};
    in.presets = {{"Quote", "Prefix lines → Trim"}};
    in.savedGroup = ItemContextMenuModel::Group{QUuid::createUuid(), "Saved", "bookmark"};
    in.namedGroups = {{QUuid::createUuid(), "Clients & Co", "star.fill"}};
    in.tagCandidates = {"invoice"};
    return in;
}

// Children of "Transform & Copy", already indented as describe() prints them; each case supplies
// the parent line itself.
const QStringList kTransforms{"  UPPERCASE", "  lowercase", "  Title Case", "  camelCase", "  snake_case",
                              "  kebab-case"};

// Flattens shared fragments and literal lists into one expected menu, so a case spells out only
// what is particular to it.
QStringList join(std::initializer_list<QStringList> parts)
{
    QStringList all;
    for (const QStringList& part : parts)
        all << part;
    return all;
}

} // namespace

TEST(ContextMenu, EntriesForEachKindAndState)
{
    struct Case {
        const char* name;
        Inputs inputs;
        QStringList menu;
    };
    Inputs multi = textItem();
    // The count goes into the titles of commands that act on all targets ("Add 3 to Queue",
    // "Delete 3"), while "Edit" and the tag submenus stay as they are for one item. More than one
    // target also brings in the reversed paste and drops "Split into Queue…".
    multi.targetCount = 3;
    multi.isSaved = true;
    multi.canUndoDelete = true;
    // Quick Look is bound although the expected menu has no entry for it, so a binding alone adds
    // nothing. The reversed paste shows Shift+Return without any binding in this list.
    multi.shortcuts = {{TovanShortcutAction::copyOnly, "Ctrl+C"},        {TovanShortcutAction::toggleSaved, "Ctrl+S"},
                       {TovanShortcutAction::addToQueue, "Alt+Q"},       {TovanShortcutAction::addTag, "Ctrl+T"},
                       {TovanShortcutAction::deleteSelected, "Ctrl+Del"}, {TovanShortcutAction::undoDelete, "Ctrl+Z"},
                       {TovanShortcutAction::quickLook, "Ctrl+Y"}};
    Inputs image = textItem();
    // The presets are still in the inputs, so it is the item's kind alone that removes "Format &
    // Paste" and "Split into Queue…". The transforms stay.
    image.isTextLike = false;
    Inputs emptyText = textItem();
    emptyText.hasText = false;
    emptyText.canUndoDelete = true; // no shortcut bound
    Inputs noPresets = textItem();
    // Without presets the whole "Format & Paste" submenu goes, "Edit Presets…" included. "Add to
    // Group" and "Add Tag" survive because they still offer "New Group…" and "New Tag…", and
    // "Remove Tag" disappears with the last tag.
    noPresets.presets.clear();
    noPresets.savedGroup.reset();
    noPresets.namedGroups.clear();
    noPresets.tagCandidates.clear();
    noPresets.itemTags.clear();
    Inputs detached = textItem();
    // Saving, grouping, tagging, splitting's neighbour "Edit" and the tag submenus go, while
    // copying, queueing and "Delete" stay. The model keeps the dividers on both sides of the
    // emptied save section, hence two in a row in the expected list.
    detached.inStore = false;

    const QStringList formatMenu{"Format & Paste", "  Quote (Prefix lines → Trim)", "  —", "  Edit Presets…"};
    const QStringList groupMenu{"  Saved [bookmark]", "  —", "  Clients & Co [star.fill]", "  —", "  New Group… [plus]"};
    const QStringList tagMenus{"Add Tag", "  New Tag…", "  —", "  invoice", "Remove Tag", "  work"};
    const std::vector<Case> cases{
        {"one text item", textItem(),
         join({{"Copy", "Copy as Plain Text", "Transform & Copy"}, kTransforms, formatMenu, {"—", "Save", "Add to Group"},
               groupMenu, {"—", "Add to Queue", "Split into Queue…", "Edit"}, tagMenus, {"—", "Delete ⌫"}})},
        // Entries that do what an overlay key does show that key, wherever they are.
        {"three selected, clicked one saved, keys bound", multi,
         join({{"Copy ⇥ Ctrl+C", "Copy as Plain Text", "Paste 3 in Reverse Order ⇥ Shift+Return", "Transform & Copy"},
               kTransforms, formatMenu, {"—", "Remove 3 from Saved ⇥ Ctrl+S", "Add 3 to Group"}, groupMenu,
               {"—", "Add 3 to Queue ⇥ Alt+Q", "Edit", "Add Tag", "  New Tag… ⇥ Ctrl+T", "  —", "  invoice",
                "Remove Tag", "  work"},
               {"—", "Delete 3 ⌫ ⇥ Ctrl+Del", "Undo Delete ⇥ Ctrl+Z"}})},
        {"an image", image,
         join({{"Copy", "Copy as Plain Text", "Transform & Copy"}, kTransforms, {"—", "Save", "Add to Group"}, groupMenu,
               {"—", "Add to Queue", "Edit"}, tagMenus, {"—", "Delete ⌫"}})},
        {"empty text, undo unbound", emptyText,
         join({{"Copy", "Copy as Plain Text", "Transform & Copy"}, kTransforms, {"—", "Save", "Add to Group"}, groupMenu,
               {"—", "Add to Queue", "Edit"}, tagMenus, {"—", "Delete ⌫", "Undo Delete"}})},
        {"no presets, groups or tags", noPresets,
         join({{"Copy", "Copy as Plain Text", "Transform & Copy"}, kTransforms,
               {"—", "Save", "Add to Group", "  —", "  New Group… [plus]", "—", "Add to Queue", "Split into Queue…",
                "Edit", "Add Tag", "  New Tag…", "—", "Delete ⌫"}})},
        // Nothing that would change an item that is no longer stored.
        {"no longer in the store", detached,
         join({{"Copy", "Copy as Plain Text", "Transform & Copy"}, kTransforms, formatMenu,
               {"—", "—", "Add to Queue", "Split into Queue…", "—", "Delete ⌫"}})},
    };
    // The trace names the failing row, and EXPECT lets the remaining rows run. Lists are compared
    // by order and length, so a stray or missing divider fails too.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(describe(ItemContextMenuModel::build(c.inputs)), c.menu);
    }
}

TEST(ContextMenu, TargetsCandidatesTransformsAndStoreMembership)
{
    const ItemList shown = items(5);
    // The ids are given out of order, and a QSet has no order of its own, so the sorted result
    // below can only come from the order of the shown list.
    const QSet<QUuid> three{shown[3]->id(), shown[1]->id(), shown[4]->id()};
    EXPECT_EQ(ItemContextMenuModel::contextTargets(shown[4], three, shown), ItemList({shown[1], shown[3], shown[4]}));
    // A click outside the selection ignores the selection and targets the clicked item alone.
    EXPECT_EQ(ItemContextMenuModel::contextTargets(shown[0], three, shown), ItemList({shown[0]}));
    EXPECT_EQ(ItemContextMenuModel::contextTargets(shown[1], {shown[1]->id()}, shown), ItemList({shown[1]}));
    // A right press on a selected row must leave the selection alone, or a menu for several items
    // could never be opened; a press on any other row selects it.
    EXPECT_FALSE(ItemContextMenuModel::rightPressSelectsRow(shown[1]->id(), three));
    EXPECT_TRUE(ItemContextMenuModel::rightPressSelectsRow(shown[0]->id(), three));

    QStringList twelve;
    for (int i = 0; i < 12; ++i)
        twelve << QStringLiteral("tag%1").arg(i);
    // At most ten candidates are offered, taken from the front in their given order: tag0 to tag9
    // of the twelve.
    EXPECT_EQ(ItemContextMenuModel::addTagCandidates(twelve, {}), twelve.mid(0, 10));
    // Tags the item already has are left out regardless of case: "work" removes "Work" and "IDEAS"
    // removes "Ideas", leaving "home".
    EXPECT_EQ(ItemContextMenuModel::addTagCandidates({"Work", "home", "Ideas"}, {"work", "IDEAS"}),
              QStringList({"home"}));

    using T = ItemContextMenuModel::Transform;
    // Outer spaces, a tab, a line break, mixed case and an ß in one string. The first three
    // transforms must keep all whitespace, and uppercase turns ß into SS, so the text may grow.
    // The last three split at whitespace and drop the outer spaces: hello, World, Straße, Next,
    // Line join to "helloWorldStraßeNextLine".
    const QString text = QStringLiteral("  hello wORLD\tstraße\nNEXT line ");
    const std::vector<std::pair<T, QString>> transforms{
        {T::uppercase, "  HELLO WORLD\tSTRASSE\nNEXT LINE "},
        {T::lowercase, "  hello world\tstraße\nnext line "},
        {T::titleCase, "  Hello World\tStraße\nNext Line "},
        {T::camelCase, "helloWorldStraßeNextLine"},
        {T::snakeCase, "hello_world_straße_next_line"},
        {T::kebabCase, "hello-world-straße-next-line"},
    };
    for (const auto& [transform, expected] : transforms)
        EXPECT_EQ(ItemContextMenuModel::transformed(transform, text), expected)
            << ItemContextMenuModel::transformTitle(transform).toStdString();

    // Declared before the container so that it is destroyed after it; the store file lives in this
    // directory.
    QTemporaryDir dir;
    platform::ModelContainer container(platform::Schema::of<ClipboardItem>({1, 0, 0}), dir.filePath("t.store"));
    const ItemPtr stored = item(QStringLiteral("kept"));
    // Membership follows insert and remove at once, with no save in between. The local pointer
    // keeps the item alive after its removal, so it can still be asked.
    EXPECT_FALSE(ItemContextMenuModel::isInStore(*stored));
    container.mainContext().insert(stored);
    EXPECT_TRUE(ItemContextMenuModel::isInStore(*stored));
    container.mainContext().remove(stored);
    EXPECT_FALSE(ItemContextMenuModel::isInStore(*stored));
}

namespace {

// Records every call the commands make.
struct Recorder {
    QStringList calls;
    // The flags are answers the menu gets from its callbacks. The lambdas read them when called,
    // so a test can change one after the menu has been built.
    bool saved = false;
    bool autoPaste = true;
    bool altHeld = false;
    bool written = true;
    std::optional<PastePreparation> committed;

    // The lambdas capture this, so the recorder must stay in place and outlive the menu; the tests
    // declare it first for that reason.
    ItemContextMenu::Actions actions()
    {
        ItemContextMenu::Actions a;
        a.copyTextWithFeedback = [this](const QString& text, const QString& detail) {
            calls << "copyText " + text + " · " + detail;
        };
        a.commitReversedBatch = [this](const ItemList& items, const ItemPtr& anchor,
                                       std::function<void(const PastePreparation&)> done) {
            calls << QStringLiteral("commitReversed %1 anchor %2").arg(items.size()).arg(anchor->content());
            // Reports every item as prepared and always asks for a paste, calling back before it
            // returns. A test that then sees shouldPaste false knows the menu turned it off
            // itself.
            done(PastePreparation{int(items.size()), int(items.size()), true, std::nullopt});
        };
        a.writeFormatted = [this](const ItemPtr&, int index) {
            calls << QStringLiteral("writeFormatted %1").arg(index);
            return written;
        };
        a.isSaved = [this](const ClipboardItem&) { return saved; };
        a.addToGroup = [this](const ItemList& items, const QUuid&) { calls << QStringLiteral("addToGroup %1").arg(items.size()); };
        a.edit = [this](const ItemPtr& item) { calls << "edit " + item->content(); };
        a.addTag = [this](const ItemPtr&, const QString& tag) { calls << "addTag " + tag; };
        a.removeTag = [this](const ItemPtr&, const QString& tag) { calls << "removeTag " + tag; };
        a.deleteItems = [this](const ItemList& items) { calls << QStringLiteral("delete %1").arg(items.size()); };
        a.enqueue = [this](const ItemList& items) { calls << QStringLiteral("enqueue %1").arg(items.size()); };
        a.copyAndToast = [this](const ItemPtr& item) { calls << "copyAndToast " + item->content(); };
        a.applySaved = [this](const ItemList& items, bool value) {
            // The bool is formatted as a number: "applySaved 3 0" means three items set to not
            // saved.
            calls << QStringLiteral("applySaved %1 %2").arg(items.size()).arg(value);
        };
        // Leaves no line in calls; its outcome shows in committed, where a failed write gives a
        // prepared count of 0.
        a.singlePreparation = [](const ItemPtr&, bool copied, bool shouldPaste) {
            return PastePreparation{copied ? 1 : 0, 1, shouldPaste, std::nullopt};
        };
        a.completeOverlayCommit = [this](const PastePreparation& p) {
            committed = p;
            calls << "complete";
        };
        a.openPresetSettings = [this] { calls << "openPresetSettings"; };
        a.presentGroupManagement = [this](const ItemList& items) { calls << QStringLiteral("manageGroups %1").arg(items.size()); };
        a.openSplitCard = [this](const ItemPtr& item) { calls << "split " + item->content(); };
        a.openAddTagSheet = [this](const ItemPtr& item) { calls << "newTag " + item->content(); };
        a.undoDelete = [this] { calls << "undo"; };
        a.autoPasteOnEnter = [this] { return autoPaste; };
        a.altHeld = [this] { return altHeld; };
        return a;
    }
};

// Builds a bare entry so that run() can be tested for commands the built menu may not contain.
// Commands with an argument need it filled in by the caller: transform and title, tag, or
// presetIndex.
Entry command(ItemContextMenuModel::Command c)
{
    Entry entry;
    entry.kind = Entry::Kind::button;
    entry.command = c;
    return entry;
}

} // namespace

TEST(ContextMenu, CommandsActOnTheItemOrTheTargets)
{
    using C = ItemContextMenuModel::Command;
    const ItemList shown{item("first"), item("second"), item("third")};
    // The middle item is clicked so that the log tells the two scopes apart: "second" marks
    // commands on the clicked item, and a count of 3 marks commands on all targets.
    const ItemPtr clicked = shown[1];

    Recorder r;
    r.autoPaste = false;
    ItemContextMenu menu(ItemContextMenuModel::build(textItem()), clicked, shown, r.actions());
    menu.run(command(C::copy));
    menu.run(command(C::copyPlainText));
    Entry upper = command(C::transform);
    upper.transform = ItemContextMenuModel::Transform::uppercase;
    // The title doubles as the detail of the copy feedback, which gives "copyText SECOND ·
    // UPPERCASE".
    upper.title = "UPPERCASE";
    menu.run(upper);
    // The batch goes out with the clicked item as anchor, and its callback leads on to
    // completeOverlayCommit. The recorder calls back at once, so committed is already set on the
    // next line.
    menu.run(command(C::pasteReversed));
    ASSERT_TRUE(r.committed);
    EXPECT_FALSE(r.committed->shouldPaste) << "with paste on Return off the batch is only copied";
    r.saved = true; // read when the entry is chosen
    menu.run(command(C::toggleSaved));
    menu.run(command(C::addToQueue));
    Entry tag = command(C::removeTag);
    tag.tag = "work";
    menu.run(tag);
    menu.run(command(C::splitIntoQueue));
    menu.run(command(C::newTag));
    menu.run(command(C::edit));
    menu.run(command(C::newGroup));
    menu.run(command(C::remove));
    menu.run(command(C::undoDelete));
    menu.run(command(C::editPresets));
    // One comparison of the whole log proves that each command made exactly its own calls, in
    // order and without extras.
    EXPECT_EQ(r.calls, QStringList({"copyAndToast second", "copyText second · Plain text", "copyText SECOND · UPPERCASE",
                                    "commitReversed 3 anchor second", "complete", "applySaved 3 0", "enqueue 3",
                                    "removeTag work", "split second", "newTag second", "edit second",
                                    "manageGroups 3", "delete 3", "undo", "openPresetSettings"}));
}

TEST(ContextMenu, PresetsFollowAltAndAReversedPasteNeedsTwoTargets)
{
    using C = ItemContextMenuModel::Command;
    const ItemPtr it = item("text");
    Entry preset = command(C::formatPreset);
    preset.presetIndex = 0;

    Recorder pastes;
    // If presets followed this setting, shouldPaste below would be false.
    pastes.autoPaste = false; // plays no part for presets
    ItemContextMenu(ItemContextMenuModel::build(textItem()), it, {it}, pastes.actions()).run(preset);
    ASSERT_TRUE(pastes.committed);
    EXPECT_TRUE(pastes.committed->shouldPaste);
    EXPECT_EQ(pastes.committed->preparedCount, 1);

    Recorder empty;
    // Paste on Return keeps its default of true here, so only Alt can be what stops the paste. The
    // failed write is independent of that: the commit still completes, with a count of 0 and a
    // detail text to explain it.
    empty.altHeld = true;
    empty.written = false;
    ItemContextMenu(ItemContextMenuModel::build(textItem()), it, {it}, empty.actions()).run(preset);
    ASSERT_TRUE(empty.committed);
    EXPECT_FALSE(empty.committed->shouldPaste) << "Alt held copies without pasting";
    EXPECT_EQ(empty.committed->preparedCount, 0);
    EXPECT_EQ(empty.committed->detail, ItemContextMenu::kEmptyPresetDetail);

    Recorder single;
    ItemContextMenu(ItemContextMenuModel::build(textItem()), it, {it}, single.actions()).run(command(C::pasteReversed));
    EXPECT_TRUE(single.calls.isEmpty()) << "fewer than two targets: nothing happens";
}

TEST(ContextMenu, MenuShowsEntriesAsWrittenAndRunsThem)
{
    Inputs in = textItem();
    in.namedGroups = {{QUuid::createUuid(), "Clients & Co", "star.fill"}};
    // Markup characters and ampersands in both title and summary, because the two are shown in
    // different ways and need different escaping.
    in.presets = {{"<b>Bold</b> & co", "Trim & <wrap> → B"}};
    in.canUndoDelete = true;
    in.shortcuts = {{TovanShortcutAction::undoDelete, "Ctrl+Z"}};
    const ItemPtr it = item("text");
    Recorder r;
    ItemContextMenu menu(ItemContextMenuModel::build(in), it, {it}, r.actions());

    QStringList titles;
    QAction* remove = nullptr;
    QAction* undo = nullptr;
    for (QAction* action : menu.actions()) {
        titles << action->text();
        // "Delete" has no shortcut bound and matches exactly; the undo entry carries its shortcut
        // in the text after a tab, so it is found by prefix.
        if (action->text() == "Delete")
            remove = action;
        if (action->text().startsWith("Undo Delete"))
            undo = action;
    }
    EXPECT_TRUE(titles.contains("Undo Delete\tCtrl+Z"));
    ASSERT_TRUE(remove && undo);
    // The key is only text in the menu's shortcut column. Set on the action as well, it would make
    // Qt handle the same key a second time.
    EXPECT_TRUE(undo->shortcut().isEmpty()) << "the overlay's key handling owns the shortcut";

    QMenu* groups = nullptr;
    QMenu* presets = nullptr;
    for (QAction* action : menu.actions()) {
        if (action->text() == "Add to Group")
            groups = action->menu();
        // Titles are looked up in escaped form: Qt takes a single & as a mnemonic marker and draws
        // && as one ampersand.
        if (action->text() == "Format && Paste")
            presets = action->menu();
    }
    ASSERT_TRUE(groups && presets);
    // Dividers count as actions too, so index 2 is the first named group, after "Saved" and a
    // divider.
    EXPECT_EQ(groups->actions()[2]->text(), "Clients && Co") << "an ampersand is no mnemonic";
    EXPECT_FALSE(groups->actions()[2]->icon().isNull());
    EXPECT_EQ(presets->actions()[0]->text(), "<b>Bold</b> && co");
    // The tooltip is read as rich text, which shows the summary exactly as written.
    const QString tip = presets->actions()[0]->toolTip();
    // Qt makes the same guess when it shows a tooltip. If the text were taken as plain, its
    // escapes would be displayed literally; taken as rich text, they must decode back to the
    // summary.
    EXPECT_TRUE(Qt::mightBeRichText(tip)) << tip.toStdString();
    QTextDocument shown;
    shown.setHtml(tip);
    EXPECT_EQ(shown.toPlainText(), "Trim & <wrap> → B");

    // Triggering the action checks the wiring from the menu to run(). The log holds this one call,
    // so building and inspecting the menu recorded nothing.
    remove->trigger();
    EXPECT_EQ(r.calls, QStringList({"delete 1"}));
}
