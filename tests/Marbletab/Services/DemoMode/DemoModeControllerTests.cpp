// Demo mode around a real capture manager over a temporary store: the list swap, captures held
// back and stored when demo mode ends, and that nothing of the demo reaches the store.
#include "../Capture/CaptureTestSupport.h"

#include "Marbletab/Models/ClipboardItem.h"
#include "Marbletab/Services/DemoMode/DemoModeController.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

struct DemoFixture {
    CaptureFixture capture;
    std::unique_ptr<DemoModeController> demo;
    int resyncs = 0;

    DemoFixture()
    {
        demo = std::make_unique<DemoModeController>(DemoModeController::Dependencies{
            .items = [this] { return capture.manager->items(); },
            .setItems = [this](DemoModeController::ItemList items) { capture.manager->setItems(std::move(items)); },
            .ingestBufferedCaptures =
                [this](const std::vector<DemoModeController::ItemPtr>& items) {
                    capture.manager->ingestBufferedCaptures(items);
                },
            .syncChangeCount =
                [this] {
                    ++resyncs;
                    capture.manager->syncChangeCountToPasteboard();
                },
            .factory = DemoDataFactory([this] { return capture.now; }),
        });
    }

    // The manager asks demo mode whether it is on and hands it its captures meanwhile.
    ClipboardManager& make(const QStringList& stored = {})
    {
        for (const QString& text : stored)
            capture.addStored(text, capture.now.addSecs(-600 + stored.indexOf(text)));
        ClipboardManager::Dependencies d = capture.dependencies();
        d.isDemoActive = [this] { return demo->isActive(); };
        d.bufferCapture = [this](const ClipboardManager::ItemPtr& item) { return demo->bufferCapture(item); };
        capture.manager = std::make_unique<ClipboardManager>(d);
        capture.manager->loadItems();
        capture.manager->startMonitoring();
        return *capture.manager;
    }

    void copy(const QString& text)
    {
        capture.pasteboard.copyText(text);
        capture.poll();
    }

    QStringList listed() const
    {
        QStringList texts;
        for (const auto& item : capture.manager->items())
            texts << item->content();
        return texts;
    }

    QStringList storedTexts()
    {
        auto items = capture.stored();
        std::sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a->content() < b->content(); });
        QStringList texts;
        for (const auto& item : items)
            texts << item->content();
        return texts;
    }
};

} // namespace

TEST(DemoMode, CopiesMadeMeanwhileJoinTheRealHistoryNewestFirstAndNoDemoItemIsStored)
{
    DemoFixture f;
    f.make({QStringLiteral("real one"), QStringLiteral("real two")});
    const QStringList real = f.listed();
    ASSERT_EQ(real.size(), 2);
    QSignalSpy active(f.demo.get(), &DemoModeController::activeChanged);

    f.demo->enable(DemoScenario::minimal);
    EXPECT_TRUE(f.demo->isActive());
    EXPECT_EQ(f.listed().size(), 4);
    EXPECT_EQ(f.listed().first(), QStringLiteral("#3B82F6"));

    // A, A, B, C: the repeat is dropped.
    for (const char* text : {"A", "A", "B", "C"})
        f.copy(QString::fromLatin1(text));
    ASSERT_EQ(f.demo->capturedDuringDemo().size(), 3u);
    EXPECT_EQ(f.listed().size(), 4);   // the demo set stays as it was
    // Stored as they came: a crash during demo mode loses none of them.
    EXPECT_EQ(f.storedTexts(), (QStringList{"A", "B", "C", "real one", "real two"}));

    // Enabling again changes nothing.
    f.demo->enable(DemoScenario::heavyHistory);
    EXPECT_EQ(f.listed().size(), 4);

    f.demo->disable();
    EXPECT_FALSE(f.demo->isActive());
    EXPECT_EQ(f.listed(), (QStringList{"C", "B", "A"} + real));
    EXPECT_EQ(f.storedTexts(), (QStringList{"A", "B", "C", "real one", "real two"}));
    EXPECT_EQ(active.count(), 2);
    EXPECT_EQ(f.resyncs, 1);

    // What is on the clipboard when demo mode ends is not captured again.
    f.capture.poll();
    EXPECT_EQ(f.listed().size(), 5);

    // Off again: nothing changes, nothing is resynced or held back.
    f.demo->disable();
    f.demo->bufferCapture(f.capture.manager->items().front());
    EXPECT_EQ(f.resyncs, 1);
    EXPECT_TRUE(f.demo->capturedDuringDemo().empty());

    // A second round caches the real list again and starts with an empty buffer and new items.
    f.demo->enable(DemoScenario::heavyHistory);
    EXPECT_EQ(f.listed().size(), 40);
    f.demo->disable();
    EXPECT_EQ(f.listed(), (QStringList{"C", "B", "A"} + real));
    EXPECT_EQ(f.storedTexts().size(), 5);
}

TEST(DemoMode, RepeatsAreTextsOnlyCanonicallyEqualAndOnlyAgainstTheLastHeldBack)
{
    DemoFixture f;
    f.make();
    f.demo->enable(DemoScenario::showcase);
    auto item = [](const QString& text, ContentType type) {
        return std::make_shared<ClipboardItem>(QUuid::createUuid(), text, type);
    };
    // "é" composed and decomposed are one text.
    f.demo->bufferCapture(item(QString::fromUtf8("caf\xC3\xA9"), ContentType::text));
    f.demo->bufferCapture(item(QString::fromUtf8("cafe\xCC\x81"), ContentType::text));
    // A, B, A: only the last one held back is compared.
    f.demo->bufferCapture(item("A", ContentType::text));
    f.demo->bufferCapture(item("B", ContentType::url));
    f.demo->bufferCapture(item("A", ContentType::code));
    // Two different pictures of one size share their text and are both kept.
    f.demo->bufferCapture(item("[Image 12x7]", ContentType::image));
    f.demo->bufferCapture(item("[Image 12x7]", ContentType::image));
    QStringList held;
    for (const auto& captured : f.demo->capturedDuringDemo())
        held << captured->content();
    EXPECT_EQ(held, (QStringList{QString::fromUtf8("caf\xC3\xA9"), "A", "B", "A", "[Image 12x7]", "[Image 12x7]"}));
}

TEST(DemoMode, AnItemDeletedWhileDemoModeIsOnStaysGoneAndAnEmptyBufferStoresNothing)
{
    DemoFixture f;
    f.make({QStringLiteral("keep"), QStringLiteral("delete me")});
    f.demo->enable(DemoScenario::lightAndDark);
    EXPECT_EQ(f.listed().size(), 12);   // the showcase set

    auto& context = f.capture.storage->context();
    for (const auto& stored : context.fetch(platform::FetchDescriptor<ClipboardItem>{}))
        if (stored->content() == QStringLiteral("delete me"))
            context.remove(stored);
    context.save();

    f.demo->disable();
    EXPECT_EQ(f.listed(), QStringList{"keep"});
    EXPECT_EQ(f.storedTexts(), QStringList{"keep"});
    EXPECT_EQ(f.resyncs, 1);
}
