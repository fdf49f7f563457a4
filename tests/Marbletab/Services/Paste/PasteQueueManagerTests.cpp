/*
 * Drives a real PasteQueueManager through fakes for the history, the pasteboard, the panel and the
 * clock, and checks what is pasted, recorded and shown. A test enqueues items, calls emitNext with
 * a paste function and a Return function, then runs the scheduler's blocks by hand, because a
 * paste counts as settled only once those blocks have run. The fixture's string lists are the
 * shared evidence: the fake paste and Return both read the last pasteboard write, so a wrong order
 * of steps shows up as wrong text. Two plain tests cover splitting text into fragments and the
 * previews and identity of entries.
 */
#include "Marbletab/Models/ClipboardItem.h"
#include "Marbletab/Services/PasteQueueManager.h"
#include "Marbletab/Services/QueueEntry.h"
#include "Marbletab/Services/QueueSplitter.h"
#include "Marbletab/Services/SplitDelimiter.h"
#include "PasteTestSupport.h"
#include "Platform/UserDefaults.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

using Refusal = AutoPasteService::Refusal;
using Target = AutoPasteService::Target;
using Outcome = AutoPasteService::TargetedPasteOutcome;
using WriteResult = ClipboardManager::WriteResult;
using pastetest::ManualScheduler;

namespace {

// Each call makes a fresh id, so two items with equal text are still different items. The item is
// not in the history until add() puts it there.
std::shared_ptr<ClipboardItem> textItem(const QString& content)
{
    return std::make_shared<ClipboardItem>(QUuid::createUuid(), content, ContentType::text);
}

// The history, pasteboard and panel as the queue sees them.
struct QueueFixture : ::testing::Test {
    // Comes before defaults because the path of the defaults file is built from it. Members are
    // destroyed in reverse order, so the directory outlives the defaults and the queue.
    QTemporaryDir dir;
    platform::UserDefaults defaults{dir.filePath("defaults.json")};
    // What the queue finds when it looks an id up at paste time. Erasing an item from here is how
    // a test deletes a source that is already queued.
    std::map<QUuid, std::shared_ptr<ClipboardItem>> history;
    QStringList pasteboard; // every write, in order
    // Contents of the items reported as used, one string per item, however many came in one call.
    QStringList uses;
    int panelShown = 0, panelHidden = 0;
    bool holdWrites = false; // the writer answers when the test calls heldWrite
    // Filled only by an emitNext made while holdWrites is true. Calling it before that would
    // throw, since it is empty.
    std::function<void(WriteResult)> heldWrite;
    ManualScheduler scheduler;
    // Declared after the history, defaults and scheduler that its hooks reach into, so it is
    // destroyed before them.
    std::unique_ptr<PasteQueueManager> queue;
    QStringList pasted;   // what was on the pasteboard at each posted paste
    QStringList returns;  // the pasteboard text at each Return

    void SetUp() override
    {
        PasteQueueManager::Dependencies d;
        d.item = [this](const QUuid& id) {
            // A find, not an index: operator[] would insert a null item for an unknown id and
            // change the history under test.
            auto it = history.find(id);
            return it == history.end() ? nullptr : it->second;
        };
        d.recordUse = [this](const QList<std::shared_ptr<ClipboardItem>>& items) {
            for (const auto& item : items)
                uses << item->content();
        };
        d.write = [this](const std::shared_ptr<ClipboardItem>& item, std::function<void(WriteResult)> done) {
            // The writer finds its files on a drive that is not mounted.
            if (item->contentType() == ContentType::file)
                return done(WriteResult::volumeOffline);
            // Recorded before the answer, because the answer lets the queue run the paste
            // function, which reads the last write.
            pasteboard << item->content();
            if (holdWrites)
                heldWrite = std::move(done);
            else
                done(WriteResult::written);
        };
        // Plain text has no item behind it and no answer to wait for. It lands in the same list as
        // item writes, so pasted shows both kinds in one order.
        d.writeOutgoingText = [this](const QString& text) { pasteboard << text; };
        d.schedule = scheduler.hook();
        d.showPanel = [this] { ++panelShown; };
        d.hidePanel = [this] { ++panelHidden; };
        queue = std::make_unique<PasteQueueManager>(d, defaults);
    }

