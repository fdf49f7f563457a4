// The library's windows and sheets driven through their own controls, and the overlay's ways
// into them: the footer's Snippets button, the pickers' rows and the item menu's "New Group…".
#include "CaptureTestSupport.h"
#include "Marbletab/Persistence/SnippetManager.h"
#include "Marbletab/Views/Common/SegmentedPicker.h"
#include "Marbletab/Views/Library/ChoiceStrip.h"
#include "Marbletab/Views/Library/GroupManagementView.h"
#include "Marbletab/Views/Library/GroupManagementWindowController.h"
#include "Marbletab/Views/Library/LibraryRowDelegate.h"
#include "Marbletab/Views/Library/LibraryRowModel.h"
#include "Marbletab/Views/Library/SmartListBuilderView.h"
#include "Marbletab/Views/Library/SnippetRowDelegate.h"
#include "Marbletab/Views/Library/SmartListManagementView.h"
#include "Marbletab/Views/Library/SnippetListModel.h"
#include "Marbletab/Views/Library/SnippetsView.h"
#include "Marbletab/Views/Overlay/ContentView.h"
#include "Marbletab/Views/Overlay/FooterView.h"
#include "Marbletab/Views/Overlay/ItemContextMenu.h"
#include "Marbletab/Views/Overlay/PanelFloatingLayer.h"
#include "Marbletab/Views/Overlay/OverlaySheets.h"
#include "ViewModelTestSupport.h"
#include "support/QuietOverlayWindow.h"
#include "support/WaitUntil.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Works off queued events and then destroys what asked for deleteLater. A pointer to a sheet or
// window that was closed before this call may dangle after it, so the tests ask the view or
// controller again.
void settle()
{
    // Several rounds, because handling an event or deleting a widget can post further events.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        // Closed sheets and windows delete themselves later.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Replaces the field's text as a user does, so that every edit is reported.
void type(QLineEdit* field, const QString& text)
{
    // Key clicks insert at the cursor, so the old text is selected and removed first. With an
    // empty string the call just clears the field, as the search test does.
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
    settle();
}

// Clicks as a user would and lets the result settle. The click may close the sheet that holds the
// button, so callers must not use the button afterwards unless they know the sheet stayed open.
void click(QAbstractButton* button)
{
    // A disabled button would swallow the click and the test would fail later in an unrelated
    // place. The assertion names the button instead; it leaves this helper only, and the test
    // itself goes on.
    ASSERT_TRUE(button->isVisible() && button->isEnabled()) << button->text().toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
    settle();
}

// Clicks a painted row button of a library list.
void clickRowButton(QListView* list, int row, LibraryRowDelegate::Button button)
{
    // Painted buttons have no widget to find, so the delegate works out the button's rectangle
    // from the row's place in the viewport, which is also the widget that receives the click.
    const QRect rect = list->visualRect(list->model()->index(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, LibraryRowDelegate::buttonRect(rect, button).center());
    settle();
}

// A separator has no text of its own, so it is written as a dash. One list comparison then checks
// the entries, their order and where the groups part.
QStringList actionTexts(const QMenu* menu)
{
    QStringList texts;
    for (const QAction* action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("—") : action->text());
    return texts;
}

// Searches depth first and returns the first match, or null if there is none. A submenu's own
// title is compared before its entries, so a title equal to the text wins over an entry inside.
QAction* findAction(QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions()) {
        if (action->text() == text)
            return action;
        if (action->menu())
            if (QAction* inner = findAction(action->menu(), text))
                return inner;
    }
    return nullptr;
}

// The sheet is declared last and so destroyed first, while the store it points to and the list its
// callback writes to are still alive.
struct SnippetsFixture : ::testing::Test {
    CaptureFixture f;
    QStringList written;
    std::unique_ptr<SnippetsView> sheet;

    // Builds a new sheet on the current store and shows it; a sheet from an earlier call is
    // destroyed. Copied texts land in written, where a test can count them as well as read them.
    SnippetsView& open()
    {
        sheet = std::make_unique<SnippetsView>(
            SnippetsView::Dependencies{f.snippets.get(), [this](const QString& text) { written << text; }});
        sheet->show();
        settle();
        return *sheet;
    }

    // Returns the same object the store holds, so a test can watch its favourite mark and use
    // count change without looking it up again.
    std::shared_ptr<Snippet> add(const QString& name, const QString& content, const QStringList& tags = {})
    {
        auto made = std::make_shared<Snippet>(QUuid::createUuid(), name, content, QStringLiteral("General"), tags,
                                              Snippet::extractPlaceholders(content));
        f.snippets->addSnippet(made);
        return made;
    }
};

} // namespace

