// The library windows' models without painting: the snippet search, the editor's checks and
// draft, placeholder filling, the group manager's rename, delete and create, and the smart-list
// form with its live count.
#include "CaptureTestSupport.h"
#include "Marbletab/Persistence/SnippetManager.h"
#include "Marbletab/Views/Library/GroupManagementModel.h"
#include "Marbletab/Views/Library/LibraryChoices.h"
#include "Marbletab/Views/Library/PlaceholderFill.h"
#include "Marbletab/Views/Library/SmartListForm.h"
#include "Marbletab/Views/Library/SmartListMatchCounter.h"
#include "Marbletab/Views/Library/SnippetEditorModel.h"
#include "Marbletab/Views/Library/SnippetSearch.h"
#include "support/WaitUntil.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Builds a snippet the way an editor would leave it: the placeholder list is extracted from the
// same content. A test that needs a list which disagrees with the content has to overwrite it
// afterwards with setPlaceholders().
std::shared_ptr<Snippet> snippet(const QString& name, const QString& content, QStringList tags = {})
{
    return std::make_shared<Snippet>(QUuid::createUuid(), name, content, QStringLiteral("General"), tags,
                                     Snippet::extractPlaceholders(content));
}

// Keeps the order of the list, so comparing with an expected QStringList checks the order of the
// results as well as their number.
QStringList names(const SnippetSearch::SnippetList& list)
{
    QStringList out;
    for (const auto& s : list)
        out << s->name();
    return out;
}

} // namespace

TEST(SnippetSearch, MatchesNameContentOrTagIgnoringCaseInTheLibraryOrder)
{
    // Each entry is reachable through a different part of the snippet: "sig" hits a name, "baker"
    // a content and "WOR" a tag written in lower case. The last entry has no space anywhere, which
    // is what the query of a single space depends on.
    const SnippetSearch::SnippetList library{
        snippet(QStringLiteral("Email Signature"), QStringLiteral("Best regards,\nAnn")),
        snippet(QStringLiteral("Address"), QStringLiteral("221B Baker Street"), {QStringLiteral("work")}),
        snippet(QStringLiteral("Greeting"), QStringLiteral("Hello there")),
        snippet(QStringLiteral("Code"), QStringLiteral("x"))};
    const struct {
        QString query;
        QStringList expected;
    } cases[] = {
        {QString(), {"Email Signature", "Address", "Greeting", "Code"}},
        {QStringLiteral("sig"), {"Email Signature"}},
        {QStringLiteral("WOR"), {"Address"}},
        {QStringLiteral("baker"), {"Address"}},
        // Untrimmed: a space finds every snippet with a space in a name, content or tag.
        {QStringLiteral(" "), {"Email Signature", "Address", "Greeting"}},
        {QStringLiteral("nothing like this"), {}},
    };
    // The expected lists follow the library's order, not how well a snippet matches. An empty
    // query leaves the library whole.
    for (const auto& c : cases)
        EXPECT_EQ(names(SnippetSearch::filter(library, c.query)), c.expected) << c.query.toStdString();
}

TEST(SnippetEditor, ANewSnippetNeedsANameAndContentAndListsItsPlaceholders)
{
    // The checks below build on each other: first nothing is filled in, then only the name, then
    // both. canSave() turns true at the last step alone, so neither field is enough without the
    // other.
    SnippetEditorModel fresh;
    EXPECT_EQ(fresh.title(), "New Snippet");
    EXPECT_EQ(fresh.category, "General");
    EXPECT_FALSE(fresh.canSave());
    fresh.name = QStringLiteral(" ");
    EXPECT_FALSE(fresh.canSave());
    fresh.content = QStringLiteral("Hi {{name}}, bye {{name}} {{ first }} {{}} {{a}");
    EXPECT_TRUE(fresh.canSave()); // a name of spaces counts
    // Names are taken exactly as they stand between the braces: a repeated name is listed again
    // and the spaces in " first " stay. "{{}}" has no name and "{{a}" is not closed, so neither is
    // listed, which leaves the three that the caption counts.
    EXPECT_EQ(fresh.placeholders(), (QStringList{"name", "name", " first "}));
    EXPECT_EQ(fresh.placeholderCaption(), "Detected 3 placeholder(s):");
}

TEST(SnippetEditor, TagsAreTheCommaSeparatedWordsTrimmed)
{
    // Empty pieces are dropped before trimming, not after. In "a,,b , c," the piece between the
    // two commas and the one after the last comma vanish, but in " , x" the first piece is a
    // space, survives the split and becomes an empty tag. Trimming removes tabs, no-break spaces
    // and em spaces but leaves a line break in place.
    const struct {
        QString text;
        QStringList tags;
    } tagCases[] = {
        {QStringLiteral("a,,b , c,"), {"a", "b", "c"}},
        {QStringLiteral(" , x"), {"", "x"}},
        {QString(), {}},
        {QStringLiteral("\t\u00a0tab\u2003"), {"tab"}},
        {QStringLiteral("line\n"), {"line\n"}},
    };
    for (const auto& c : tagCases)
        EXPECT_EQ(SnippetEditorModel::parseTags(c.text), c.tags) << c.text.toStdString();
}