    // Puts the item in the history as well as returning it. An item enqueued without this step
    // would look deleted when its turn comes.
    std::shared_ptr<ClipboardItem> add(const QString& content)
    {
        auto item = textItem(content);
        history[item->id()] = item;
        return item;
    }

    // A paste that succeeds into a fixed target. It needs at least one earlier write, since last()
    // on an empty list is not allowed.
    PasteQueueManager::PasteFunction posting()
    {
        return [this] {
            pasted << pasteboard.last();
            return Outcome::posted(Target{200, QStringLiteral("Editor"), false});
        };
    }
    // Notes the text even when it goes on to refuse, so returns counts attempts. An empty refusal
    // means that Return went through.
    PasteQueueManager::ReturnFunction returning(std::optional<Refusal> refusal = std::nullopt)
    {
        return [this, refusal](const Target&) {
            returns << pasteboard.last();
            return refusal;
        };
    }
    // One full paste with its follow-ups.
    bool pasteOne()
    {
        // The result is kept before the follow-ups run, because they may close the queue. Loops of
        // the form while (pasteOne()) end when emitNext posts nothing.
        const bool posted = queue->emitNext(posting(), returning());
        scheduler.runAll();
        return posted;
    }
    // Previews of the entries still to come, in pasting order with the next one first. Tests
    // compare the order this way without handling ids.
    QStringList pendingTexts() const
    {
        QStringList texts;
        for (const QueueEntry& e : queue->pending())
            texts << e.preview;
        return texts;
    }
};

} // namespace

TEST(QueueSplitter, Fragments)
{
    // The text is cut at the separator, each piece is trimmed if asked, and pieces that end up
    // empty are dropped.
    struct Case {
        QString text, separator;
        bool trim;
        QStringList expected;
    };
    // For example "a,b,,c" loses its empty third piece. Two spaces, a newline, a space and a
    // newline give two blank pieces untrimmed and none trimmed. A longer separator matches from
    // the left, so "a---b" cut at "--" leaves "-b". Trimming also takes a carriage return and
    // Unicode spaces, not just ASCII blanks.
    const std::vector<Case> cases{
        {"a,b,,c", ",", false, {"a", "b", "c"}},
        {" a , b ", ",", false, {" a ", " b "}},
        {" a , b ", ",", true, {"a", "b"}},
        {",,,", ",", false, {}},
        {",,,", ",", true, {}},
        {"  \n \n", "\n", true, {}},
        {"  \n \n", "\n", false, {"  ", " "}},
        {"x", "", true, {"x"}},
        {"", "", false, {}},
        {"   ", "", true, {"   "}},
        {"a\r\nb", "\n", false, {"a\r", "b"}},
        {"a\r\nb", "\n", true, {"a", "b"}},
        {"a--b", "--", false, {"a", "b"}},
        {"a-b", "--", false, {"a-b"}},
        {"a---b", "--", false, {"a", "-b"}},
        {QString::fromUtf8("\u2003a\u2028,b\u0085"), ",", true, {"a", "b"}},
    };
    // The message names the text and separator, since all cases share this one expectation.
    for (const Case& c : cases)
        EXPECT_EQ(QueueSplitter::fragments(c.text, c.separator, c.trim), c.expected)
            << c.text.toStdString() << " / " << c.separator.toStdString();
}