TEST_F(SnippetsFixture, WritesASnippetWithPlaceholdersAndCopiesItFilled)
{
    SnippetsView& view = open();
    EXPECT_TRUE(view.showsEmptyState());
    click(view.createFirstButton());
    SnippetEditView* editor = view.editSheet();
    ASSERT_TRUE(editor);
    // The new snippet has neither name nor content yet, so there is nothing to save.
    EXPECT_FALSE(editor->saveButton()->isEnabled());
    // isVisibleTo asks whether the section would show if the editor did. It tests the section's
    // own state, whatever the state of the windows around it.
    EXPECT_FALSE(editor->placeholderSection()->isVisibleTo(editor));
    type(editor->nameField(), QStringLiteral("Meeting"));
    editor->contentEditor()->setPlainText(QStringLiteral("Dear {{name}}, see you at {{place}}."));
    settle();
    EXPECT_TRUE(editor->placeholderSection()->isVisibleTo(editor));
    // A failed save keeps the sheet and its input, with one line; the next one succeeds.
    f.container->setFailNextWrites(1);
    // This click uses up the single failing write, so the same button succeeds when it is pressed
    // again below.
    click(editor->saveButton());
    // An assertion and not an expectation, because editor is used again and would dangle if the
    // failed save had closed the sheet.
    ASSERT_TRUE(view.editSheet());
    EXPECT_TRUE(editor->errorLine()->isVisibleTo(editor));
    EXPECT_EQ(editor->errorLine()->text(), SnippetEditorModel::saveFailedMessage());
    click(editor->saveButton());
    EXPECT_FALSE(view.editSheet());
    // One snippet and not two: the failed attempt left nothing behind.
    ASSERT_EQ(f.snippets->snippets().size(), 1u);
    EXPECT_FALSE(view.showsEmptyState());

    // A click on the row opens the fill sheet; nothing is copied yet.
    const QRect row = view.list()->visualRect(view.list()->model()->index(0, 0));
    // The centre of the row lies on the card itself, so this is the plain click that copies a
    // snippet.
    QTest::mouseClick(view.list()->viewport(), Qt::LeftButton, {}, row.center());
    settle();
    PlaceholderFillView* fill = view.fillSheet();
    ASSERT_TRUE(fill);
    EXPECT_TRUE(written.isEmpty());
    EXPECT_FALSE(fill->copyButton()->isEnabled());
    // A field without a value counts as empty text, so both placeholders vanish and the words
    // around them stay as they are.
    EXPECT_EQ(fill->preview()->text(), "Dear , see you at .");
    ASSERT_EQ(fill->fields().size(), 2u);
    type(fill->fields()[0], QStringLiteral("Ann"));
    type(fill->fields()[1], QStringLiteral("the station"));
    EXPECT_EQ(fill->preview()->text(), "Dear Ann, see you at the station.");
    click(fill->copyButton());
    EXPECT_EQ(written, QStringList{"Dear Ann, see you at the station."});
    // The use is counted when the filled text is copied; opening the fill sheet adds none.
    EXPECT_EQ(f.snippets->snippets().front()->useCount(), 1);
    EXPECT_FALSE(view.fillSheet());
}