namespace {

// The editor opened on a stored snippet with statistics, its content then edited.
class EditedSnippet : public ::testing::Test {
protected:
    // The order of these members matters: stored uses created, and editing is built from stored,
    // so each must be initialised before the next.
    const QDateTime created{QDate(2025, 1, 2), QTime(3, 4), Qt::UTC};
    // The placeholder list starts empty, so a name found in a draft can only have come from the
    // edited content. Favourite, a use count of 7 and a last use three days after creation are all
    // unlike a new snippet's values, so a draft that lost them would show.
    std::shared_ptr<Snippet> stored = std::make_shared<Snippet>(
        QUuid::createUuid(), QStringLiteral("Sig"), QStringLiteral("Regards"), QStringLiteral("Mail"),
        QStringList{"work", "email"}, QStringList{}, true, 7, created.addDays(3), created);
    SnippetEditorModel editing{stored};
};

} // namespace

// An edited snippet keeps its identity and statistics; the draft is never stored by the model.
TEST_F(EditedSnippet, TheDraftKeepsIdentityAndStatisticsAndLeavesTheStoredSnippetAlone)
{
    EXPECT_EQ(editing.title(), "Edit Snippet");
    EXPECT_EQ(editing.tags, "work, email");
    // An emptied category must reach the draft empty; the "General" of a new snippet is a starting
    // value, not a replacement for a blank one.
    editing.category.clear();
    editing.content = QStringLiteral("Regards, {{who}}");
    const auto draft = editing.makeDraft();
    EXPECT_EQ(draft->id(), stored->id());
    EXPECT_EQ(draft->useCount(), 7);
    EXPECT_EQ(draft->lastUsed(), created.addDays(3));
    EXPECT_EQ(draft->createdAt(), created);
    EXPECT_EQ(draft->category(), QString());
    EXPECT_EQ(draft->tags(), (QStringList{"work", "email"}));
    // The stored snippet has no placeholders, so the draft's list is worked out again from the
    // edited content instead of being carried over.
    EXPECT_EQ(draft->placeholders(), QStringList{"who"});
    EXPECT_TRUE(draft->isFavorite());
    // The draft is a separate object. Writing through to the stored snippet here would change it
    // before the user has saved.
    EXPECT_EQ(stored->content(), "Regards");
}

// A throwing save keeps the input and shows the one line; the next save may succeed.
TEST_F(EditedSnippet, AFailedSaveKeepsTheInputAndTheNextMaySucceed)
{
    editing.content = QStringLiteral("Regards, {{who}}");
    // save() hands the draft to the callback and turns its SnippetSaveError into a false result,
    // so the exception does not reach the caller.
    EXPECT_FALSE(editing.save([](const std::shared_ptr<Snippet>&) { throw SnippetManager::SnippetSaveError(); }));
    EXPECT_EQ(editing.saveError(), SnippetEditorModel::saveFailedMessage());
    EXPECT_EQ(editing.content, "Regards, {{who}}");
    // The second callback keeps the draft it is given, to show that the retry passes on the edited
    // text and not the stored one.
    std::shared_ptr<Snippet> handed;
    EXPECT_TRUE(editing.save([&](const std::shared_ptr<Snippet>& d) { handed = d; }));
    EXPECT_EQ(handed->content(), "Regards, {{who}}");
}

TEST(SnippetEditor, SavesThroughTheStoreAndFailsForADeletedSnippet)
{
    CaptureFixture f;
    SnippetManager& store = *f.snippets;
    SnippetEditorModel fresh;
    fresh.name = QStringLiteral("Sig");
    fresh.content = QStringLiteral("Regards");
    // The null second argument stands for "no existing snippet", so the store inserts the draft.
    // The edit further down passes the stored snippet there instead.
    const auto insert = [&](const std::shared_ptr<Snippet>& draft) { store.saveSnippet(draft, nullptr); };
    // Only one write is made to fail, so the same callback fails first and succeeds on the retry
    // without any change to the editor.
    f.container->setFailNextWrites(1);
    EXPECT_FALSE(fresh.save(insert));
    // A failed insert must leave nothing behind in the store's list; otherwise the retry would end
    // with two snippets, and the size check after it expects one.
    EXPECT_TRUE(store.snippets().empty());
    EXPECT_TRUE(fresh.save(insert));
    ASSERT_EQ(store.snippets().size(), 1u);

    const auto stored = store.snippets().front();
    SnippetEditorModel editing(stored);
    // The editor was opened before the deletion and does not learn of it, as when the snippet is
    // removed while its window is open.
    store.deleteSnippet(stored);
    editing.name = QStringLiteral("Renamed");
    // Tried twice because a first failure must not make the next save succeed, for instance by
    // inserting the snippet anew.
    for (int attempt = 0; attempt < 2; ++attempt)
        EXPECT_FALSE(editing.save([&](const std::shared_ptr<Snippet>& draft) { store.saveSnippet(draft, stored); }));
    EXPECT_EQ(editing.saveError(), SnippetEditorModel::saveFailedMessage());
}

