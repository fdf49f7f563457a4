#include "CaptureTestSupport.h"

#include "Marbletab/Models/ClipboardRule.h"
#include "Marbletab/Utilities/TextUtilities.h"
#include "support/ThreadPoolGate.h"
#include "support/WaitUntil.h"

#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Prose of at least `length` UTF-16 units ending in `tail`. Its accents are decomposed, so that
// its canonically equal form differs in every unit count, unless `composed`.
QString longProse(qsizetype length, const QString& tail = QString(), bool composed = false)
{
    const QString line = QString::fromUtf8(composed ? "Caf\xc3\xa9 au lait, quarterly figures and a long walk home.\n"
                                                    : "Cafe\xcc\x81 au lait, quarterly figures and a long walk home.\n");
    QString text;
    text.reserve(length + line.size() + tail.size());
    while (text.size() < length)
        text += line;
    return text + tail;
}

class LongTextCaptures : public ::testing::Test {
protected:
    CaptureFixture f;
    ClipboardManager& m = f.make();

    void SetUp() override { m.startMonitoring(); }
    QString last() const { return f.lines.isEmpty() ? QString() : f.lines.last(); }

    // Copies `text` (with `html` beside it, if any) and waits until its capture is done: it
    // printed why it was refused, or the list grew. Then the list has `items` items.
    void copyAndSettle(const QString& text, size_t items, const QByteArray& html = {})
    {
        const qsizetype linesBefore = f.lines.size();
        const size_t itemsBefore = f.manager->items().size();
        if (html.isEmpty())
            f.pasteboard.copyText(text);
        else
            f.pasteboard.copy({{platform::PasteboardType::string, text.toUtf8()}, {platform::PasteboardType::html, html}});
        f.poll();
        ASSERT_TRUE(testsupport::waitUntil(
            [&] { return f.lines.size() > linesBefore || f.manager->items().size() != itemsBefore; }));
        EXPECT_EQ(f.manager->items().size(), items) << last().toStdString();
    }
};

} // namespace

TEST_F(LongTextCaptures, CopiesMadeWhileItIsExaminedWaitAndKeepTheirOrder)
{
    const QString text = longProse(CaptureSaveQueue::longTextLength * 3);
    {
        // With every worker held, the long text cannot get in; the copies after it must wait for
        // it rather than overtake it, whether they wait in the clipboard's queue or not.
        ThreadPoolGate gate;
        f.pasteboard.copyText(text);
        f.poll();
        f.pasteboard.copyText(QStringLiteral("copied while the long text was examined"));
        f.poll();
        f.poll();
        EXPECT_TRUE(m.items().empty());
    }
    ASSERT_TRUE(testsupport::waitUntil([&] { return m.items().size() == 2; }));
    EXPECT_EQ(m.items()[0]->content(), QStringLiteral("copied while the long text was examined"));
    EXPECT_EQ(m.items()[1]->content(), text);
    ASSERT_EQ(f.recordedCharacters.size(), 2u);
    EXPECT_EQ(f.recordedCharacters[0], graphemeCount(text));
    EXPECT_EQ(f.recordedCharacters[1], 39);

    // Once written, the store holds the whole text under the item, and the item only its head.
    ASSERT_TRUE(testsupport::waitUntil([&] { return f.stored().size() == 2; }));
    EXPECT_FALSE(m.items()[1]->isContentResident());
    f.restart();
    auto& reopened = f.make();
    ASSERT_EQ(reopened.items().size(), 2u);
    EXPECT_EQ(reopened.items()[1]->content(), text);
    EXPECT_EQ(reopened.items()[1]->contentLength(), text.size());
}

TEST_F(LongTextCaptures, FiltersRulesAndDuplicatesDecideAsForShortTexts)
{
    using Line = QString;
    const QString prose = longProse(CaptureSaveQueue::longTextLength + 10);
    copyAndSettle(prose, 1, "<p>prose</p>");
    EXPECT_EQ(f.manager->items()[0]->contentType(), ContentType::text);
    EXPECT_EQ(f.manager->items()[0]->htmlData(), QByteArray("<p>prose</p>"));

    // The canonically equal form of the newest item is a duplicate; the newest comes from the
    // store after a restart, with only its digest's source, the store, to go by.
    copyAndSettle(prose.normalized(QString::NormalizationForm_C), 1);
    EXPECT_EQ(last(), Line(QStringLiteral("ClipboardManager: Duplicate content, skipping")));
    f.restart();
    f.make().startMonitoring();
    copyAndSettle(prose.normalized(QString::NormalizationForm_C), 1);
    EXPECT_EQ(last(), Line(QStringLiteral("ClipboardManager: Duplicate content, skipping")));

    // A secret anywhere in it blocks it, however far in.
    copyAndSettle(longProse(CaptureSaveQueue::longTextLength * 2, QStringLiteral("password: hunter2")), 1);
    EXPECT_EQ(last(), Line(QStringLiteral("ClipboardManager: Blocked sensitive content")));

    // Rules apply to it as to any text: trim keeps a trimmed copy, a blocking rule refuses it.
    f.snippets->addRule(std::make_shared<ClipboardRule>(QUuid::createUuid(), QStringLiteral("Trim"), QStringLiteral(".*"),
                                                        ClipboardRule::RuleAction::trim));
    const QString padded = QStringLiteral("   ") + longProse(CaptureSaveQueue::longTextLength, QStringLiteral("end"));
    copyAndSettle(padded, 2, "<p>padded</p>");
    EXPECT_EQ(f.manager->items()[0]->content(), padded.trimmed());
    EXPECT_FALSE(f.manager->items()[0]->htmlData().has_value()) << "the html no longer fits the text";
    f.snippets->addRule(std::make_shared<ClipboardRule>(QUuid::createUuid(), QStringLiteral("No drafts"),
                                                        QStringLiteral("DRAFT"), ClipboardRule::RuleAction::block));
    copyAndSettle(longProse(CaptureSaveQueue::longTextLength, QStringLiteral("DRAFT")), 2);
    EXPECT_EQ(last(), Line(QStringLiteral("ClipboardManager: Content blocked by rule")));
}

TEST_F(LongTextCaptures, TheMainThreadDoesNoWorkThatGrowsWithTheText)
{
    // Long enough that one pass of the capture's checks over it would hold the event loop for
    // long. How long the main thread pauses meanwhile is measured by capture_bench
    // (captureLongText); here, that the checks wait for a worker while the loop goes on.
    const QString text = longProse(4'000'000, QString(), true);
    f.pasteboard.copyText(text);
    {
        ThreadPoolGate gate;
        m.capture().pollTick();
        bool ticked = false;
        QTimer::singleShot(0, [&] { ticked = true; });
        ASSERT_TRUE(testsupport::waitUntil([&] { return ticked; }));
        EXPECT_TRUE(f.recordedCharacters.empty()) << "examined on the main thread";
        EXPECT_TRUE(m.items().empty());
    }
    // Once examined, the text is written ahead of its save and leaves memory.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !m.items().empty() && !m.items()[0]->isContentResident(); }))
        << "the text was not captured and saved";
    EXPECT_EQ(m.items()[0]->content(), text);
}