TEST_F(SnippetsFixture, FiltersCopiesFavoursAndDeletesFromTheRows)
{
    const auto plain = add(QStringLiteral("Email Signature"), QStringLiteral("Best regards"));
    const auto other = add(QStringLiteral("Address"), QStringLiteral("221B Baker Street"));
    SnippetsView& view = open();
    EXPECT_EQ(view.listModel().rowCount(), 2);
    // The search ignores case: "SIG" finds "Email Signature", while neither the name nor the text
    // of the other snippet contains it.
    type(view.searchField(), QStringLiteral("SIG"));
    EXPECT_EQ(view.listModel().rowCount(), 1);
    type(view.searchField(), QStringLiteral("zzz"));
    // The empty state also stands for a search without matches, although the store still holds two
    // snippets.
    EXPECT_TRUE(view.showsEmptyState());
    // Clearing the search brings both rows back, which the counts after the deletion rely on.
    type(view.searchField(), QString());

    // Without placeholders the text goes straight to the callback, and no fill sheet comes
    // between.
    view.rowClicked(plain);
    EXPECT_EQ(written, QStringList{"Best regards"});
    EXPECT_EQ(plain->useCount(), 1);
    EXPECT_FALSE(view.fillSheet());

    // The menu belongs to the caller, so the test deletes it.
    QMenu* menu = view.contextMenu(other);
    // Fixes the positions used below: 1 is the favourite entry, 2 is Edit, 3 the separator and 4
    // Delete.
    EXPECT_EQ(actionTexts(menu), (QStringList{"Copy", "Favorite", "Edit", "—", "Delete"}));
    menu->actions()[1]->trigger();
    EXPECT_TRUE(other->isFavorite());
    delete menu;
    // The entry's wording follows the snippet's state when the menu is built, so a second menu is
    // needed to see it change.
    menu = view.contextMenu(other);
    EXPECT_EQ(menu->actions()[1]->text(), "Remove Favorite");
    menu->actions()[2]->trigger();
    ASSERT_TRUE(view.editSheet());
    EXPECT_EQ(view.editSheet()->nameField()->text(), "Address");
    // Leaves the editor without saving, so the deletion below acts on an unchanged snippet.
    view.editSheet()->reject();
    settle();
    // The same menu is used again after the editor has closed. Delete acts at once, with no
    // question in between.
    menu->actions()[4]->trigger();
    delete menu;
    settle();
    EXPECT_EQ(view.listModel().rowCount(), 1);
    EXPECT_EQ(f.snippets->snippets().size(), 1u);
}

// Tags too many for one line run on below, inside the row, and the row grows to hold them.
TEST_F(SnippetsFixture, EveryTagChipShowsInsideItsRow)
{
    add(QStringLiteral("Greeting"), QStringLiteral("Hello"), {QStringLiteral("mail")});
    // The two neighbouring literals join into one tag, so the list has seven entries and the
    // overlong one sits at index 5.
    const QStringList tags{"customer-success", "onboarding", "quarterly-review", "templates", "follow-up",
                           "a-tag-far-too-long-for-any-row-of-the-snippets-sheet-to-show-whole-even-at-the-sheet's-"
                           "full-width-so-it-ends-in-an-ellipsis",
                           "last"};
    add(QStringLiteral("Release notes"), QStringLiteral("What's new"), tags);
    SnippetsView& view = open();
    // With two rows in the list, the name is either in row 0 or in row 1, so the test does not
    // depend on how the rows are sorted.
    const auto rowOf = [&view](const QString& name) {
        const int row = view.listModel().snippetAt(0)->name() == name ? 0 : 1;
        return view.list()->visualRect(view.listModel().index(row, 0));
    };
    const QRect oneRow = rowOf(QStringLiteral("Greeting"));
    const QRect manyRow = rowOf(QStringLiteral("Release notes"));
    EXPECT_GT(manyRow.height(), oneRow.height() + 20) << "the chips take more than one line";

    // Works out the width left for chips in the row. It has to agree with what the delegate allows
    // when it paints, or the limits checked below would belong to another layout.
    const int strip = manyRow.width() - 2 * SnippetRowDelegate::kPadding - 36;
    const std::vector<SnippetRowDelegate::Chip> chips = SnippetRowDelegate::chips(tags, strip);
    // Must hold before the chips are read by index further down.
    ASSERT_EQ(chips.size(), size_t(tags.size())) << "no tag is left out";
    for (size_t i = 0; i < chips.size(); ++i) {
        EXPECT_GE(chips[i].rect.left(), 0) << i;
        // QRect::right() is the last column inside the rectangle, so a chip that fills the strip
        // exactly ends at strip - 1.
        EXPECT_LE(chips[i].rect.right(), strip - 1) << i;
    }
    EXPECT_EQ(chips[0].text, tags[0]);
    EXPECT_TRUE(chips[5].text.endsWith(QChar(0x2026))) << "a tag wider than the strip ends in an ellipsis";
}