TEST(PlaceholderFill, FillsEveryMarkerInOnePassOverTheText)
{
    // The preview and canCopy are decided separately. An unfilled marker shows as nothing, so "Hi
    // {{who}}!" previews as "Hi !", while copying waits until each listed name has a value. A
    // value of spaces is a value. Names compare with their spaces: " who " fills "{{ who }}" and
    // leaves "{{who}}" as it is.
    const struct {
        QString content;
        QStringList stored; // the snippet's list; empty: extracted from the content
        std::vector<std::pair<QString, QString>> typed;
        QString preview;
        bool canCopy;
    } cases[] = {
        {QStringLiteral("Hi {{who}}!"), {}, {}, QStringLiteral("Hi !"), false},
        {QStringLiteral("Hi {{who}}!"), {}, {{"who", "Ann"}}, QStringLiteral("Hi Ann!"), true},
        {QStringLiteral("{{name}} and {{name}}"), {}, {{"name", "Bo"}}, QStringLiteral("Bo and Bo"), true},
        {QStringLiteral("[{{who}}]"), {}, {{"who", "   "}}, QStringLiteral("[   ]"), true},
        {QStringLiteral("{{ who }} {{who}}"), {" who "}, {{" who ", "x"}}, QStringLiteral("x {{who}}"), true},
        // A marker whose name is not listed stays; a listed name without a marker must still be filled.
        {QStringLiteral("{{a}} {{other}}"), {"a", "b"}, {{"a", "1"}}, QStringLiteral("1 {{other}}"), false},
        // A value is inserted as typed: a marker in it is never filled, whatever the order.
        {QStringLiteral("{{a}}-{{b}}"), {}, {{"a", "{{b}}"}, {"b", "B"}}, QStringLiteral("{{b}}-B"), true},
        {QStringLiteral("{{b}}-{{a}}"), {}, {{"a", "{{b}}"}, {"b", "B"}}, QStringLiteral("B-{{b}}"), true},
        // Braces around a marker are text.
        {QStringLiteral("{{{a}}}"), {}, {{"a", "X"}}, QStringLiteral("{X}"), true},
        // Canonically equivalent spellings of a name match; the text around markers keeps its form.
        {QStringLiteral("{{Cafe\u0301}}"), {"Caf\u00e9"}, {{"Caf\u00e9", "ok"}}, QStringLiteral("ok"), true},
        {QStringLiteral("Cafe\u0301 \u1100\u1161 {{who}} \u212B"), {}, {{"who", "A\u030A"}},
         QStringLiteral("Cafe\u0301 \u1100\u1161 A\u030A \u212B"), true},
    };
    for (const auto& c : cases) {
        auto s = snippet(QStringLiteral("S"), c.content);
        // An empty stored list in the table means that the one extracted by snippet() stays in
        // use. The list has to be replaced before the fill is built from the snippet.
        if (!c.stored.isEmpty())
            s->setPlaceholders(c.stored);
        PlaceholderFill fill(*s);
        // Values are set by name, not by position, so a single value fills both markers in
        // "{{name}} and {{name}}".
        for (const auto& [name, value] : c.typed)
            fill.setValue(name, value);
        EXPECT_EQ(fill.filledText(), c.preview) << c.content.toStdString();
        EXPECT_EQ(fill.canCopy(), c.canCopy) << c.content.toStdString();
    }
    // The snippet is a temporary that is gone after this statement, so fields() must not depend on
    // a reference to it. The list keeps one field for each occurrence, even though both share one
    // value.
    PlaceholderFill repeated(*snippet(QStringLiteral("S"), QStringLiteral("{{x}} {{x}}")));
    EXPECT_EQ(repeated.fields(), (QStringList{"x", "x"}));
}

struct GroupFixture : ::testing::Test {
    // Declared before the model, which gets a plain pointer to f's snippet manager. Members are
    // destroyed in reverse order, so the model goes first and never holds a pointer to a destroyed
    // manager.
    CaptureFixture f;
    // Records each deletion the model passes on, with the choice to keep the items, so a test can
    // also tell that none was requested.
    std::vector<std::pair<QUuid, bool>> deletions;
    GroupManagementModel model{GroupManagementModel::Dependencies{
        f.snippets.get(), [this](const GroupManagementModel::GroupPtr& group, bool keep) {
            // The callback looks up f.manager when it runs, not when the model is built, so a test
            // may create the manager later but must do so before confirming a deletion.
            deletions.emplace_back(group->id(), keep);
            f.manager->deleteGroup(group, keep);
        }}};

    // Adds the group straight to the store, past the model, so the model's own form for new groups
    // is left untouched.
    GroupManagementModel::GroupPtr group(const QString& name)
    {
        auto made = std::make_shared<ClipboardCollection>(QUuid::createUuid(), name);
        f.snippets->addCollection(made);
        return made;
    }
};

TEST_F(GroupFixture, RenamesTrimmedAndKeepsTheNameForABlankOne)
{
    const auto work = group(QStringLiteral("Work"));
    const auto home = group(QStringLiteral("Home"));
    model.beginRename(work);
    // The edit starts from the current name, so committing without typing would leave the group as
    // it was.
    EXPECT_EQ(model.renameText(), "Work");
    EXPECT_EQ(model.rowMode(*work), GroupManagementModel::RowMode::renaming);
    // A second row's pencil drops the first row's edit.
    model.setRenameText(QStringLiteral("lost"));
    model.beginRename(home);
    EXPECT_EQ(model.rowMode(*work), GroupManagementModel::RowMode::normal);
    // Surrounding spaces and the line break are trimmed on commit, not while typing.
    model.setRenameText(QStringLiteral("  Family\n"));
    model.commitRename(home);
    EXPECT_EQ(home->name(), "Family");
    EXPECT_EQ(work->name(), "Work");
    model.beginRename(work);
    model.setRenameText(QStringLiteral(" \t "));
    // A blank name ends the edit like any other commit, but the old name stays; the row does not
    // remain in renaming mode.
    model.commitRename(work);
    EXPECT_EQ(work->name(), "Work");
    EXPECT_EQ(model.rowMode(*work), GroupManagementModel::RowMode::normal);
    // The rename was saved.
    QStringList stored;
    // Pending changes are left out, so a rename that was made only in memory would not appear with
    // its new name here.
    for (const auto& g : f.container->mainContext().fetch(
             platform::FetchDescriptor<ClipboardCollection>{.includePendingChanges = false}))
        stored << g->name();
    // The fetch asks for no order, so the names are sorted to make the comparison independent of
    // it. "Saved" is the store's own group, beside the two made above.
    stored.sort();
    EXPECT_EQ(stored, (QStringList{"Family", "Saved", "Work"}));
}

