// Batch commits and the single-item writers (what lands on the clipboard), and the outcome texts.
#include "ViewModelTestSupport.h"
#include "support/FileWorkersGate.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>

using VM = ClipboardViewModel;
using Outcome = AutoPasteService::Outcome;
using Refusal = AutoPasteService::Refusal;
namespace T = platform::PasteboardType;

namespace {

// A history with the kinds of item a batch has to tell apart: text, empty text, two pictures, and
// files that are present, gone or on a drive that is not there. The last argument of add() is an
// age, so a larger number means an older item. From oldest to newest: one (30), picture (25),
// empty (20), laterPicture (15), offline (13), present (12), missing (11), three (10). The
// expected orders below follow from these ages, not from the order of the calls, so changing a
// number can change what a test should see.
struct PasteFixture : ViewModelFixture {
    PasteFixture()
    {
        one = add(QStringLiteral("one"), ContentType::text, 30);
        empty = add(QString(), ContentType::text, 20);
        three = add(QStringLiteral("three"), ContentType::text, 10);
        picture = add(QStringLiteral("[Image]"), ContentType::image, 25);
        picture->setImageData(samplePng());
        laterPicture = add(QStringLiteral("[Image]"), ContentType::image, 15);
        laterPicture->setImageData(samplePng(3, 3));
        const QString path = capture.dir.filePath(QStringLiteral("notes.txt"));
        // The local QFile is closed when the constructor returns, so the buffered bytes are on
        // disk before a test body runs.
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("notes");
        present = add(path, ContentType::file, 12);
        present->setFileURL(path);
        // Its folder exists and only the file does not, which is what separates "moved or deleted"
        // from the "drive not connected" case of the offline item.
        missing = add(QStringLiteral("gone.txt"), ContentType::file, 11);
        missing->setFileURL(capture.dir.filePath(QStringLiteral("gone.txt")));
        offline = add(QStringLiteral("x.txt"), ContentType::file, 13);
        offline->setFileURL(QStringLiteral("/media/tovan/Gone/x.txt"));
        // Comes after the items are set up; commit() and the tests go straight to viewModel
        // without calling make() themselves.
        make();
    }