// A card counts its uses and fields in words that agree with the number.
TEST(SnippetRow, CountsUsesAndFieldsInTheSingularForOne)
{
    // Joins a snippet's labels into one string, so that the wording, the order and the absence of
    // a label are checked together. No view is needed, as the labels come from the snippet alone.
    const auto texts = [](qint64 uses, const QString& content) {
        const Snippet snippet(QUuid::createUuid(), QStringLiteral("Reply"), content, QStringLiteral("Mail"), {},
                              Snippet::extractPlaceholders(content), false, uses);
        QStringList shown;
        for (const SnippetRowDelegate::MetaLabel& label : SnippetRowDelegate::metaLabels(snippet))
            shown << label.text;
        return shown.join(QStringLiteral(" | ")).toStdString();
    };
    EXPECT_EQ(texts(1, QStringLiteral("Dear {{name}}")), "Mail | 1 use | 1 field");
    EXPECT_EQ(texts(2, QStringLiteral("{{a}} and {{b}}")), "Mail | 2 uses | 2 fields");
    // Counts of zero get no label at all, rather than "0 uses" or "0 fields".
    EXPECT_EQ(texts(0, QStringLiteral("Plain")), "Mail");
}

// The controller comes last and so goes first, while the store and the counter its callbacks use
// still exist. The delete callback reads f.manager when it runs, so a test may call make() after
// the controller was built, but before anything is deleted.
struct GroupWindowFixture : ::testing::Test {
    CaptureFixture f;
    int presented = 0;
    GroupManagementWindowController controller{GroupManagementWindowController::Dependencies{
        [this] {
            return GroupManagementModel::Dependencies{
                f.snippets.get(), [this](const GroupManagementModel::GroupPtr& g, bool keep) {
                    f.manager->deleteGroup(g, keep);
                }};
        },
        [this](QWidget* window) {
            // Counts requests to present the window, not windows: showing one that is already open
            // adds to it too.
            ++presented;
            window->show();
        }}};
};