TEST_F(GroupFixture, DeletesAfterAskingKeepingOrDeletingOnlyUnsharedItems)
{
    f.snippets->ensureSavedGroup();
    auto a = f.addStored(QStringLiteral("only in Work"));
    auto b = f.addStored(QStringLiteral("also in Home"));
    ClipboardManager& manager = f.make();
    const auto work = group(QStringLiteral("Work"));
    const auto home = group(QStringLiteral("Home"));
    // After these three calls the first item belongs to Work alone and the second to both Work and
    // Home, so deleting Work has to treat them differently.
    f.snippets->addItemToCollection(a->id(), work->id());
    f.snippets->addItemToCollection(b->id(), work->id());
    f.snippets->addItemToCollection(b->id(), home->id());
    std::shared_ptr<ClipboardCollection> saved;
    // The system group is found by its flag, not by its name, and must exist: the later checks
    // read its items.
    for (const auto& g : f.snippets->collections())
        if (g->isSystem())
            saved = g;
    ASSERT_TRUE(saved);
    // The system group offers no buttons for renaming or deleting, while an ordinary one does
    // unless its row is busy.
    EXPECT_FALSE(model.showsRowButtons(*saved));
    EXPECT_TRUE(model.showsRowButtons(*work));

    // One row asks at a time; Cancel forgets the question.
    model.askToDelete(work);
    model.askToDelete(home);
    EXPECT_EQ(model.rowMode(*work), GroupManagementModel::RowMode::normal);
    EXPECT_EQ(model.rowMode(*home), GroupManagementModel::RowMode::confirmingDelete);
    EXPECT_FALSE(model.showsRowButtons(*home));
    model.cancelDelete();
    // Asking, moving the question to another row and cancelling must all stay inside the model;
    // only confirming may call the deletion callback.
    EXPECT_TRUE(deletions.empty());

    model.askToDelete(work);
    // False means the items go with the group. The first item is in no other group and is deleted;
    // the second is kept by its membership in Home.
    model.confirmDelete(work, false);
    EXPECT_EQ(model.rowMode(*home), GroupManagementModel::RowMode::normal);
    EXPECT_FALSE(manager.item(a->id()));
    EXPECT_TRUE(manager.item(b->id())) << "an item of another group stays";
    // The result is the number of items brought back: only the first had been deleted, so undo
    // restores one.
    EXPECT_EQ(manager.undoLastDelete(), 1);
    EXPECT_TRUE(manager.item(a->id()));

    // Confirming works without a question having been asked first. True keeps the items, and the
    // second one, now left without a group, moves to the system group.
    model.confirmDelete(home, true);
    EXPECT_TRUE(saved->itemIDs().contains(b->id()));
    // Only the system group is left. Undo brought back the item of Work, not the group itself.
    EXPECT_EQ(f.snippets->collections().size(), 1u);
}

TEST_F(GroupFixture, CreatesGroupsAndHandsTheFirstToTheWaitingItems)
{
    QList<QUuid> created;
    int dismissals = 0;
    // Both callbacks write to local variables by reference, so they are valid only while this test
    // runs. Creating a group and closing the window are reported separately.
    model.onGroupCreated = [&](const QUuid& id) { created << id; };
    model.onDismiss = [&] { ++dismissals; };
    EXPECT_EQ(model.addButtonTitle(), "Add");
    EXPECT_TRUE(model.pendingLabel().isEmpty());
    model.setNewName(QStringLiteral("   "));
    EXPECT_FALSE(model.canAddGroup());
    // The store starts with Saved alone.
    const size_t before = f.snippets->collections().size();
    // addGroup() checks the name itself, so calling it with a blank one does nothing even if the
    // button's state is ignored.
    model.addGroup();
    EXPECT_EQ(f.snippets->collections().size(), before);

    model.setNewName(QStringLiteral("  Recipes "));
    model.setNewIcon(QStringLiteral("cart.fill"));
    model.setNewColor(QStringLiteral("green"));
    model.addGroup();
    ASSERT_EQ(f.snippets->collections().size(), before + 1);
    // A new group is appended, so the last entry is the one just made.
    const auto recipes = f.snippets->collections().back();
    EXPECT_EQ(recipes->name(), "Recipes");
    EXPECT_EQ(recipes->icon(), "cart.fill");
    EXPECT_EQ(recipes->color(), "green");
    EXPECT_EQ(created, QList<QUuid>{recipes->id()});
    // With no items waiting, the window stays open for further groups and the form returns to a
    // blank name, the folder icon and blue.
    EXPECT_EQ(dismissals, 0);
    EXPECT_EQ(model.newName(), QString());
    EXPECT_EQ(model.newIcon(), "folder");
    EXPECT_EQ(model.newColor(), "blue");

    // The same name again is allowed; with items waiting the window then closes.
    model.setPendingAddCount(3);
    EXPECT_EQ(model.addButtonTitle(), "Create & Add");
    EXPECT_EQ(model.pendingLabel(), "3 items will be moved into this group");
    // The count also decides between the singular and plural wording, so 1 needs its own check.
    model.setPendingAddCount(1);
    EXPECT_EQ(model.pendingLabel(), "1 item will be moved into this group");
    model.setNewName(QStringLiteral("Recipes"));
    model.addGroup();
    // Names need not be unique. Two groups are now called "Recipes", told apart by their ids, and
    // the callback has run for both.
    EXPECT_EQ(f.snippets->collections().size(), before + 2);
    EXPECT_EQ(created.size(), 2);
    EXPECT_EQ(dismissals, 1);
}