TEST(QueueEntry, DelimitersPreviewsAndIdentity)
{
    EXPECT_EQ(allSplitDelimiters(), (QList<SplitDelimiter>{SplitDelimiter::newline, SplitDelimiter::comma,
                                                           SplitDelimiter::tab, SplitDelimiter::custom}));
    // Each delimiter must survive the way to its raw value and back.
    for (SplitDelimiter d : allSplitDelimiters())
        EXPECT_EQ(splitDelimiterFromRawValue(toString(d)), d);
    for (const char* bad : {"Newline", "", "space"})
        EXPECT_FALSE(splitDelimiterFromRawValue(QString::fromLatin1(bad)));

    // The limit is 60 characters: 61 are cut to 60 with no ellipsis added, and exactly 60 stay
    // whole. Tabs and newlines are kept as they are.
    const QString sixty(60, u'x');
    EXPECT_EQ(QueueEntry::previewFor(*textItem(sixty + u'y')), sixty);
    EXPECT_EQ(QueueEntry::previewFor(*textItem(sixty)), sixty);
    EXPECT_EQ(QueueEntry::previewFor(*textItem("a\tb\nc")), "a\tb\nc");
    // An image has no text to preview, so its type label in square brackets stands in.
    auto image = std::make_shared<ClipboardItem>(QUuid::createUuid(), QString(), ContentType::image);
    EXPECT_EQ(QueueEntry::previewFor(*image), "[" + image->typeLabel() + "]");
    // A family emoji of several code points is one character.
    const QString family = QString::fromUtf8("\U0001F468\u200D\U0001F469\u200D\U0001F467");
    // The family takes 8 UTF-16 units but counts as one character. With 59 of the 60 letters after
    // it the preview has 60 characters in 67 units; a cut by units would keep too few letters.
    const QString preview = QueueEntry::previewFor(family + QString(60, u'z'));
    EXPECT_EQ(preview, family + QString(59, u'z'));

    // Equality goes by identity: the copy with another preview is still equal, while the second
    // entry differs only in its id and is not. The same item can therefore be queued twice as two
    // entries.
    const QueueEntry a{QUuid::createUuid(), QueueEntry::Item{image->id()}, "p"};
    QueueEntry copy = a;
    copy.preview = "changed";
    EXPECT_EQ(a, copy);
    const QueueEntry b{QUuid::createUuid(), QueueEntry::Item{image->id()}, "p"};
    EXPECT_FALSE(a == b);
}

TEST_F(QueueFixture, EnqueueStartsAQueueFromTheDefaultsAndKeepsToggledOptions)
{
    // An empty list must neither start a queue nor show the panel.
    queue->enqueue({});
    EXPECT_FALSE(queue->isActive());
    EXPECT_EQ(panelShown, 0);

    // Set after SetUp built the manager, so this also shows that the defaults are read when a
    // queue starts and not at construction.
    defaults.set("pasteQueueSendAfterEachDefault", true);
    defaults.set("pasteQueueReverseDefault", true);
    queue->enqueue({add("A"), add("B"), add("C")});
    EXPECT_TRUE(queue->isActive());
    EXPECT_TRUE(queue->sendAfterEach());
    EXPECT_TRUE(queue->isReversed());
    EXPECT_EQ(panelShown, 1);
    EXPECT_EQ(*queue->nextPreview(), "C") << "reverse order pastes the last entry first";

    queue->setSendAfterEach(false);
    queue->enqueue({add("D")});
    EXPECT_FALSE(queue->sendAfterEach()) << "an active queue keeps the user's choice";
    // The panel is asked for at each enqueue that adds something, also when the queue is already
    // running.
    EXPECT_EQ(panelShown, 2);
}

TEST_F(QueueFixture, PastesInOrderRecordsUsesAndClosesAfterTheLast)
{
    queue->enqueue({add("A"), add("B")});
    // Follows one paste step by step: posting queues a block with no delay, that block queues
    // another with the settle delay, and only the second ends the emitting state.
    EXPECT_TRUE(queue->emitNext(posting(), returning()));
    EXPECT_TRUE(queue->isEmitting());
    EXPECT_FALSE(queue->emitNext(posting(), returning())) << "blocked while settling";
    queue->skipCurrent(); // ignored while settling
    // The cursor moves on as soon as A is posted, so only B is pending. Had the skip not been
    // ignored, B would be gone too.
    EXPECT_EQ(queue->pending().size(), 1);
    ASSERT_EQ(scheduler.queued.size(), 1u);
    EXPECT_DOUBLE_EQ(scheduler.nextDelay(), 0.0);
    scheduler.runNext();
    EXPECT_DOUBLE_EQ(scheduler.nextDelay(), PasteQueueManager::kSettleDelay);
    scheduler.runNext();
    EXPECT_FALSE(queue->isEmitting());
    EXPECT_TRUE(queue->isActive());

    // B is the last entry, so its follow-ups also close the queue and hide the panel once.
    EXPECT_TRUE(pasteOne());
    EXPECT_EQ(pasted, (QStringList{"A", "B"}));
    EXPECT_EQ(uses, (QStringList{"A", "B"}));
    EXPECT_TRUE(returns.isEmpty());
    EXPECT_FALSE(queue->isActive()) << "closed after the last paste";
    EXPECT_EQ(panelHidden, 1);
    EXPECT_FALSE(queue->emitNext(posting(), returning()));
}