TEST_F(GroupWindowFixture, KeepsOneRequestForTheWaitingItemsUntilAGroupIsMadeOrTheWindowCloses)
{
    // With no items waiting the callback has no purpose, so calling it counts as a failure.
    controller.show(0, [](const QUuid&) { ADD_FAILURE() << "no items wait"; });
    settle();
    QWidget* window = controller.window();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->objectName(), "com.kestrelworks.Tovan.groups");
    EXPECT_EQ(window->windowTitle(), "Manage Groups — Tovan");
    EXPECT_EQ(window->width(), GroupManagementView::kWidth);
    GroupManagementView* view = controller.view();
    EXPECT_FALSE(view->pendingLabel()->isVisibleTo(view));
    EXPECT_EQ(view->addButton()->text(), "Add");

    QList<QUuid> first;
    QList<QUuid> second;
    // Three calls in a row test which request survives. The one for 2 items is kept through the
    // call with 0 and then replaced by the one for 5, so creating the group reports to second
    // alone.
    controller.show(2, [&](const QUuid& id) { first << id; });
    controller.show(0, [](const QUuid&) { ADD_FAILURE() << "a show without items keeps the request"; });
    controller.show(5, [&](const QUuid& id) { second << id; });
    settle();
    EXPECT_EQ(controller.window(), window) << "the open window is kept";
    // The show at the start and the three just made come to four, all for the same window.
    EXPECT_EQ(presented, 4);
    EXPECT_EQ(view->addButton()->text(), "Create && Add"); // shown as "Create & Add"
    EXPECT_EQ(view->pendingLabel()->text(), "5 items will be moved into this group");
    type(view->nameField(), QStringLiteral("Trip"));
    click(view->addButton());
    EXPECT_TRUE(first.isEmpty());
    ASSERT_EQ(second.size(), 1);
    // A new group goes to the end of the collections, and the callback receives that group's id.
    EXPECT_EQ(f.snippets->collections().back()->id(), second.front());
    EXPECT_FALSE(controller.window());
    // The request is cleared once it is served, so a later window does not move the same items
    // again.
    EXPECT_EQ(controller.request().pendingAddCount, 0);

    // A new window starts empty; closing it with items waiting gives them nowhere.
    controller.show(1, [](const QUuid&) { ADD_FAILURE() << "closed unused"; });
    settle();
    ASSERT_TRUE(controller.window());
    EXPECT_NE(controller.view(), view);
    EXPECT_EQ(controller.view()->nameField()->text(), QString());
    // The icon choice starts from its default as well, not just the name.
    EXPECT_EQ(controller.view()->iconStrip()->chosen(), "folder");
    controller.view()->doneButton()->click();
    settle();
    EXPECT_FALSE(controller.window());
    // Closing drops the waiting callback along with the window, so a group made later cannot
    // receive these items.
    EXPECT_FALSE(controller.request().onCreated);
}

TEST_F(GroupWindowFixture, RenamesAndDeletesFromThePaintedRows)
{
    // The saved group is made first and takes row 0, which leaves "Work" in row 1 for the clicks
    // below.
    f.snippets->ensureSavedGroup();
    f.snippets->addCollection(std::make_shared<ClipboardCollection>(QUuid::createUuid(), QStringLiteral("Work")));
    // Deleting a group goes through f.manager, so it has to be built before the row's delete
    // button is used.
    f.make();
    controller.show(0, {});
    settle();
    GroupManagementView* view = controller.view();
    ASSERT_EQ(view->rows().rowCount(), 2);
    EXPECT_EQ(view->rows().row(0).tag, "Default");
    // The default group offers neither rename nor delete.
    EXPECT_FALSE(view->rows().row(0).hasButtons);
    EXPECT_TRUE(view->rows().row(1).hasButtons);

    clickRowButton(view->list(), 1, LibraryRowDelegate::Button::edit);
    using Mode = GroupManagementModel::RowMode;
    QWidget* renaming = view->activeRowWidget(Mode::renaming);
    // Null if the row did not switch to renaming. The check avoids searching a null widget, and
    // the assertion below then reports it.
    auto* field = renaming ? renaming->findChild<QLineEdit*>() : nullptr;
    ASSERT_TRUE(field);
    EXPECT_EQ(field->text(), "Work");
    // The spaces around the name are to be trimmed, while the markup inside must be kept letter
    // for letter.
    type(field, QStringLiteral("  <b>Clients</b> "));
    QTest::keyClick(field, Qt::Key_Return);
    settle();
    EXPECT_EQ(f.snippets->collections().back()->name(), "<b>Clients</b>");
    // Committing with Return ends the renaming as well as storing the name.
    EXPECT_FALSE(view->activeRowWidget(Mode::renaming));

    clickRowButton(view->list(), 1, LibraryRowDelegate::Button::remove);
    QWidget* asking = view->activeRowWidget(Mode::confirmingDelete);
    ASSERT_TRUE(asking);
    // The confirmation has no accessor for its buttons, so the one wanted is found by its label.
    // It stays null if the wording changes, and the assertion stops the test there.
    QPushButton* keep = nullptr;
    for (auto* button : asking->findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("Keep \u2192 Saved"))
            keep = button;
    ASSERT_TRUE(keep);
    click(keep);
    // Keeping the items still removes the group, so the default row alone is left.
    EXPECT_EQ(view->rows().rowCount(), 1);
}