TEST(LibraryChoices, NamesMapToFixedColoursElseTheAccent)
{
    // An arbitrary dark shade serves as the accent: each name on offer must map to some other
    // colour, so a missing entry shows up as the accent.
    const QColor accent(1, 2, 3);
    EXPECT_EQ(LibraryChoices::iconChoices().size(), 12);
    EXPECT_EQ(LibraryChoices::colorChoices().size(), 9);
    for (const QString& name : LibraryChoices::colorChoices())
        EXPECT_NE(LibraryChoices::color(name, accent), accent) << name.toStdString();
    // The lookup is exact: a capital letter is enough for "Blue" to fall back to the accent.
    for (const QString& other : {QStringLiteral("Blue"), QStringLiteral(""), QStringLiteral("magenta")})
        EXPECT_EQ(LibraryChoices::color(other, accent), accent) << other.toStdString();
}

struct SmartListFixture : ::testing::Test {
    CaptureFixture f;
    // The form works on the store owned by f, so f has to be declared first and outlive it.
    SmartListForm form{*f.snippets};

    // Puts a list into the store without going through the form, leaving the form's draft and
    // editing state as they were.
    std::shared_ptr<SmartList> list(const QString& name, const QList<SmartCriterion>& criteria,
                                    SmartMatchMode mode = SmartMatchMode::all)
    {
        auto made = std::make_shared<SmartList>(name, criteria, mode);
        f.snippets->addSmartList(made);
        return made;
    }
};

TEST_F(SmartListFixture, FieldChangesResetTheOperatorAndValue)
{
    EXPECT_EQ(form.title(), "New Smart List");
    EXPECT_EQ(form.primaryTitle(), "Add");
    EXPECT_EQ(form.draft(), QList<SmartCriterion>{SmartListForm::defaultCondition()});
    const struct {
        CriterionField field;
        CriterionOp op;
        QString value;
    } cases[] = {
        {CriterionField::date, CriterionOp::within, "today"},   {CriterionField::length, CriterionOp::greaterThan, "10"},
        {CriterionField::saved, CriterionOp::is_, "true"},      {CriterionField::type, CriterionOp::is_, "text"},
        {CriterionField::app, CriterionOp::is_, ""},            {CriterionField::tag, CriterionOp::is_, ""},
        {CriterionField::content, CriterionOp::contains, ""},
    };
    for (const auto& c : cases) {
        // Something typed beforehand makes the reset visible; without it, a value left over from
        // the previous field could pass for the new default.
        form.setValue(0, QStringLiteral("typed"));
        form.changeField(0, c.field);
        // The whole condition is compared, so the operator must be reset together with the value:
        // "greaterThan 10" makes sense for a length but not for a type.
        EXPECT_EQ(form.draft()[0], (SmartCriterion{c.field, c.op, c.value})) << displayName(c.field).toStdString();
    }
    // Removing the first of two keeps the second as it was; one condition always stays.
    form.setOperator(0, CriterionOp::endsWith);
    form.setValue(0, QStringLiteral(".pdf"));
    form.addCondition();
    EXPECT_TRUE(form.canRemoveCondition());
    // Index 1 is the condition just added, so the one holding ".pdf" stays at index 0.
    form.removeCondition(1);
    EXPECT_FALSE(form.canRemoveCondition());
    // With a single condition left, the call is ignored even though canRemoveCondition() was not
    // asked first.
    form.removeCondition(0);
    EXPECT_EQ(form.draft(), (QList<SmartCriterion>{{CriterionField::content, CriterionOp::endsWith, ".pdf"}}));
}

TEST_F(SmartListFixture, AnInvalidPatternShowsAnErrorAndCannotBeSaved)
{
    // A valid name is set at the start so that canSave() depends on the pattern alone.
    form.setName(QStringLiteral("Broken"));
    form.changeField(0, CriterionField::content);
    form.setOperator(0, CriterionOp::matchesRegex);
    const struct {
        QString pattern;
        bool valid;
    } cases[] = {{QStringLiteral("^INV-\\d+$"), true}, {QStringLiteral("(unclosed"), false},
                 {QStringLiteral("[a-"), false}, {QString(), true}};
    // The error text and the ability to save must agree for each pattern. An empty pattern counts
    // as valid, so a user who has just chosen the operator sees no error yet.
    for (const auto& c : cases) {
        form.setValue(0, c.pattern);
        EXPECT_EQ(form.conditionError(0).isEmpty(), c.valid) << c.pattern.toStdString();
        EXPECT_EQ(form.canSave(), c.valid) << c.pattern.toStdString();
    }
    form.setValue(0, QStringLiteral("(unclosed"));
    // save() refuses by itself; the form does not rely on its button being disabled.
    form.save();
    EXPECT_TRUE(f.snippets->smartLists().empty());
    // The same text under "contains" is no pattern.
    form.setOperator(0, CriterionOp::contains);
    // The text is checked as a pattern only under the regex operator, so switching the operator
    // clears the error without retyping the value.
    EXPECT_TRUE(form.canSave());
}

