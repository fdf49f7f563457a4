// The edit sheet, the clear-history picker and the split-into-queue card, driven through their
// widgets with the services behind them replaced.
#include "Marbletab/Services/TempFileWriter.h"
#include "Marbletab/Views/Sheets/ClearHistoryPicker.h"
#include "Marbletab/Views/Sheets/EditItemSheet.h"
#include "Marbletab/Views/Sheets/SplitIntoQueuePopover.h"
#include "Platform/UserDefaults.h"
#include "RowTestSupport.h"
#include "support/WaitUntil.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using rowtest::makeItem;

// --- Edit sheet ----------------------------------------------------------------------------

TEST(EditItemSheetTest, SavesExactlyWhatWasTyped)
{
    auto item = makeItem(ContentType::text, QStringLiteral("hello"));
    int saves = 0;
    // The callback compares pointers, so a sheet that saved into a copy would fail even if the
    // text matched.
    EditItemSheet sheet(item, [&](const std::shared_ptr<ClipboardItem>& saved) {
        EXPECT_EQ(saved, item) << "the same item, changed in place";
        ++saves;
    }, {});
    EXPECT_TRUE(sheet.notesEditor()->toPlainText().isEmpty()) << "no note opens an empty field";
    EXPECT_EQ(sheet.notesEditor()->placeholderText(), "Add notes…");
    EXPECT_EQ(sheet.sourceEditor()->placeholderText(), "Source app");

    struct Case {
        QString content, notes, source;
        QString savedContent;
        std::optional<QString> savedNotes, savedSource;
    };
    // Nothing is trimmed on the way out: the padding and final newline of the first row survive,
    // and three spaces stay a note of three spaces. An empty field is the one input that saves as
    // nullopt instead of an empty string.
    const Case cases[] = {
        {"  padded text \n", "", "", "  padded text \n", std::nullopt, std::nullopt},
        {"x", "   ", "  ", "x", QStringLiteral("   "), QStringLiteral("  ")},
        {"y", "a note", "Firefox", "y", QStringLiteral("a note"), QStringLiteral("Firefox")},
    };
    // One sheet serves all three rows, so a save must leave it usable for the next. The first row
    // runs while the item still has no note or source, and later rows replace what the row before
    // saved.
    for (const Case& c : cases) {
        sheet.contentEditor()->setPlainText(c.content);
        sheet.notesEditor()->setPlainText(c.notes);
        sheet.sourceEditor()->setText(c.source);
        sheet.saveButton()->click();
        EXPECT_EQ(item->content(), c.savedContent);
        EXPECT_EQ(item->notes(), c.savedNotes);
        EXPECT_EQ(item->sourceApp(), c.savedSource);
    }
    EXPECT_EQ(saves, 3);
}

TEST(EditItemSheetTest, BlankContentCannotBeSavedAndCancelChangesNothing)
{
    auto item = makeItem(ContentType::code, QStringLiteral("let x = 1"));
    item->setNotes(QStringLiteral("old note"));
    item->setSourceApp(QStringLiteral("Kate"));
    int saves = 0, cancels = 0;
    EditItemSheet sheet(item, [&](const auto&) { ++saves; }, [&] { ++cancels; });
    EXPECT_TRUE(QFontInfo(sheet.contentEditor()->font()).fixedPitch()) << "code is edited in the fixed-pitch face";
    EXPECT_EQ(sheet.notesEditor()->toPlainText(), "old note");

    // Space, newline and tab together count as blank, although the editor is not empty.
    sheet.contentEditor()->setPlainText(QStringLiteral(" \n\t "));
    EXPECT_FALSE(sheet.saveButton()->isEnabled());
    sheet.show();
    // The key goes to the one-line source field, the place where Return could trigger Save without
    // the button being clicked.
    QTest::keyClick(sheet.sourceEditor(), Qt::Key_Return);
    EXPECT_EQ(saves, 0) << "Return does nothing while Save is disabled";

    // All three fields now differ from the item, so the checks below prove that edits stay in the
    // widgets until Save.
    sheet.contentEditor()->setPlainText(QStringLiteral("changed"));
    sheet.notesEditor()->setPlainText(QStringLiteral("changed"));
    sheet.sourceEditor()->setText(QStringLiteral("changed"));
    // Escape and the Cancel button each report one cancel, which makes two. The second can arrive
    // because the sheet leaves closing to whoever opened it.
    QTest::keyClick(&sheet, Qt::Key_Escape);
    sheet.cancelButton()->click();
    EXPECT_EQ(cancels, 2);
    EXPECT_EQ(item->content(), "let x = 1");
    EXPECT_EQ(item->notes(), "old note");
    EXPECT_EQ(item->sourceApp(), "Kate");
    EXPECT_TRUE(sheet.isVisible()) << "the sheet never closes itself";
}