TEST(SmartListSheet, SaysWhenAPatternIsTooSlowForSomeItems)
{
    CaptureFixture f;
    // The full stop keeps the sentence patterns below from matching, but only after much
    // backtracking. The second item has letters and spaces alone and matches them at the first
    // attempt.
    f.addStored(QStringLiteral("the quick brown fox jumps over the lazy dog."));
    f.addStored(QStringLiteral("alpha beta gamma"));
    f.make();
    SmartListManagementView sheet({f.snippets.get(), SmartListMatchCounter::Dependencies{
                                                         [&f]() -> const SmartListMatchCounter::ItemList& {
                                                             return f.manager->items();
                                                         },
                                                         [] { return QDateTime::currentDateTimeUtc(); }}});
    sheet.show();
    settle();
    SmartListBuilderView* builder = sheet.builder();
    type(builder->nameField(), QStringLiteral("Sentences"));
    QComboBox* field = builder->conditionRows()[0].field;
    // Setting the index in code does not emit activated, which Qt reserves for a choice by the
    // user. The signal is therefore sent by hand below.
    field->setCurrentIndex(field->findText(QStringLiteral("Content")));
    Q_EMIT field->activated(field->currentIndex());
    settle();
    // The row is fetched again after the field has changed, because the operators on offer depend
    // on the field and the row's widgets may have been rebuilt.
    QComboBox* op = builder->conditionRows()[0].op;
    op->setCurrentIndex(op->findText(QStringLiteral("matches regex")));
    Q_EMIT op->activated(op->currentIndex());
    settle();

    // The expected count is 1 throughout, though not for the same item. The slow patterns match
    // "alpha beta gamma" and give up on the sentence. The possessive one gives back nothing it has
    // taken, so it fails on the sentence quickly, and the last one finds "fox" there.
    const struct {
        QString pattern;
        int count;
        bool tooSlow;
    } cases[] = {
        {QStringLiteral(R"(^(\w+\s?)*$)"), 1, true},
        {QStringLiteral("^([a-z ]+)*$"), 1, true},
        // Its own higher limit does not let it run on.
        {QStringLiteral(R"((*LIMIT_MATCH=100000000)^(\w+\s?)*$)"), 1, true},
        {QStringLiteral(R"(^(?:\w+\s?)*+$)"), 1, false},
        {QStringLiteral(R"(\bfox\b)"), 1, false},
    };
    for (const auto& c : cases) {
        type(builder->conditionRows()[0].text, c.pattern);
        // The count arrives later than the edit, so the label and the note are read once the
        // counter is idle.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet.counter().isCounting(); }, testsupport::kPatienceMs));
        EXPECT_EQ(builder->countLabel()->text(), SmartListBuilderView::countText(c.count)) << c.pattern.toStdString();
        // The label for invalid patterns also carries the note about slow ones, so the test looks
        // at its wording and not just at whether it shows.
        QLabel* note = builder->conditionRows()[0].error;
        EXPECT_EQ(note->isVisibleTo(builder), c.tooSlow) << c.pattern.toStdString();
        if (c.tooSlow) {
            EXPECT_TRUE(note->text().contains(QStringLiteral("too slow"))) << note->text().toStdString();
        }
        EXPECT_TRUE(builder->primaryButton()->isEnabled()) << "a slow pattern can still be saved";
    }
}