TEST_F(SmartListFixture, SavesNewAndEditedListsAndDeletesAfterAsking)
{
    form.setName(QStringLiteral(" \n"));
    EXPECT_FALSE(form.canSave());
    // The surrounding whitespace is accepted while typing and trimmed on saving, which is why the
    // stored name is just "Invoices".
    form.setName(QStringLiteral("  Invoices \n"));
    form.setIcon(QStringLiteral("doc.text"));
    form.setColor(QStringLiteral("red"));
    form.setMatchMode(SmartMatchMode::any);
    form.save();
    ASSERT_EQ(form.rows().size(), 1u);
    const auto invoices = form.rows().front();
    EXPECT_EQ(invoices->name(), "Invoices");
    EXPECT_EQ(invoices->matchModeRaw(), "any");
    EXPECT_EQ(invoices->sortIndex(), 0);
    // After a save the builder starts over, so a further save cannot write to the list just stored
    // by accident.
    EXPECT_EQ(form.name(), QString());
    EXPECT_FALSE(form.editingID());

    // Editing keeps the list's place and identity; a stored mode other than "any" loads as all.
    const QDateTime created = invoices->createdAt();
    // Writes the raw string directly, since the enum cannot express an unknown mode.
    invoices->setMatchModeRaw(QStringLiteral("sometimes"));
    form.beginEditing(invoices);
    EXPECT_EQ(form.title(), "Edit Smart List");
    EXPECT_EQ(form.primaryTitle(), "Save");
    EXPECT_EQ(form.matchMode(), SmartMatchMode::all);
    form.setName(QStringLiteral("Bills"));
    // The save changes the existing object: the pointer taken earlier sees the new name, the
    // creation time stays, and the store still holds one list.
    form.save();
    EXPECT_EQ(invoices->name(), "Bills");
    EXPECT_EQ(invoices->createdAt(), created);
    EXPECT_EQ(f.snippets->smartLists().size(), 1u);

    // Malformed stored conditions load as the default one.
    const auto broken = list(QStringLiteral("Broken"), {});
    // Raw text that cannot be decoded must not leave the form without a condition, because its
    // draft needs at least one.
    broken->setCriteriaRaw({QStringLiteral("garbage")});
    form.beginEditing(broken);
    EXPECT_EQ(form.draft(), QList<SmartCriterion>{SmartListForm::defaultCondition()});

    // Deleting another list keeps the builder; deleting the edited one starts it over.
    form.askToDelete(invoices);
    EXPECT_TRUE(form.isConfirmingDelete(*invoices));
    // As with groups, only one row asks at a time, so asking for the second list withdraws the
    // question on the first.
    form.askToDelete(broken);
    EXPECT_FALSE(form.isConfirmingDelete(*invoices));
    form.cancelDelete();
    // The form is still editing the other list, so its editing id must survive this deletion.
    form.confirmDelete(invoices);
    EXPECT_EQ(form.editingID(), broken->id());
    form.confirmDelete(broken);
    EXPECT_FALSE(form.editingID());
    EXPECT_TRUE(form.rows().empty());

    // Saving an edit whose list went away meanwhile creates a new one.
    const auto gone = list(QStringLiteral("Gone"), {{CriterionField::tag, CriterionOp::is_, "x"}});
    form.beginEditing(gone);
    f.snippets->deleteSmartList(gone);
    // The form still holds the id of the deleted list. Finding no list with it, the save inserts
    // the draft under a fresh id, so the user's input is not lost.
    form.save();
    ASSERT_EQ(form.rows().size(), 1u);
    EXPECT_NE(form.rows().front()->id(), gone->id());
    EXPECT_EQ(form.rows().front()->name(), "Gone");
}

TEST_F(SmartListFixture, TheRowsLeaveOutTheCurrentAppList)
{
    auto current = std::make_shared<SmartList>(QStringLiteral("Current App"), QList<SmartCriterion>{},
                                               SmartMatchMode::all, QStringLiteral("app.dashed"),
                                               QStringLiteral("blue"), true, true);
    f.snippets->addSmartList(current);
    // The list is in the store, but the form filters it out of its rows; the plain list added next
    // does appear.
    EXPECT_TRUE(form.rows().empty());
    list(QStringLiteral("Mine"), {});
    EXPECT_EQ(form.rows().size(), 1u);
}

TEST(SmartListMatchCounter, CountsTheWholeHistoryInSlicesAndRestartsOnEachEdit)
{
    SmartListMatchCounter::ItemList items;
    const QDateTime now(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC);
    // The counts in the table follow from these rules. Multiples of 3 are links, leaving 2000
    // texts; multiples of 10 are saved, which makes 300, of which 100 are also multiples of 3. So
    // 200 texts are saved, and text or saved gives 2000 + 300 - 200 = 2100.
    for (int i = 0; i < 3000; ++i) {
        auto item = std::make_shared<ClipboardItem>(QUuid::createUuid(),
                                                    i % 3 ? QStringLiteral("note %1").arg(i)
                                                          : QStringLiteral("https://example.com/%1").arg(i),
                                                    i % 3 ? ContentType::text : ContentType::url, now.addSecs(-i * 60));
        item->setIsPinned(i % 10 == 0);
        items.push_back(item);
    }
    // The counter asks for the items and the time through callbacks. The items are captured by
    // reference and must therefore outlive the counter; the fixed time keeps the result the same
    // on each run.
    SmartListMatchCounter counter({[&]() -> const SmartListMatchCounter::ItemList& { return items; },
                                   [&] { return now; }});
    QSignalSpy counted(&counter, &SmartListMatchCounter::counted);
    const SmartCriterion isText{CriterionField::type, CriterionOp::is_, "text"};
    const SmartCriterion saved{CriterionField::saved, CriterionOp::is_, "true"};
    const SmartCriterion never{CriterionField::content, CriterionOp::contains, "no such text"};
    // The regex case picks texts whose number ends in 5: of 300 such numbers 100 are multiples of
    // 3 and so are links, which leaves 200.
    const struct {
        QList<SmartCriterion> criteria;
        SmartMatchMode mode;
        int expected;
    } cases[] = {
        {{isText}, SmartMatchMode::all, 2000},
        {{isText, saved}, SmartMatchMode::all, 200},
        {{isText, saved}, SmartMatchMode::any, 2100},
        {{never, never}, SmartMatchMode::any, 0},
        {{{CriterionField::content, CriterionOp::matchesRegex, "^note \\d*5$"}}, SmartMatchMode::all, 200},
    };
    for (const auto& c : cases) {
        // The static function counts in one go and serves as the reference for the sliced count
        // below.
        EXPECT_EQ(SmartListMatchCounter::countMatches(items, c.criteria, c.mode, now, Calendar::current()), c.expected);
        // An edit made while a count runs replaces it: only the last one reports.
        counted.clear();
        // This count would find nothing. If it were not dropped when the next one starts, a second
        // signal or a result of 0 would give it away.
        counter.recount({never}, SmartMatchMode::all);
        counter.recount(c.criteria, c.mode);
        // recount() returns before the result is there, so the test waits for the counter to
        // finish before it reads the signal or the count.
        ASSERT_TRUE(testsupport::waitUntil([&] { return !counter.isCounting(); }));
        ASSERT_EQ(counted.size(), 1);
        EXPECT_EQ(counted.first().first().toInt(), c.expected);
        EXPECT_EQ(counter.count(), c.expected);
    }
}