TEST(EditItemSheetTest, ImagesKeepTheirContentAndPresentSavesThroughTheOverlay)
{
    auto image = makeItem(ContentType::image, QStringLiteral("[original]"));
    // Records the callbacks in call order, so the comparison below checks the sequence announce,
    // flush, filter and not just that each one ran.
    QStringList calls;
    EditItemSheet::Dependencies d;
    d.announceHistoryChange = [&] { calls << "announce"; };
    d.flushHistory = [&] { calls << "flush"; };
    d.applyFilters = [&] { calls << "filter"; };
    // QPointer turns null when the sheet is deleted, which lets the test watch the end of an
    // object it does not own.
    QPointer<EditItemSheet> sheet = EditItemSheet::present(image, nullptr, d);
    EXPECT_TRUE(sheet->isImage());
    // An image gets no content editor at all, so Save cannot depend on typed content and is
    // enabled from the start.
    EXPECT_FALSE(sheet->contentEditor());
    EXPECT_TRUE(sheet->saveButton()->isEnabled());
    sheet->notesEditor()->setPlainText(QStringLiteral("holiday"));
    sheet->saveButton()->click();
    EXPECT_EQ(calls, (QStringList{"announce", "flush", "filter"}));
    EXPECT_EQ(image->content(), "[original]");
    EXPECT_EQ(image->notes(), "holiday");
    // The callbacks were checked straight after the click, but the deletion may need the event
    // loop, so the test spins it until the pointer clears or patience runs out.
    EXPECT_TRUE(QTest::qWaitFor([&] { return sheet.isNull(); }, testsupport::kPatienceMs)) << "present() closes the sheet after a save";
}

TEST(EditItemSheetTest, SavingAnEditRemovesTheFilesOfTheOldText)
{
    auto item = makeItem(ContentType::text, QStringLiteral("draft: salary 90k"));
    // One item yields two separate files, one for the default use and one for preview. Both hold
    // the old text, so an edit has to remove both; the ASSERT_NE keeps the later checks from
    // testing a single file twice.
    const std::optional<QUrl> handedOut = TempFileWriter::url(*item);
    const std::optional<QUrl> previewed = TempFileWriter::url(*item, TempFileWriter::Use::preview);
    ASSERT_TRUE(handedOut && previewed);
    ASSERT_NE(handedOut, previewed);

    // Starts from the live dependencies and blanks just the announcement and the flush, so the
    // rest of the save path runs as live() sets it up.
    EditItemSheet::Dependencies d = EditItemSheet::Dependencies::live();
    d.announceHistoryChange = [] {};
    d.flushHistory = [] {};
    QPointer<EditItemSheet> sheet = EditItemSheet::present(item, nullptr, d);
    sheet->contentEditor()->setPlainText(QStringLiteral("final: salary on request"));
    sheet->saveButton()->click();
    // Checked right after the click with no waiting, so the old files must be gone by the time the
    // save returns.
    EXPECT_FALSE(QFile::exists(handedOut->toLocalFile()));
    EXPECT_FALSE(QFile::exists(previewed->toLocalFile()));

    // Asked again, the file holds the new text, not the old one.
    const std::optional<QUrl> again = TempFileWriter::url(*item);
    ASSERT_TRUE(again);
    QFile file(again->toLocalFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "final: salary on request");
    EXPECT_TRUE(QTest::qWaitFor([&] { return sheet.isNull(); }, 2000));
    TempFileWriter::cleanup();
}

// --- Clear-history picker ------------------------------------------------------------------