TEST_F(QueueFixture, AnEntryStillBeingWrittenKeepsTheQueueBusyUntilItsPasteSettled)
{
    // Separates the two states: busy spans the write and the settling, emitting begins only when
    // the paste is posted.
    holdWrites = true;
    queue->enqueue({add("A"), add("B")});
    queue->emitNext(posting(), returning());
    EXPECT_TRUE(queue->isBusy());
    EXPECT_FALSE(queue->isEmitting()) << "nothing pasted yet";
    EXPECT_FALSE(queue->emitNext(posting(), returning())) << "the first entry is still being written";

    // The answer runs the paste at once. The two blocks run next are the same pair as for a write
    // that answers immediately.
    heldWrite(WriteResult::written);
    EXPECT_TRUE(queue->isBusy());
    scheduler.runNext();
    scheduler.runNext();
    EXPECT_FALSE(queue->isBusy());
    EXPECT_EQ(pasted, QStringList{"A"});
}

TEST_F(QueueFixture, SendAfterEachPressesReturnAfterEachPaste)
{
    queue->enqueue({add("A"), add("B")});
    queue->setSendAfterEach(true);
    queue->emitNext(posting(), returning());
    // With send after each on, the first block waits for the Return delay instead of zero.
    EXPECT_DOUBLE_EQ(scheduler.nextDelay(), PasteQueueManager::kReturnDelay);
    queue->setSendAfterEach(false); // the running paste keeps the value it started with
    scheduler.runAll();
    EXPECT_EQ(returns, QStringList{"A"});
    queue->setSendAfterEach(true);
    pasteOne();
    EXPECT_EQ(returns, (QStringList{"A", "B"}));
    EXPECT_FALSE(queue->isActive());
}

TEST_F(QueueFixture, RefusalsAndStaleSources)
{
    auto a = add("A");
    auto b = add("B");
    // Built by hand because add() makes only text items. The fake writer refuses this type before
    // anything reaches the pasteboard.
    auto file = std::make_shared<ClipboardItem>(QUuid::createUuid(), QString(), ContentType::file);
    file->setFileURL(QStringLiteral("/media/tovan/Gone/report.pdf"));
    history[file->id()] = file;
    queue->enqueue({a, file, b});

    // A refused paste keeps the entry next, already on the pasteboard.
    EXPECT_FALSE(queue->emitNext([] { return Outcome::refused(Refusal::targetChanged); }, returning()));
    EXPECT_EQ(queue->lastRefusal(), Refusal::targetChanged);
    EXPECT_EQ(queue->cursor(), 0);
    EXPECT_EQ(pasteboard.last(), "A");
    EXPECT_TRUE(pasteOne());
    EXPECT_FALSE(queue->lastRefusal()) << "a posted paste clears the banner";

    // A file on a drive that is not mounted is skipped without pasting.
    EXPECT_FALSE(queue->emitNext(posting(), returning()));
    // emitNext also returned false here, yet the cursor went from 1 to 2. A false result alone
    // does not tell whether the entry was kept, as with A, or passed over.
    EXPECT_EQ(queue->lastRefusal(), Refusal::sourceVolumeOffline);
    EXPECT_FALSE(queue->isEmitting());
    EXPECT_EQ(queue->cursor(), 2);

    // A deleted item is skipped; as the last entry it leaves the queue open and finished.
    history.erase(b->id());
    EXPECT_FALSE(queue->emitNext(posting(), returning()));
    EXPECT_EQ(queue->lastRefusal(), Refusal::staleSource);
    EXPECT_TRUE(queue->isActive());
    // The cursor now equals the number of entries: finished. Only a posted last paste closes the
    // queue, so a skipped one leaves its refusal readable.
    EXPECT_EQ(queue->cursor(), 3);
    EXPECT_EQ(pasted, QStringList{"A"});
    EXPECT_EQ(uses, QStringList{"A"});
}

