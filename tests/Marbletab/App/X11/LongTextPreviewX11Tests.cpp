// Space on a text of 100 MB in the real tovan binary's overlay: the preview window comes up with the
// keyboard and the text's beginning under its title, the text is never read whole (the app's memory
// stays near where it was: reading it would take three times its size), and Escape closes the
// preview and gives the overlay back the keyboard, every time.
#include "Marbletab/Models/ClipboardItem.h"
#include "Marbletab/Persistence/HistorySearchIndex.h"
#include "Marbletab/Persistence/ModelContainerProvider.h"
#include "Platform/ObjectStore/ModelContext.h"
#include "DesktopDriver.h"
#include "X11TestSupport.h"
#include "support/ProcessMemory.h"

#include <gtest/gtest.h>

using namespace desktop;
using namespace x11test;

namespace {

const QString kFirstLine = QStringLiteral("Quarterly ledger, first line");

// The history tovan finds at its launch: one text of `size` characters, saved as the app saves a
// copy (its search index marks it too long to index, so nothing reads it at the launch).
void seedLongText(qsizetype size)
{
    platform::ModelContainer container(ModelContainerProvider::schema(), ModelContainerProvider::storeURL());
    HistorySearchIndex::addTo(container);
    QString text = kFirstLine + u'\n';
    text.reserve(size + 64);
    for (int row = 0; text.size() < size; ++row)
        text += QStringLiteral("row %1: carried forward, balance checked and signed\n").arg(row);
    text.truncate(size);
    container.mainContext().insert(std::make_shared<ClipboardItem>(QUuid::createUuid(), text, ContentType::text));
    container.mainContext().save();
}

class LongTextPreview : public AppOnTheDesktop {};

} // namespace

TEST_F(LongTextPreview, AHundredMegabyteTextPreviewsAtOnceAndEscapeAlwaysClosesIt)
{
    freshProfile();
    seedLongText(100'000'000);
    // Freed memory goes back to the system at once: the peak counts what is held together.
    qputenv("ASAN_OPTIONS", qgetenv("ASAN_OPTIONS") + ":quarantine_size_mb=0");
    launch();
    const qint64 pid = tovan_->pid();

    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(openOverlay(*tovan_));
        ASSERT_TRUE(ProcessMemory::resetPeak(pid)) << "cannot reset the peak";
        const qint64 before = ProcessMemory::residentBytes(pid, "VmRSS");
        ASSERT_TRUE(key(QStringLiteral("space")));
        ASSERT_TRUE(windowHasKeyboard(kFirstLine)) << log();
        // The beginning it shows is a mebibyte of the text and its layout; the whole text would be
        // 100 MB of UTF-8 read from the store and 200 MB decoded.
        const qint64 held = ProcessMemory::residentBytes(pid, "VmHWM") - before;
        EXPECT_LT(held, qint64(64) << 20) << "held " << (held >> 20) << " MB more to preview the text";

        ASSERT_TRUE(key(QStringLiteral("Escape")));
        EXPECT_TRUE(waitUntil([&] { return !shownWindow(pid, QStringLiteral("^") + kFirstLine); }))
            << "the preview stayed open";
        ASSERT_TRUE(windowHasKeyboard(QStringLiteral("Tovan")));
        const int closed = tovan_->count(QStringLiteral("closeOverlay"));
        ASSERT_TRUE(key(QStringLiteral("Escape"))); // the overlay closes too
        ASSERT_TRUE(tovan_->waitForCount(QStringLiteral("closeOverlay"), closed + 1)) << log();
    }
}