namespace {

// Seven items with ages counted back from a fixed noon, so no result depends on the real clock.
// Each one stands for a rule: plain age, plain type, a restarted clock, a pin, an unknown type, a
// recent image, and an age exactly on the one-week limit.
struct PickerFixture : ::testing::Test {
    const QDateTime now = QDateTime(QDate(2025, 6, 1), QTime(12, 0), Qt::UTC);
    ClearHistoryPicker::ItemList items;
    std::shared_ptr<ClipboardItem> oldText, newCode, link, pinned, unknown, image, atCutoff;

    void SetUp() override
    {
        // Appends to items and also returns the pointer, so later changes to link, pinned and
        // unknown reach the same objects the list holds.
        const auto add = [&](ContentType type, qint64 ageSeconds) {
            auto item = makeItem(type, QStringLiteral("x"));
            item->setTimestamp(now.addSecs(-ageSeconds));
            items.push_back(item);
            return item;
        };
        oldText = add(ContentType::text, 10 * 86400);
        newCode = add(ContentType::code, 60);
        link = add(ContentType::url, 40 * 86400);
        link->setCleanupClock(now.addSecs(-86400)); // unsaved recently: its clock restarted
        pinned = add(ContentType::text, 100 * 86400);
        // At 100 days this is the oldest item, so the pin alone can keep it out of an age-based
        // result.
        pinned->setIsPinned(true);
        unknown = add(ContentType::text, 60);
        // Overwrites the raw type with a text that names no known type; the tests below expect the
        // item to be treated as text.
        unknown->setContentTypeRaw(QStringLiteral("hologram"));
        image = add(ContentType::image, 60);
        // Exactly 604800 seconds old, the same instant as the week cutoff. It shows that the
        // comparison is strict: an item must be older than the cutoff, not equal to it.
        atCutoff = add(ContentType::file, 7 * 86400);
    }
};

} // namespace