TEST_F(QueueFixture, ARefusedReturnAfterTheLastEntryKeepsTheQueueOpen)
{
    queue->enqueue({add("A")});
    queue->setSendAfterEach(true);
    // The paste itself succeeds. The refusal comes from the Return, which runs later from the
    // scheduler, so lastRefusal is worth reading only after runAll.
    queue->emitNext(posting(), returning(Refusal::targetChanged));
    scheduler.runAll();
    EXPECT_TRUE(queue->isActive());
    EXPECT_EQ(queue->lastRefusal(), Refusal::targetChanged);
    EXPECT_TRUE(queue->pending().isEmpty());
}

TEST_F(QueueFixture, SplitRecordsOneUseAndPastesTextEntries)
{
    // Trimming leaves three blank pieces, which are all dropped. The source must then not be
    // recorded as used.
    auto source = add(" , ,\n");
    queue->splitAndEnqueue(source, ",", true);
    EXPECT_FALSE(queue->isActive()) << "no fragments, nothing happens";
    EXPECT_TRUE(uses.isEmpty());

    auto list = add("1,2,3,4,5,6,7,8,9,10");
    queue->splitAndEnqueue(list, ",", false);
    EXPECT_EQ(queue->entries().size(), 10);
    // The use is recorded once, for the whole source text, at the moment of splitting.
    EXPECT_EQ(uses, QStringList{list->content()});
    // The tenth paste closes the queue, so the eleventh call posts nothing and ends the loop.
    while (pasteOne()) {
    }
    EXPECT_EQ(pasted.size(), 10);
    EXPECT_EQ(pasted.first(), "1");
    EXPECT_EQ(uses.size(), 1) << "pasting text entries records nothing";
}

TEST_F(QueueFixture, SkipRemoveAndJump)
{
    auto a = add("A"), b = add("B"), c = add("C"), d = add("D"), e = add("E");
    queue->enqueue({a, b, c, d, e});
    pasteOne(); // A
    const QList<QueueEntry> pending = queue->pending();
    // The jump moves one entry to the front and leaves the others in order: B, C, D, E becomes E,
    // B, C, D.
    queue->jump(pending[3].id); // E becomes next
    EXPECT_EQ(pendingTexts(), (QStringList{"E", "B", "C", "D"}));
    queue->jump(queue->pending()[0].id);
    queue->jump(QUuid::createUuid());
    EXPECT_EQ(pendingTexts(), (QStringList{"E", "B", "C", "D"})) << "jumping to the next one or an unknown id";
    queue->remove(queue->entries()[0].id); // A was pasted: stays
    EXPECT_EQ(queue->entries().size(), 5);
    queue->skipCurrent(); // drops E
    EXPECT_EQ(pendingTexts(), (QStringList{"B", "C", "D"}));
    pasteOne();
    EXPECT_EQ(pasted, (QStringList{"A", "B"}));
    // B is pasted by now, leaving C and D. This takes D away, and the skip after it drops C, the
    // last one.
    queue->remove(queue->pending()[1].id);
    queue->skipCurrent();
    EXPECT_FALSE(queue->isActive()) << "nothing pending left closes the queue";
    EXPECT_EQ(panelHidden, 1);
}

TEST_F(QueueFixture, StopKeepsSendAfterEachAndExpanded)
{
    // Set before any queue is active, to show that the expanded state belongs to the manager and
    // not to one queue.
    queue->setExpanded(true);
    queue->enqueue({add("A")});
    queue->setSendAfterEach(true);
    queue->setReversed(true);
    queue->stop();
    EXPECT_FALSE(queue->isActive());
    EXPECT_TRUE(queue->entries().isEmpty());
    EXPECT_FALSE(queue->isReversed());
    EXPECT_TRUE(queue->sendAfterEach());
    EXPECT_TRUE(queue->isExpanded());
    EXPECT_EQ(panelHidden, 1);
    // The expanded state outlives the program.
    PasteQueueManager again(queue->dependencies(), defaults);
    EXPECT_TRUE(again.isExpanded());
}