// The live count prepares the conditions once and may test them in another order than a saved
// list does; it must still agree with the list, item by item, for every kind of condition.
TEST(SmartListMatchCounter, CountsWhatTheSavedListShows)
{
    // A fixed time zone and locale keep the date conditions from depending on the machine that
    // runs the test.
    const Calendar calendar{QTimeZone("Europe/Berlin"), QLocale(QLocale::English, QLocale::Germany)};
    // The last day of a month, two days after the clocks in Berlin went forward, so the older
    // items lie on the other side of the change: the one aged 3 * 86400 seconds falls on 28 March
    // at 14:00, not 15:00.
    const QDateTime now(QDate(2026, 3, 31), QTime(15, 0), calendar.timeZone);
    SmartListMatchCounter::ItemList items;
    // Ages are in seconds before the fixed time. The item is returned so that a caller can still
    // alter it after it has been added.
    const auto add = [&](const QString& content, ContentType type, qint64 ageSeconds,
                         std::optional<QString> app = std::nullopt, QStringList tags = {}, bool saved = false) {
        auto item = std::make_shared<ClipboardItem>(QUuid::createUuid(), content, type, now.addSecs(-ageSeconds));
        item->setSourceApp(std::move(app));
        item->setTags(std::move(tags));
        item->setIsPinned(saved);
        items.push_back(item);
        return item;
    };
    add(QStringLiteral("Invoice INV-2041 for March"), ContentType::text, 60, QStringLiteral("Mail"), {"work"}, true);
    add(QStringLiteral("https://example.com/report"), ContentType::url, 3 * 86400, QStringLiteral("Firefox"));
    // The app name is spelled with a combining accent here and with a single accented letter in
    // the next item, so both counts must treat the two spellings alike.
    add(QStringLiteral("Cafe\u0301 au lait"), ContentType::text, 40 * 86400, QStringLiteral("Cafe\u0301"),
        {QStringLiteral("Re\u0301sume\u0301")});
    add(QStringLiteral("GRÜSSE aus Köln"), ContentType::text, 86400 + 60, QStringLiteral("Caf\u00E9"));
    add(QStringLiteral("grüße aus köln"), ContentType::code, 120, std::nullopt, {"WORK", "2024"});
    // Two visible characters, but four code points and eight UTF-16 units. The length conditions
    // "greater than 2" and "less than 3" meet exactly here, so the two ways of counting must
    // measure length in the same unit.
    add(QStringLiteral("👍🏽👍🏽"), ContentType::text, 10);
    add(QString(), ContentType::text, 5);
    add(QStringLiteral("line one\nline two 123\n"), ContentType::text, 7 * 86400);
    // The only "dog" comes after 3000 other letters, so a test that looked at just the start of a
    // long text would miss it.
    add(QString(3000, u'a') + QStringLiteral(" lazy dog"), ContentType::text, 20 * 86400, QStringLiteral("Terminal"));
    // The raw type is replaced after creation by a string that the enum parameter of add() could
    // not carry.
    add(QStringLiteral("odd type"), ContentType::text, 30)->setContentTypeRaw(QStringLiteral("video"));

    using C = SmartCriterion;
    using F = CriterionField;
    using O = CriterionOp;
    // The checks further down refer to these conditions by index, so inserting one in the middle
    // would silently shift them; new ones belong at the end. An unfinished pattern and a length of
    // "many" are included because both ways must also agree on operands they cannot use.
    const QList<SmartCriterion> conditions{
        C{F::type, O::is_, "text"},         C{F::type, O::isNot, "code"},       C{F::type, O::is_, "Text"},
        C{F::type, O::contains, "url"},     C{F::app, O::is_, "Café"},          C{F::app, O::isNot, ""},
        C{F::tag, O::is_, "work"},          C{F::tag, O::is_, "résumé"},        C{F::tag, O::isNot, "2024"},
        C{F::saved, O::is_, "true"},        C{F::saved, O::isNot, "yes"},       C{F::content, O::contains, "café"},
        C{F::content, O::contains, "ÜSSE"}, C{F::content, O::contains, "grüße"}, C{F::content, O::contains, ""},
        C{F::content, O::notContains, "köln"}, C{F::content, O::beginsWith, "CAFÉ"}, C{F::content, O::endsWith, "DOG"},
        C{F::content, O::matchesRegex, "INV-\\d+|\\d{3}$"}, C{F::content, O::matchesRegex, "("},
        C{F::content, O::is_, "odd type"}, C{F::date, O::within, "today"}, C{F::date, O::within, "yesterday"},
        C{F::date, O::within, "last7"},     C{F::date, O::within, "last30"},    C{F::date, O::within, "thisMonth"},
        C{F::date, O::within, "lastWeek"},  C{F::length, O::greaterThan, "2"},  C{F::length, O::lessThan, "3"},
        C{F::length, O::lessThan, "many"},
    };
    // The reference answer: a real SmartList is asked about each item in turn, with the same time
    // and calendar as the counter.
    const auto savedListCount = [&](const QList<SmartCriterion>& criteria, SmartMatchMode mode) {
        const SmartList list(QStringLiteral("Saved"), criteria, mode);
        return int(std::count_if(items.begin(), items.end(),
                                 [&](const auto& item) { return list.matches(*item, std::nullopt, now, calendar); }));
    };
    for (const SmartCriterion& condition : conditions) {
        const int expected = savedListCount({condition}, SmartMatchMode::all);
        EXPECT_EQ(SmartListMatchCounter::countMatches(items, {condition}, SmartMatchMode::all, now, calendar), expected)
            << condition.summary().toStdString();
    }
    // Mixed kinds, the expensive ones first as a user may add them.
    const QList<SmartCriterion> mixed{conditions[18], conditions[12], conditions[5], conditions[24], conditions[27]};
    // Both modes are needed, since the order in which conditions are tested could change where the
    // evaluation stops early. The empty list of conditions is compared too, as neither mode has
    // anything to test there.
    for (SmartMatchMode mode : {SmartMatchMode::all, SmartMatchMode::any}) {
        EXPECT_EQ(SmartListMatchCounter::countMatches(items, mixed, mode, now, calendar), savedListCount(mixed, mode));
        EXPECT_EQ(SmartListMatchCounter::countMatches(items, {}, mode, now, calendar), savedListCount({}, mode));
    }
    // A few answers pinned down, so that a fault shared by both ways shows too.
    const std::pair<SmartCriterion, int> known[] = {
        {conditions[11], 1},  // NFD "Cafe\u0301" holds "café"
        {conditions[12], 1},  // simple case folding: "ÜSSE" is in "GRÜSSE" only
        {conditions[13], 1},  // "ß" does not fold to "ss": not in "GRÜSSE"
        {conditions[14], 0},  // an empty operand is contained nowhere
        {conditions[18], 2},  // INV-2041, and 123 before the final line break
        {conditions[21], 5},
    };
    // The last entry is "today": the items aged 60, 120, 10, 5 and 30 seconds count, while the one
    // aged 86400 + 60 seconds already belongs to the day before.
    for (const auto& [condition, count] : known)
        EXPECT_EQ(SmartListMatchCounter::countMatches(items, {condition}, SmartMatchMode::all, now, calendar), count)
            << condition.summary().toStdString();
}