    // Commits and waits (running the event loop) for what was written.
    PastePreparation commit(const VM::ItemList& items, const ClipboardManager::ItemPtr& anchor, bool altHeld,
                            VM::BatchPasteOrder order)
    {
        // The callback may run inside commitBatch() or later from the event loop, as it does when
        // files are prepared on the workers. If it has already run, the loop below does not turn
        // at all and nothing else queued is processed.
        std::optional<PastePreparation> result;
        viewModel->commitBatch(items, anchor, altHeld, order,
                               [&result](const PastePreparation& preparation) { result = preparation; });
        // Bounds the wait to 30 seconds, so a callback that does not come fails the test instead
        // of hanging it.
        QDeadlineTimer deadline(30000);
        while (!result && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Counts of -1 match no expected preparation, so a timeout shows up in the failed
        // comparison with its own text.
        return result.value_or(PastePreparation{-1, -1, false, QStringLiteral("never called back")});
    }

    // The plain text on the clipboard, or none.
    std::optional<QString> clipboardText()
    {
        // None means that the clipboard offers no plain text format at all, which is different
        // from offering an empty string.
        const auto bytes = capture.pasteboard.data(T::string);
        return bytes ? std::optional<QString>(QString::fromUtf8(*bytes)) : std::nullopt;
    }
    // Reads the URI list back as local paths, in clipboard order. Trimming removes a carriage
    // return left by the split, and blank pieces are skipped, so a clipboard without the format
    // gives an empty list.
    QStringList clipboardFiles()
    {
        QStringList files;
        for (const QByteArray& line : capture.pasteboard.formats.value(T::uriList).split('\n'))
            if (!line.trimmed().isEmpty())
                files.append(QUrl::fromEncoded(line.trimmed()).toLocalFile());
        return files;
    }

    ClipboardManager::ItemPtr one, empty, three, picture, laterPicture, present, missing, offline;
};

} // namespace

// The selection is passed newest first, yet the text comes out by age: one (30) before three (10).
// The empty item counts as selected but not as prepared, hence 2 of 3. In the batches expected
// here, the third field of the preparation is the opposite of altHeld.
TEST(BatchCommit, TextsAreMergedInTimestampOrder)
{
    PasteFixture f;
    ClipboardManager& manager = *f.capture.manager;

    EXPECT_EQ(f.commit({f.three, f.empty, f.one}, nullptr, false, VM::BatchPasteOrder::chronological),
              (PastePreparation{2, 3, true, QStringLiteral("Empty items skipped")}));
    EXPECT_EQ(f.clipboardText(), QStringLiteral("one\nthree"));
    // Plain text is the only format written for merged texts.
    EXPECT_EQ(f.capture.pasteboard.order, QStringList{T::string});
    EXPECT_EQ(manager.capture().lastSeenChangeCount(), f.capture.pasteboard.count) << "our own write is not captured";
    // The flag is still set when the commit has returned and is cleared once the event loop has
    // run, so it has to be checked on both sides of settle().
    EXPECT_TRUE(manager.isBatchPasting);
    ViewModelFixture::settle();
    EXPECT_FALSE(manager.isBatchPasting);
    // A use is recorded only for the items that went into the text, not for the one skipped.
    EXPECT_EQ(f.one->useCount(), 1);
    EXPECT_EQ(f.empty->useCount(), 0);

    // Reversed puts the newest first. Nothing is skipped this time, so there is no detail.
    EXPECT_EQ(f.commit({f.one, f.three}, nullptr, true, VM::BatchPasteOrder::reversed),
              (PastePreparation{2, 2, false, std::nullopt}));
    EXPECT_EQ(f.clipboardText(), QStringLiteral("three\none"));

    // With nothing but empty items the clipboard is left as it was. An unchanged change count
    // shows that no write took place, which comparing the text alone would not.
    const qint64 before = f.capture.pasteboard.count;
    EXPECT_EQ(f.commit({f.empty, f.empty}, nullptr, false, VM::BatchPasteOrder::chronological),
              (PastePreparation{0, 2, true, std::nullopt}));
    EXPECT_EQ(f.capture.pasteboard.count, before);
}

// A batch of pictures and files is written as a list of files. With Alt held it is turned down as
// a whole: both items here could be written, but none is prepared and the clipboard keeps its
// change count.
TEST(BatchCommit, ImagesAndFilesBecomeAFileList)
{
    PasteFixture f;
    const qint64 before = f.capture.pasteboard.count;
    EXPECT_EQ(f.commit({f.picture, f.present}, nullptr, true, VM::BatchPasteOrder::chronological),
              (PastePreparation{0, 2, false,
                                QStringLiteral("Nothing copied — copy one image or file at a time, or use Return to "
                                               "paste the batch")}));
    EXPECT_EQ(f.capture.pasteboard.count, before);

    // Newest first, the selection is missing (11), present (12), picture (25). The missing file
    // drops out, which leaves the present file and then the picture.
    EXPECT_EQ(f.commit({f.missing, f.present, f.picture}, nullptr, false, VM::BatchPasteOrder::reversed),
              (PastePreparation{2, 3, true, QStringLiteral("Unavailable items skipped")}));
    const QStringList files = f.clipboardFiles();
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(files[0], f.present->fileURL());
    // A picture has no file of its own, so one is written for it. It must still exist after the
    // commit, because the list holds only its path and the receiving program opens it later.
    EXPECT_TRUE(files[1].endsWith(QStringLiteral(".png"))) << files[1].toStdString();
    EXPECT_TRUE(QFile::exists(files[1]));
    EXPECT_EQ(f.missing->useCount(), 0);
    EXPECT_EQ(f.picture->useCount(), 1);

    // When no item is left, the detail says how to get the files back instead of reporting skipped
    // items.
    EXPECT_EQ(f.commit({f.missing, f.offline}, nullptr, false, VM::BatchPasteOrder::chronological),
              (PastePreparation{0, 2, true,
                                QStringLiteral("Nothing copied — restore the source files or reconnect their drive, "
                                               "then retry")}));
}

// A batch's files are looked at, and its pictures written to files, on the file workers: the
// main thread does not wait for a drive. The list is given up when they are not done within the
// writer's deadline.
TEST(BatchCommit, AFileListIsPreparedOffTheMainThreadWithinItsDeadline)
{
    PasteFixture f;
    const qint64 before = f.capture.pasteboard.count;
    std::optional<PastePreparation> result;
    // Unlike the fixture's commit(), this does not run the event loop, so the test decides when
    // workers, loop and clock move on. It clears the previous result first, so that an old answer
    // is not taken for a new one.
    const auto commit = [&] {
        result.reset();
        f.viewModel->commitBatch({f.present, f.picture}, nullptr, false, VM::BatchPasteOrder::chronological,
                                 [&](const PastePreparation& preparation) { result = preparation; });
    };
    {
        // The file workers are held up while the gate is in scope. The event loop does run in
        // settle(), so a result here could only have been prepared on the main thread.
        FileWorkersGate gate;
        commit();
        ViewModelFixture::settle();
        EXPECT_FALSE(result) << "prepared on the main thread";
        EXPECT_EQ(f.capture.pasteboard.count, before);
    }
    ASSERT_TRUE(testsupport::waitUntil([&] { return result.has_value(); }));
    EXPECT_EQ(*result, (PastePreparation{2, 2, true, std::nullopt}));
    EXPECT_EQ(f.clipboardFiles().size(), 2);

    const qint64 written = f.capture.pasteboard.count;
    {
        // The workers are held up again, but now the scheduler's clock passes the deadline by half
        // a second, without a real wait. The result is checked with no turn of the event loop in
        // between, so giving up must call back from within advance().
        FileWorkersGate gate;
        commit();
        f.capture.scheduler.advance(ClipboardWriter::fileReadDeadline + 0.5);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(*result, (PastePreparation{0, 2, true,
                                             QStringLiteral("Nothing copied — their files did not answer in time. "
                                                            "Retry once their drive responds")}));
    }
    // The order matters: first the released workers finish, then settle() lets anything they
    // queued reach the main thread. Only after both does an unchanged count show that a late
    // answer is dropped.
    ASSERT_TRUE(FileWorkers::shared().waitForDone(testsupport::kPatienceMs));
    ViewModelFixture::settle();
    EXPECT_EQ(f.capture.pasteboard.count, written) << "written after it was given up";
}

// Covers both ways of writing a batch, merged text and file list. The other client's text is put
// there before writes are refused, so that there is something to find untouched afterwards.
TEST(BatchCommit, ARefusedWriteIsNoCopyAndNoUse)
{
    PasteFixture f;
    f.capture.pasteboard.copyText(QStringLiteral("theirs"));
    f.capture.pasteboard.refuseWrites = true; // another client keeps the clipboard
    const std::vector<VM::ItemList> batches = {{f.one, f.three}, {f.present, f.picture}};
    for (const VM::ItemList& batch : batches) {
        const PastePreparation preparation = f.commit(batch, nullptr, false, VM::BatchPasteOrder::chronological);
        EXPECT_EQ(preparation.preparedCount, 0) << batch.front()->content().toStdString();
        // For this outcome a detail would replace the general sentence, so the comparison also
        // shows that a refused write gives no detail of its own.
        EXPECT_EQ(VM::pasteOutcomeMessage(Outcome::noWritableContent(), preparation),
                  QStringLiteral("Nothing copied — select an available item, then retry"));
        EXPECT_EQ(f.clipboardText(), QStringLiteral("theirs"));
        for (const auto& item : batch)
            EXPECT_EQ(item->useCount(), 0) << "no use recorded for " << item->content().toStdString();
    }
}

// Text together with a picture or file cannot be merged, so one item stands for the selection: the
// anchor if there is one, otherwise the newer. Without an anchor that is laterPicture (15) rather
// than one (30); with one as the anchor, the older text wins.
TEST(BatchCommit, AMixedSelectionWritesOneItem)
{
    PasteFixture f;
    const QString mixed = QStringLiteral("Mixed selection — only the selected anchor is used");
    const QString needsContent = QStringLiteral("Nothing copied — select an item with content, then retry");

    EXPECT_EQ(f.commit({f.one, f.laterPicture}, nullptr, false, VM::BatchPasteOrder::reversed),
              (PastePreparation{1, 2, true, mixed}));
    EXPECT_TRUE(f.capture.pasteboard.formats.contains(T::png)) << "the newer item, whatever the order";

    EXPECT_EQ(f.commit({f.one, f.laterPicture}, f.one, true, VM::BatchPasteOrder::chronological),
              (PastePreparation{1, 2, false, mixed}));
    EXPECT_EQ(f.clipboardText(), QStringLiteral("one"));

    // A failed write names its real cause.
    struct Case {
        ClipboardManager::ItemPtr anchor;
        ClipboardManager::ItemPtr other; // of the other kind, so the selection is mixed
        QString detail;
    };
    // Spoils the picture for the rest of the test, so it has to stay below the check that found
    // its PNG on the clipboard.
    f.laterPicture->setImageData(QByteArray("not an image"));
    // In each row the other item could be written, yet the result is 0 of 2: a failed anchor is
    // not replaced by its neighbour. The cause of the failure also takes the place of the mixed
    // selection text.
    const Case failures[] = {
        {f.empty, f.picture, needsContent},
        {f.laterPicture, f.three, needsContent},
        {f.offline, f.three,
         QStringLiteral("Drive not connected — can’t paste. Restore the source or reconnect its drive, then retry")},
        {f.missing, f.three,
         QStringLiteral("Original moved or deleted — can’t paste. Restore the source or reconnect its drive, then retry")},
    };
    for (const auto& c : failures)
        EXPECT_EQ(f.commit({c.anchor, c.other}, c.anchor, false, VM::BatchPasteOrder::chronological),
                  (PastePreparation{0, 2, true, c.detail}))
            << c.anchor->content().toStdString();

    // A single item is not a batch: nothing is prepared, even though this one has text and is the
    // anchor.
    EXPECT_EQ(f.commit({f.one}, f.one, true, VM::BatchPasteOrder::chronological),
              (PastePreparation{0, 1, false, std::nullopt}));
    // Earlier commits set the flag, so the loop has to clear it before the empty batch can show
    // that it does not set it again.
    ViewModelFixture::settle();
    f.commit({}, nullptr, false, VM::BatchPasteOrder::chronological);
    EXPECT_FALSE(f.capture.manager->isBatchPasting) << "fewer than two items leave the poll alone";
}

TEST(SingleWriters, PutOnlyPlainText)
{
    PasteFixture f;
    VM& vm = *f.viewModel;
    // Gives the item a rich format, so that finding only plain text on the clipboard below means
    // the HTML was left out.
    f.one->setHtmlData(QByteArray("<b>one</b>"));
    const FormatPreset upper(QUuid::createUuid(), QStringLiteral("Upper"), {TransformStep::uppercase}, 0);
    const FormatPreset blank(QUuid::createUuid(), QStringLiteral("Blank"), {TransformStep::trim}, 0);

    EXPECT_TRUE(vm.writeFormatted(f.one, upper));
    EXPECT_EQ(f.clipboardText(), QStringLiteral("ONE"));
    EXPECT_EQ(f.capture.pasteboard.order, QStringList{T::string});
    EXPECT_EQ(f.one->useCount(), 1);

    // The item is not empty, but trimming its three spaces leaves nothing. What counts is the text
    // after the preset's steps, so this is refused like the empty item, without touching the
    // clipboard.
    f.three->setContent(QStringLiteral("   "));
    const qint64 before = f.capture.pasteboard.count;
    EXPECT_FALSE(vm.writeFormatted(f.three, blank));
    EXPECT_FALSE(vm.writePlainText(f.empty));
    EXPECT_EQ(f.capture.pasteboard.count, before);

    EXPECT_TRUE(vm.writePlainText(f.one));
    EXPECT_EQ(f.capture.pasteboard.order, QStringList{T::string});
    EXPECT_EQ(f.capture.manager->capture().lastSeenChangeCount(), f.capture.pasteboard.count);

    vm.copyTextWithFeedback(QStringLiteral("transformed"), QStringLiteral("Plain text"));
    EXPECT_EQ(f.clipboardText(), QStringLiteral("transformed"));
    vm.copyTextWithFeedback(QString(), QStringLiteral("Plain text"));
    // Both calls report: the first as a copy with its label appended, the second, with empty text,
    // as a failure.
    ASSERT_EQ(f.feedback.size(), 2u);
    EXPECT_EQ(f.feedback[0].message, QStringLiteral("Copied — press Ctrl+V · Plain text"));
    EXPECT_FALSE(f.feedback[0].isFailure);
    EXPECT_EQ(f.feedback[1].message, QStringLiteral("Nothing copied — choose an item or transform with usable text"));
    EXPECT_TRUE(f.feedback[1].isFailure);

    // A clipboard that refuses the write is no copy.
    f.capture.pasteboard.refuseWrites = true;
    // No write of this item has succeeded so far, so its missing last use below is telling; the
    // item "one" already has a use from the earlier writes.
    EXPECT_FALSE(vm.writePlainText(f.three));
    EXPECT_FALSE(vm.writeFormatted(f.one, upper));
    EXPECT_EQ(f.three->lastUsedAt(), std::nullopt) << "no use recorded";
    vm.copyTextWithFeedback(QStringLiteral("transformed"), QStringLiteral("Plain text"));
    EXPECT_TRUE(f.feedback.back().isFailure);
}

TEST(SingleWriters, KindsAndRefusals)
{
    PasteFixture f;
    using W = ClipboardManager::WriteResult;
    // Starts with a full stop because it is appended to a reason. The rows without it are those
    // where restoring the source would not help.
    const QString restore = QStringLiteral(". Restore the source or reconnect its drive, then retry");
    const QString needsContent = QStringLiteral("Nothing copied — select an item with content, then retry");
    // The writer's reason, worded; nothing is looked up on disk for it.
    struct Case {
        std::shared_ptr<ClipboardItem> item;
        W refusal;
        QString detail;
    };
    // The present file is worded as a folder, as too slow and as moved, although it lies on disk
    // unchanged: the wording follows the reason passed in. Only the plain refusal depends on the
    // kind of item, with one text for files and another for texts and pictures.
    const Case cases[] = {
        {f.offline, W::volumeOffline, QStringLiteral("Drive not connected — can’t paste") + restore},
        {f.missing, W::sourceMissing, QStringLiteral("Original moved or deleted — can’t paste") + restore},
        {f.present, W::notRegularFile, QStringLiteral("Not a regular file (a device, a pipe or a folder) — can’t paste")},
        {f.present, W::readTooSlow,
         QStringLiteral("Its file did not answer in time — can’t paste. Retry once its drive responds")},
        {f.present, W::refused, QStringLiteral("Original moved or deleted — can’t paste") + restore},
        {f.one, W::refused, needsContent},
        {f.picture, W::refused, needsContent},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PasteWriter::unwritableItemDetail(*c.item, c.refusal), c.detail) << c.item->content().toStdString();

    // Done after the table, which needs this item as ordinary text. An item whose raw type is
    // "gif" still counts as text, while images and files do not.
    f.one->setContentTypeRaw(QStringLiteral("gif"));
    EXPECT_TRUE(VM::isTextLike(*f.one));
    EXPECT_TRUE(VM::isTextLike(*f.three));
    EXPECT_FALSE(VM::isTextLike(*f.picture));
    EXPECT_FALSE(VM::isTextLike(*f.present));
}

TEST(OutcomeTexts, EveryOutcomeWithCountsAndDetails)
{
    const auto prep = [](int prepared, int selected, std::optional<QString> detail = std::nullopt) {
        return PastePreparation{prepared, selected, true, std::move(detail)};
    };
    const QString mixed = QStringLiteral("Mixed selection — only the selected anchor is used");
    const QString oneAtATime =
        QStringLiteral("Nothing copied — copy one image or file at a time, or use Return to paste the batch");
    struct Case {
        Outcome outcome;
        PastePreparation preparation;
        std::optional<QString> message;
    };
    // The parts are joined as sentence, count, detail. The count is left out when one item was
    // selected, reads "3 items" when all were prepared and "2 of 3 items" when some were not, and
    // has no thousands separator (1200). A stale source drops count and detail, since nothing was
    // copied, and a cancelled paste has no message at all.
    const Case cases[] = {
        {Outcome::posted(), prep(3, 3), QStringLiteral("Paste sent · 3 items prepared")},
        {Outcome::posted(), prep(2, 3, QStringLiteral("Empty items skipped")),
         QStringLiteral("Paste sent · 2 of 3 items prepared · Empty items skipped")},
        {Outcome::posted(), prep(0, 2), QStringLiteral("Paste sent · 0 of 2 items prepared")},
        {Outcome::posted(), prep(1200, 1200), QStringLiteral("Paste sent · 1200 items prepared")},
        {Outcome::copied(), prep(1, 1, QStringLiteral("Plain text")), QStringLiteral("Copied — press Ctrl+V · Plain text")},
        {Outcome::copied(), prep(0, 1), QStringLiteral("Copied — press Ctrl+V")},
        {Outcome::refused(Refusal::axNotTrusted), prep(1, 1),
         QStringLiteral("Copied — press Ctrl+V. Turn on accessibility in your desktop's settings for automatic paste")},
        {Outcome::refused(Refusal::secureInputEnabled), prep(1, 1),
         QStringLiteral("Copied — automatic paste blocked by secure input. Leave the secure field, then retry")},
        {Outcome::refused(Refusal::wouldPasteIntoSelf), prep(1, 1),
         QStringLiteral("Copied — click into your target and press Ctrl+V, or summon Tovan there")},
        {Outcome::refused(Refusal::noFrontmostApp), prep(1, 1),
         QStringLiteral("Copied — click into your target and press Ctrl+V, or summon Tovan there")},
        {Outcome::refused(Refusal::frontmostIsSensitiveSystemApp), prep(1, 1),
         QStringLiteral("Copied — automatic paste blocked here. Choose another target, then retry")},
        {Outcome::refused(Refusal::targetChanged), prep(1, 4, mixed),
         QStringLiteral("Copied — focus changed. Click into your target and press Ctrl+V, or summon Tovan again · 1 of 4 "
                        "items prepared · ") + mixed},
        {Outcome::refused(Refusal::eventCreationFailed), prep(1, 1),
         QStringLiteral("Copied — could not send paste. Click into your target and press Ctrl+V")},
        {Outcome::refused(Refusal::staleSource), prep(3, 3, QStringLiteral("x")),
         QStringLiteral("Nothing copied — restore the source or reconnect its drive, then retry")},
        {Outcome::refused(Refusal::sourceVolumeOffline), prep(1, 1),
         QStringLiteral("Nothing copied — restore the source or reconnect its drive, then retry")},
        {Outcome::noWritableContent(), prep(0, 5, oneAtATime), oneAtATime},
        {Outcome::noWritableContent(), prep(0, 1),
         QStringLiteral("Nothing copied — select an available item, then retry")},
        {Outcome::cancelled(), prep(2, 2, QStringLiteral("x")), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VM::pasteOutcomeMessage(c.outcome, c.preparation), c.message)
            << c.message.value_or(QStringLiteral("(none)")).toStdString();
}

TEST(OutcomeTexts, ReportingMarksFailuresAndQuietCopies)
{
    ViewModelFixture f;
    VM& vm = f.make();
    const PastePreparation one{1, 1, true, std::nullopt};
    struct Case {
        Outcome outcome;
        bool quietCopy;
        // None means that nothing is shown; otherwise it is the failure flag passed to the
        // presenter.
        std::optional<bool> shownAsFailure;
    };
    // Asking for a quiet copy silences only a plain successful copy. A refused paste is still
    // shown, as a failure, even with the same flag set.
    const Case cases[] = {
        {Outcome::posted(), false, false},
        {Outcome::copied(), false, false},
        {Outcome::copied(), true, std::nullopt},
        {Outcome::refused(Refusal::targetChanged), true, true}, // the copy is on the clipboard, the paste failed
        {Outcome::noWritableContent(), false, true},
        {Outcome::cancelled(), false, std::nullopt},
    };
    for (const auto& c : cases) {
        f.feedback.clear();
        std::vector<bool> presented;
        vm.reportPasteOutcome(c.outcome, one, c.quietCopy, [&](const QString&, bool failure) { presented.push_back(failure); });
        EXPECT_TRUE(f.feedback.empty()) << "an explicit presenter replaces the toast";
        if (c.shownAsFailure)
            EXPECT_EQ(presented, std::vector<bool>{*c.shownAsFailure});
        else
            EXPECT_TRUE(presented.empty());
    }
    // With no presenter given, the message goes to the toast. One item of one adds no count, so
    // the text is the bare sentence.
    vm.reportPasteOutcome(Outcome::posted(), one);
    ASSERT_EQ(f.feedback.size(), 1u);
    EXPECT_EQ(f.feedback[0].message, QStringLiteral("Paste sent"));
}