// Toggling the order in mid-run: the handled entry is not pasted again and none is passed over.
TEST_F(QueueFixture, ReversingMidRunNeverRepastesNorSkips)
{
    queue->enqueue({add("A"), add("B"), add("C"), add("D")});
    pasteOne(); // A
    // Only the pending part B, C, D is turned round. A, already handled, stays behind the cursor.
    queue->setReversed(true);
    EXPECT_EQ(pendingTexts(), (QStringList{"D", "C", "B"}));
    while (pasteOne()) {
    }
    EXPECT_EQ(pasted, (QStringList{"A", "D", "C", "B"}));
    EXPECT_FALSE(queue->isActive());
}

TEST_F(QueueFixture, EnqueueingInReverseMidRunPastesTheNewEntry)
{
    queue->enqueue({add("A"), add("B"), add("C")});
    queue->setReversed(true);
    pasteOne(); // C
    queue->enqueue({add("D")});
    // In reverse the latest addition comes first, so D goes ahead of B and A although the run has
    // begun.
    EXPECT_EQ(pendingTexts(), (QStringList{"D", "B", "A"}));
    queue->setReversed(false);
    // Switching back restores the order of enqueueing, without C, which was pasted.
    EXPECT_EQ(pendingTexts(), (QStringList{"A", "B", "D"}));
    while (pasteOne()) {
    }
    EXPECT_EQ(pasted, (QStringList{"C", "A", "B", "D"}));
}

TEST_F(QueueFixture, EnqueueInAFinishedQueueMakesTheNewEntriesPending)
{
    auto a = add("A");
    queue->enqueue({a});
    history.erase(a->id());
    queue->emitNext(posting(), returning()); // skipped: finished, still open
    // Must hold before going on: if the queue had closed, the next enqueue would start a new one
    // and the case would not be tested.
    ASSERT_TRUE(queue->isActive());
    queue->enqueue({add("B")});
    EXPECT_TRUE(pasteOne());
    EXPECT_EQ(pasted, QStringList{"B"});
}

// The settling follow-up looks at the queue as it is then.
TEST_F(QueueFixture, EntriesEnqueuedWhileTheLastPasteSettlesSurvive)
{
    queue->enqueue({add("A")});
    queue->emitNext(posting(), returning());
    // B arrives between the posting of A and its last follow-up. A decision to close made when A
    // was posted would lose it.
    queue->enqueue({add("B")});
    scheduler.runAll();
    EXPECT_TRUE(queue->isActive());
    EXPECT_EQ(pendingTexts(), QStringList{"B"});
    EXPECT_TRUE(pasteOne());
    EXPECT_EQ(pasted, (QStringList{"A", "B"}));
}

TEST_F(QueueFixture, AQueueStoppedOrReplacedWhileSettlingGetsNoReturn)
{
    queue->enqueue({add("A"), add("B")});
    queue->setSendAfterEach(true);
    queue->emitNext(posting(), returning());
    queue->stop();
    // The blocks of the stopped run are still in the scheduler and do run; they must find that
    // their queue is gone.
    scheduler.runAll();
    EXPECT_TRUE(returns.isEmpty()) << "stopped: no Return";
    EXPECT_FALSE(queue->isEmitting());

    // Replaced: a new queue started before the old paste settled is left alone.
    queue->enqueue({add("C")});
    queue->setSendAfterEach(true);
    queue->emitNext(posting(), returning());
    queue->stop();
    // Checking only that some queue is active is not enough here: C's follow-ups run while D's
    // queue is active, and must neither press Return for it nor close it.
    queue->enqueue({add("D")});
    scheduler.runAll();
    EXPECT_TRUE(returns.isEmpty());
    EXPECT_TRUE(queue->isActive()) << "the new queue is not closed by the old run";
    EXPECT_EQ(pendingTexts(), QStringList{"D"});
}