// The counter keeps its copy of the history between edits: items added, removed, moved or changed
// since the last count are seen by the next one.
TEST(SmartListMatchCounter, FollowsTheHistoryBetweenCounts)
{
    SmartListMatchCounter::ItemList items;
    for (int i = 0; i < 5000; ++i)
        items.push_back(std::make_shared<ClipboardItem>(QUuid::createUuid(), QStringLiteral("note %1").arg(i),
                                                        ContentType::text));
    SmartListMatchCounter counter({[&]() -> const SmartListMatchCounter::ItemList& { return items; },
                                   [] { return QDateTime::currentDateTimeUtc(); }});
    const QList<SmartCriterion> saved{{CriterionField::saved, CriterionOp::is_, "true"}};
    const QList<SmartCriterion> budget{{CriterionField::content, CriterionOp::contains, "BUDGET"}};
    // Returns -1 when the wait runs out or there is no count, a value that no expectation below
    // can match by chance.
    const auto countOf = [&](const QList<SmartCriterion>& criteria) {
        counter.recount(criteria, SmartMatchMode::all);
        return testsupport::waitUntil([&] { return !counter.isCounting(); }) ? counter.count().value_or(-1) : -1;
    };
    // The first count runs over the untouched history, so whatever the counter keeps from it is
    // out of date for each change that follows.
    EXPECT_EQ(countOf(saved), 0);
    // Changed in place, one near the start and one far back: the list has the same items in the
    // same order, so a comparison of positions or size alone would miss it.
    items[10]->setIsPinned(true);
    items[4000]->setIsPinned(true);
    EXPECT_EQ(countOf(saved), 2);
    items[20]->setContent(QStringLiteral("budget for May"));
    // Putting an item in front moves all the others up by one: the edited "budget for May" is now
    // at index 21 and the saved item from index 4000 at 4001.
    items.push_front(std::make_shared<ClipboardItem>(QUuid::createUuid(), QStringLiteral("Budget"), ContentType::text));
    EXPECT_EQ(countOf(budget), 2);
    // Moved to the front and changed there; another one gone.
    auto moved = items[4001];
    items.erase(items.begin() + 4001);
    moved->setIsPinned(false);
    items.push_front(moved);
    // After the move to the front "budget for May" has reached index 22 and is the one removed
    // here. That leaves "Budget" as the only match for the text, and the item first pinned at
    // index 10 as the only saved one.
    items.erase(items.begin() + 22);
    EXPECT_EQ(countOf(saved), 1);
    EXPECT_EQ(countOf(budget), 1);
    // An emptied history must give a count of 0, not the last result or no result at all.
    items.clear();
    EXPECT_EQ(countOf(budget), 0);
}