// The criteria add up: an item goes if its type, its age or its missing file selects it, and a pin
// overrides all three. Results are sets, so an item chosen twice appears once.
TEST_F(PickerFixture, ResolvesVictimsByAnyCriterion)
{
    // Relies on the text bucket being first in buckets(). Its types cover code as well, which is
    // why newCode is expected alongside oldText.
    const QSet<ContentType> textTypes = ClearHistoryPicker::buckets()[0].types;
    const QDateTime weekAgo = now.addSecs(-604800);
    const QUuid stranger = QUuid::createUuid();
    struct Case {
        const char* name;
        QSet<ContentType> types;
        std::optional<QDateTime> cutoff;
        bool includeMissing;
        QList<QUuid> missing;
        QSet<QUuid> expected;
    };
    // In the week row, oldText at 10 days is taken; link is 40 days old but its clock restarted a
    // day ago, atCutoff sits on the limit, and pinned is exempt. In the missing row, stranger
    // matches no item and is dropped. The last row puts the cutoff an hour ahead, so everything
    // counts as older, and pinned is also listed as missing, yet the other six are the result.
    const Case cases[] = {
        {"nothing chosen", {}, std::nullopt, false, {image->id()}, {}},
        {"text bucket", textTypes, std::nullopt, false, {}, {oldText->id(), newCode->id(), unknown->id()}},
        {"older than a week", {}, weekAgo, false, {}, {oldText->id()}},
        {"both, each once", textTypes, weekAgo, false, {}, {oldText->id(), newCode->id(), unknown->id()}},
        {"missing files", {}, std::nullopt, true, {image->id(), pinned->id(), stranger}, {image->id()}},
        {"missing files off", {}, std::nullopt, false, {image->id()}, {}},
        {"pinned never", {ContentType::text}, now.addSecs(3600), true, {pinned->id()},
         {oldText->id(), newCode->id(), link->id(), unknown->id(), image->id(), atCutoff->id()}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClearHistoryPicker::resolveVictimIDs(items, c.types, c.cutoff, c.includeMissing, c.missing), c.expected)
            << c.name;
}

TEST_F(PickerFixture, SheetCountsLabelsAndButtons)
{
    EXPECT_EQ(ClearHistoryPicker::missingRowLabel(std::nullopt), "Checking for missing files…");
    EXPECT_EQ(ClearHistoryPicker::missingRowLabel(QList<QUuid>{}), "No entries with missing files");
    EXPECT_EQ(ClearHistoryPicker::missingRowLabel(QList<QUuid>{QUuid::createUuid(), QUuid::createUuid()}),
              "Remove entries whose files are missing (2)");

    // The picker is handed unpinned items here, which leaves six: three texts, one link, one image
    // and one file.
    ClearHistoryPicker::ItemList unpinned;
    for (const auto& item : items)
        if (!item->isPinned())
            unpinned.push_back(item);
    // Keeps the scan's completion instead of calling it, so the test can look at the "checking"
    // state first and deliver the answer when it chooses.
    std::function<void(QList<QUuid>)> answer;
    std::optional<std::pair<QSet<QUuid>, AgePreset>> cleared;
    // The last argument injects the fixture's clock, which fixes what "older than 7 days" means
    // for the victims below.
    ClearHistoryPicker picker(
        unpinned, [&](std::function<void(QList<QUuid>)> completion) { answer = std::move(completion); },
        [&](const QSet<QUuid>& ids, AgePreset preset) { cleared = {ids, preset}; }, {}, AgePreset::any, nullptr,
        [this] { return now; });
    using Bucket = ClearHistoryPicker::Bucket;
    EXPECT_EQ(picker.typeCount(Bucket::text), 3) << "an unknown type counts as text";
    EXPECT_EQ(picker.countLabel(Bucket::links)->text(), "1");
    EXPECT_EQ(picker.typeCount(Bucket::images), 1);
    EXPECT_EQ(picker.typeCount(Bucket::files), 1);
    EXPECT_EQ(picker.deleteButton()->text(), "Delete");
    EXPECT_FALSE(picker.deleteButton()->isEnabled());
    EXPECT_EQ(picker.agePicker()->currentText(), "Any age");

    picker.show();
    // Has to be an ASSERT, because calling an empty std::function further down would throw.
    ASSERT_TRUE(answer) << "the missing-file scan starts when the sheet is shown";
    EXPECT_FALSE(picker.missingToggle()->isEnabled());
    EXPECT_EQ(picker.missingToggle()->text(), "Checking for missing files…");

    picker.selectAllButton()->click();
    // Four buckets are selected but the button says 6: it counts the items that would go, not the
    // ticked rows.
    EXPECT_EQ(picker.selected().size(), 4);
    EXPECT_EQ(picker.selectAllButton()->text(), "Deselect all");
    EXPECT_EQ(picker.deleteButton()->text(), "Delete 6");
    picker.selectAllButton()->click();
    EXPECT_TRUE(picker.selected().isEmpty());
    EXPECT_EQ(picker.selectAllButton()->text(), "Select all");

    picker.bucketToggle(Bucket::images)->setChecked(true);
    picker.agePicker()->setCurrentIndex(2); // older than 7 days
    EXPECT_EQ(picker.agePreset(), AgePreset::week);
    // The image is a minute old and goes by type, oldText goes by age. Neither criterion narrows
    // the other, so the total is two.
    EXPECT_EQ(picker.victimIDs(), (QSet<QUuid>{image->id(), oldText->id()}));

    // Delivers the scan result by hand. atCutoff was not picked up by age, so ticking the
    // missing-files row adds a new item and the count rises from 2 to 3.
    answer({atCutoff->id()});
    EXPECT_TRUE(picker.missingToggle()->isEnabled());
    EXPECT_EQ(picker.missingToggle()->text(), "Remove entries whose files are missing (1)");
    picker.missingToggle()->setChecked(true);
    EXPECT_EQ(picker.deleteButton()->text(), "Delete 3");
    // Return acts as Delete here, and the callback receives the age preset along with the ids.
    QTest::keyClick(&picker, Qt::Key_Return);
    ASSERT_TRUE(cleared);
    EXPECT_EQ(cleared->first, (QSet<QUuid>{image->id(), oldText->id(), atCutoff->id()}));
    EXPECT_EQ(cleared->second, AgePreset::week);
}

TEST_F(PickerFixture, MigrationModeArmsCleanupOnlyForAnAge)
{
    QTemporaryDir dir;
    platform::UserDefaults defaults(dir.filePath("defaults.json"));
    // Taking the prompt clears the pending state as well as reading it, so the second call on the
    // same defaults returns false.
    defaults.set("Tovan.migration.historyCleanupPromptPending", true);
    EXPECT_TRUE(ClearHistoryPicker::takeMigrationPrompt(defaults));
    EXPECT_FALSE(ClearHistoryPicker::takeMigrationPrompt(defaults)) << "offered once";

    // What one picker did. An optional retention tells "never set" apart from any number of days,
    // and a fresh Run per picker keeps the three scenarios from mixing.
    struct Run {
        std::optional<int> retention;
        bool armed = false;
        QSet<QUuid> cleared;
        int refits = 0;
    };
    // The callbacks hold run by reference, so a Run has to stay alive as long as a picker built
    // from it may call back.
    const auto dependencies = [&](Run& run) {
        ClearHistoryPicker::Dependencies d;
        d.unpinnedItems = [&] {
            ClearHistoryPicker::ItemList unpinned;
            for (const auto& item : items)
                if (!item->isPinned())
                    unpinned.push_back(item);
            return unpinned;
        };
        // Answers at once with an empty list, so the missing-file criterion never adds a victim in
        // this test.
        d.missingFileItemIDs = [](std::function<void(QList<QUuid>)> completion) { completion({}); };
        d.clearHistory = [&run](const QSet<QUuid>& ids) {
            run.cleared = ids;
            return std::optional<QString>();
        };
        d.setRetentionDays = [&run](int days) { run.retention = days; };
        d.armAutomaticCleanup = [&run] { run.armed = true; };
        d.refitOverlay = [&run] { ++run.refits; };
        d.now = [this] { return now; };
        return d;
    };

    Run aged;
    QPointer<ClearHistoryPicker> picker = ClearHistoryPicker::present(nullptr, true, dependencies(aged));
    // Passing true starts the picker at 30 days. Pinned, the one item whose clock is that old, is
    // filtered out of the list, so there is nothing to delete yet.
    EXPECT_EQ(picker->agePreset(), AgePreset::month);
    EXPECT_EQ(picker->agePicker()->currentText(), "Older than 30 days");
    EXPECT_TRUE(picker->victimIDs().isEmpty()) << "the link's restarted clock keeps it; nothing else is 30 days old";
    EXPECT_FALSE(picker->deleteButton()->isEnabled());
    // With a one-day limit oldText (10 days) and atCutoff (7 days) go. The link's clock restarted
    // exactly 86400 seconds ago, which equals the limit and so is not older. The same choice
    // becomes a retention of 1 day and arms the cleanup.
    picker->agePicker()->setCurrentIndex(1); // 24 hours
    picker->deleteButton()->click();
    EXPECT_EQ(aged.retention, 1);
    EXPECT_TRUE(aged.armed);
    EXPECT_EQ(aged.cleared, (QSet<QUuid>{oldText->id(), atCutoff->id()}));
    EXPECT_EQ(aged.refits, 1);
    // The same pointer is reused for the next picker, so the first one is seen to disappear before
    // that.
    EXPECT_TRUE(QTest::qWaitFor([&] { return picker.isNull(); }, testsupport::kPatienceMs));

    Run anyAge;
    picker = ClearHistoryPicker::present(nullptr, true, dependencies(anyAge));
    // With "any age" there is no number of days to carry on with, so the image is cleared once
    // while retention stays unset and cleanup unarmed.
    picker->agePicker()->setCurrentIndex(0);
    picker->bucketToggle(ClearHistoryPicker::Bucket::images)->setChecked(true);
    picker->deleteButton()->click();
    EXPECT_EQ(anyAge.cleared, QSet<QUuid>{image->id()});
    EXPECT_FALSE(anyAge.retention);
    EXPECT_FALSE(anyAge.armed);

    Run cancelled;
    // Passing false starts at "any age" instead of 30 days. Escape clears nothing, yet the overlay
    // is still refitted once, as it is after a delete.
    picker = ClearHistoryPicker::present(nullptr, false, dependencies(cancelled));
    EXPECT_EQ(picker->agePreset(), AgePreset::any);
    QTest::keyClick(picker.data(), Qt::Key_Escape);
    EXPECT_TRUE(cancelled.cleared.isEmpty());
    EXPECT_EQ(cancelled.refits, 1);
}

// --- Split card ----------------------------------------------------------------------------

namespace {

// Stands in for the queue and the overlay. The list and the close counter grow over a whole test,
// so checks after several cards compare running totals or look at the last entry.
struct SplitFixture : ::testing::Test {
    struct Enqueued {
        QString separator;
        bool trim;
    };
    QList<Enqueued> enqueued;
    bool keepOpen = false;
    int closes = 0;

    SplitIntoQueuePopover::Dependencies dependencies()
    {
        SplitIntoQueuePopover::Dependencies d;
        d.splitAndEnqueue = [this](const std::shared_ptr<ClipboardItem>&, const QString& separator, bool trim) {
            enqueued.append({separator, trim});
        };
        // Reads keepOpen when called, not when the card is built, so a test can change the flag at
        // any point before the split.
        d.keepOverlayOpen = [this] { return keepOpen; };
        d.closeOverlay = [this] { ++closes; };
        return d;
    }
};

} // namespace

TEST_F(SplitFixture, CountsLikeTheQueueSplitsIt)
{
    struct Case {
        QString text;
        SplitDelimiter delimiter;
        QString custom;
        bool trim;
        qsizetype count;
        const char* label;
    };
    // Empty pieces are dropped with or without trimming: "a,,b" gives 2 even untrimmed. Trimming
    // comes before that drop, so the lone space in "a, ,b" counts as a piece only when trim is
    // off, 3 against 2. An empty custom separator leaves the text whole, and a custom " | " does
    // not cut the bare bar in "b|c". For " \n \n" the pieces are two spaces and an empty end: 0
    // trimmed, 2 untrimmed.
    const Case cases[] = {
        {"one\ntwo\n\nfour", SplitDelimiter::newline, {}, true, 3, "3 entries"},
        {"a, ,b", SplitDelimiter::comma, {}, true, 2, "2 entries"},
        {"a, ,b", SplitDelimiter::comma, {}, false, 3, "3 entries"},
        {"a,,b", SplitDelimiter::comma, {}, false, 2, "2 entries"},
        {"  whole text  ", SplitDelimiter::custom, {}, true, 1, "1 entry"},
        {"a | b|c | d", SplitDelimiter::custom, " | ", true, 3, "3 entries"},
        {"a\tb", SplitDelimiter::tab, {}, true, 2, "2 entries"},
        {"no separator here", SplitDelimiter::newline, {}, true, 1, "1 entry"},
        {" \n \n", SplitDelimiter::newline, {}, true, 0, "0 entries"},
        {" \n \n", SplitDelimiter::newline, {}, false, 2, "2 entries"},
    };
    for (const Case& c : cases) {
        SplitIntoQueuePopover card(makeItem(ContentType::text, c.text), dependencies());
        // Uses the position in allSplitDelimiters() as the picker index, so both must keep the
        // same order.
        card.delimiterPicker()->setCurrentIndex(int(allSplitDelimiters().indexOf(c.delimiter)));
        card.customField()->setText(c.custom);
        card.trimToggle()->setChecked(c.trim);
        EXPECT_EQ(card.count(), c.count) << c.text.toStdString();
        EXPECT_EQ(card.countLabel()->text(), c.label) << c.text.toStdString();
        // A count of zero disables Split, so a text of nothing but blanks cannot queue an empty
        // batch.
        EXPECT_EQ(card.splitButton()->isEnabled(), c.count > 0);
    }
}

TEST_F(SplitFixture, SplitsClosesTheOverlayUnlessKeptOpenAndStartsAfresh)
{
    auto item = makeItem(ContentType::text, QStringLiteral("a\tb\tc"));
    {
        SplitIntoQueuePopover card(item, dependencies());
        EXPECT_EQ(card.delimiter(), SplitDelimiter::newline);
        EXPECT_TRUE(card.trimToggle()->isChecked());
        EXPECT_TRUE(card.customField()->isHidden());
        EXPECT_EQ(card.delimiterPicker()->currentText(), "Newline");
        // Index 3 is the custom choice and reveals its field; index 2 is the tab, which is what
        // reaches the queue below.
        card.delimiterPicker()->setCurrentIndex(3);
        EXPECT_FALSE(card.customField()->isHidden());
        card.delimiterPicker()->setCurrentIndex(2);
        QSignalSpy dismissed(&card, &SplitIntoQueuePopover::dismissed);
        // One Return runs the whole path: the text is queued, the overlay is closed and the card
        // reports dismissed, once each.
        QTest::keyClick(&card, Qt::Key_Return);
        ASSERT_EQ(enqueued.size(), 1);
        EXPECT_EQ(enqueued[0].separator, "\t");
        EXPECT_TRUE(enqueued[0].trim);
        EXPECT_EQ(closes, 1);
        EXPECT_EQ(dismissed.count(), 1);
    }
    {
        // Stays set for the rest of the test. The queue total goes from 1 to 2 while the close
        // counter stays at 1, so keeping the overlay open affects the closing and not the split.
        keepOpen = true;
        SplitIntoQueuePopover card(item, dependencies());
        EXPECT_EQ(card.delimiter(), SplitDelimiter::newline) << "choices are not remembered";
        card.splitButton()->click();
        EXPECT_EQ(enqueued.size(), 2);
        EXPECT_EQ(closes, 1) << "kept open";
    }
    {
        SplitIntoQueuePopover card(item, dependencies());
        QSignalSpy dismissed(&card, &SplitIntoQueuePopover::dismissed);
        // Cancel and Escape each emit dismissed, and the card itself stays alive in this scope, so
        // both can be tried on one card.
        card.cancelButton()->click();
        QTest::keyClick(&card, Qt::Key_Escape);
        EXPECT_EQ(dismissed.count(), 2);
        EXPECT_EQ(enqueued.size(), 2) << "Cancel queues nothing";
    }
}

TEST_F(SplitFixture, OpensOnThePasteSettingsDefaultDelimiter)
{
    struct Case {
        const char* stored;
        const char* storedCustom;
        SplitDelimiter delimiter;
        const char* title;
        const char* separator; // what Split hands the queue
    };
    // The stored custom text always fills its field, even when hidden, but is used as separator
    // just for the custom choice: with "tab" and " | " the queue still gets a tab. Matching is
    // case-sensitive, so "Comma" falls back to newline, as "semicolon" does even with ";" stored
    // beside it.
    const Case cases[] = {
        {"comma", "", SplitDelimiter::comma, "Comma", ","},
        {"tab", " | ", SplitDelimiter::tab, "Tab", "\t"},
        {"custom", " | ", SplitDelimiter::custom, "Custom…", " | "},
        {"custom", "", SplitDelimiter::custom, "Custom…", ""},
        // Only the four stored texts name a choice.
        {"Comma", "", SplitDelimiter::newline, "Newline", "\n"},
        {"semicolon", ";", SplitDelimiter::newline, "Newline", "\n"},
    };
    QTemporaryDir dir;
    platform::UserDefaults settings(dir.filePath(QStringLiteral("settings.json")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        settings.set(QStringLiteral("pasteQueueDefaultDelimiter"), QString::fromUtf8(c.stored));
        settings.set(QStringLiteral("pasteQueueDefaultDelimiterCustom"), QString::fromUtf8(c.storedCustom));
        SplitIntoQueuePopover::Dependencies d = dependencies();
        // Replaces the starting choice with one read from the settings written just above, so each
        // new card opens on its own row's values.
        d.startingChoice = [&] { return SplitIntoQueuePopover::startingChoice(settings); };
        SplitIntoQueuePopover card(makeItem(ContentType::text, QStringLiteral("a,b | c")), d);
        EXPECT_EQ(card.delimiter(), c.delimiter);
        EXPECT_EQ(card.delimiterPicker()->currentText(), QString::fromUtf8(c.title));
        EXPECT_EQ(card.customField()->isHidden(), c.delimiter != SplitDelimiter::custom);
        EXPECT_EQ(card.customField()->text(), QString::fromUtf8(c.storedCustom));
        // Split is enabled in every row because a separator that does not occur, or an empty one,
        // still leaves one entry.
        card.splitButton()->click();
        ASSERT_FALSE(enqueued.isEmpty());
        EXPECT_EQ(enqueued.last().separator, QString::fromUtf8(c.separator));
    }
}