TEST(SmartListSheet, BuildsEditsAndDeletesAList)
{
    CaptureFixture f;
    f.addStored(QStringLiteral("INV-2041 paid"));
    f.addStored(QStringLiteral("lunch notes"));
    f.make();
    SmartListManagementView sheet({f.snippets.get(), SmartListMatchCounter::Dependencies{
                                                         [&f]() -> const SmartListMatchCounter::ItemList& {
                                                             return f.manager->items();
                                                         },
                                                         [] { return QDateTime::currentDateTimeUtc(); }}});
    sheet.show();
    settle();
    EXPECT_TRUE(sheet.showsEmptyNote());
    SmartListBuilderView* builder = sheet.builder();
    EXPECT_EQ(builder->titleLabel()->text(), "New Smart List");
    EXPECT_FALSE(builder->primaryButton()->isEnabled());
    EXPECT_FALSE(builder->cancelButton()->isVisibleTo(builder));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet.counter().isCounting(); }, 10000));
    // The untouched first condition excludes nothing, so both stored items count.
    EXPECT_EQ(builder->countLabel()->text(), SmartListBuilderView::countText(2));

    type(builder->nameField(), QStringLiteral("Invoices"));
    // A name is enough to save a list; the untouched condition does not stand in the way.
    EXPECT_TRUE(builder->primaryButton()->isEnabled());
    ASSERT_EQ(builder->conditionRows().size(), 1u);
    // The last remaining condition cannot be removed, so a list keeps at least one.
    EXPECT_FALSE(builder->conditionRows()[0].remove->isEnabled());
    // Field, then operator, through the pickers as a user picks.
    QComboBox* field = builder->conditionRows()[0].field;
    field->setCurrentIndex(field->findText(QStringLiteral("Content")));
    Q_EMIT field->activated(field->currentIndex());
    settle();
    QComboBox* op = builder->conditionRows()[0].op;
    op->setCurrentIndex(op->findText(QStringLiteral("matches regex")));
    Q_EMIT op->activated(op->currentIndex());
    settle();
    // An unclosed bracket makes the pattern invalid, which blocks saving. A pattern that is merely
    // slow does not.
    type(builder->conditionRows()[0].text, QStringLiteral("(INV"));
    EXPECT_TRUE(builder->conditionRows()[0].error->isVisibleTo(builder));
    EXPECT_FALSE(builder->primaryButton()->isEnabled());
    type(builder->conditionRows()[0].text, QStringLiteral("INV-\\d+"));
    EXPECT_FALSE(builder->conditionRows()[0].error->isVisibleTo(builder));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet.counter().isCounting(); }, 10000));
    // Of the two items, "INV-2041 paid" matches and "lunch notes" does not.
    EXPECT_EQ(builder->countLabel()->text(), SmartListBuilderView::countText(1));
    click(builder->matchModePicker()->segment(QStringLiteral("any")));
    click(builder->addConditionButton());
    // The second condition is left blank, and the list can be saved all the same.
    EXPECT_EQ(builder->conditionRows().size(), 2u);
    click(builder->primaryButton());
    ASSERT_FALSE(sheet.showsEmptyNote());
    ASSERT_EQ(f.snippets->smartLists().size(), 1u);
    EXPECT_EQ(f.snippets->smartLists().front()->matchModeRaw(), "any");
    // After saving, the form is empty and ready for another list instead of staying on the one
    // just made.
    EXPECT_EQ(builder->nameField()->text(), QString());

    clickRowButton(sheet.list(), 0, LibraryRowDelegate::Button::edit);
    EXPECT_EQ(builder->titleLabel()->text(), "Edit Smart List");
    EXPECT_EQ(builder->nameField()->text(), "Invoices");
    EXPECT_EQ(builder->conditionRows()[0].text->text(), "INV-\\d+");
    EXPECT_TRUE(builder->cancelButton()->isVisibleTo(builder));

    // Deletes the very list that is open in the form, so the form must notice that its subject is
    // gone.
    clickRowButton(sheet.list(), 0, LibraryRowDelegate::Button::remove);
    ASSERT_TRUE(sheet.confirmationWidget());
    QPushButton* remove = nullptr;
    for (auto* button : sheet.confirmationWidget()->findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("Delete"))
            remove = button;
    ASSERT_TRUE(remove);
    // The row button merely asks; the list goes when this button in the confirmation is pressed.
    click(remove);
    EXPECT_TRUE(f.snippets->smartLists().empty());
    EXPECT_TRUE(sheet.showsEmptyNote());
    EXPECT_EQ(builder->titleLabel()->text(), "New Smart List") << "the edited list went";
}

// The overlay's ways in, through the overlay's own controls and entries.
struct OverlayWaysIn : ::testing::Test, ViewModelFixture {
    // Declared before the view, which is built on it, so the view is destroyed first.
    QuietOverlayWindow overlay;
    QStringList calls;
    std::function<void(const QUuid&)> onGroupCreated;
    // Starts at -1 because 0 is a real answer, meaning that group management was opened with no
    // items waiting.
    int pendingCount = -1;
    std::unique_ptr<ContentView> view;

    ContentView& makeView()
    {
        ClipboardViewModel& vm = make();
        // Takes the live set and replaces the entries that would open real windows and sheets.
        // Each replacement notes its call, so the order of the calls can be compared at the end.
        ContentView::Dependencies d = ContentView::Dependencies::live();
        d.rowServices.states.linkPreviews = nullptr;
        d.showGroupManagement = [this](int count, std::function<void(const QUuid&)> created) {
            calls << QStringLiteral("groups");
            pendingCount = count;
            // Kept so that the test can play the group window's part and report a new group
            // itself.
            onGroupCreated = std::move(created);
        };
        d.presentSnippets = [this](QWidget* parent) -> QWidget* {
            calls << QStringLiteral("snippets");
            auto* sheet = new QWidget(parent, Qt::Dialog);
            // Makes close() destroy the sheet, which is how the overlay learns that it is gone and
            // clears its flag.
            sheet->setAttribute(Qt::WA_DeleteOnClose);
            return sheet;
        };
        d.presentSmartListManagement = [this](QWidget*) -> QWidget* {
            calls << QStringLiteral("smart lists");
            // No sheet is offered here. The test is interested in the call alone.
            return nullptr;
        };
        view = std::make_unique<ContentView>(overlay, &vm, *capture.settings, d);
        view->resize(420, 520);
        view->show();
        settle();
        return *view;
    }
};

TEST_F(OverlayWaysIn, EveryWayOpensItsWindowOrSheet)
{
    const auto item = add(QStringLiteral("quarterly numbers"));
    ContentView& content = makeView();
    QAbstractButton* snippets = nullptr;
    // The footer button is found by its accessible name, so this lookup also relies on the name
    // that screen readers get.
    for (auto* button : content.footer()->findChildren<QAbstractButton*>())
        if (button->accessibleName() == QStringLiteral("Snippets"))
            snippets = button;
    ASSERT_TRUE(snippets);
    click(snippets);
    EXPECT_TRUE(content.viewModel().showSnippets());
    ASSERT_TRUE(content.sheets().snippetsSheet());
    content.sheets().snippetsSheet()->close();
    ::settle();
    EXPECT_FALSE(content.viewModel().showSnippets()) << "closing the sheet clears the flag";

    auto* layer = content.findChild<PanelFloatingLayer*>();
    ASSERT_TRUE(layer);
    // Sends the signal that the picker's row would send, without opening the picker first.
    Q_EMIT layer->groupManagementRequested();
    EXPECT_EQ(pendingCount, 0);
    Q_EMIT layer->smartListManagementRequested();

    ItemContextMenu* menu = content.itemContextMenu(item);
    QAction* newGroup = findAction(menu, QStringLiteral("New Group\u2026"));
    ASSERT_TRUE(newGroup);
    EXPECT_TRUE(newGroup->isEnabled());
    newGroup->trigger();
    settle();
    // One item waits now, the one whose menu was used, where the picker's way reported 0.
    EXPECT_EQ(pendingCount, 1);
    EXPECT_EQ(calls, (QStringList{"snippets", "groups", "smart lists", "groups"}));

    // The group made in the window receives the item.
    auto group = std::make_shared<ClipboardCollection>(QUuid::createUuid(), QStringLiteral("Reports"));
    // The group must be in the store before its id is reported, as the callback receives just the
    // id and has to find the group by it.
    capture.snippets->addCollection(group);
    ASSERT_TRUE(onGroupCreated);
    onGroupCreated(group->id());
    EXPECT_TRUE(group->itemIDs().contains(item->id()));
    // Joining a group also pins the item.
    EXPECT_TRUE(item->isPinned());
}
