// A large text copied in another program (xclip, which hands it over in an incremental
// transfer) and captured by the real tovan binary: the process holds about one copy of the text
// at a time, as it must keep it whole until it is saved, and what is saved is the text. And large
// pictures copied the same way, each in its one format: every one gets its row, its bytes stored
// as they came.
#include "Marbletab/Models/ClipboardItem.h"
#include "Marbletab/Persistence/ModelContainerProvider.h"
#include "Platform/ObjectStore/ModelContext.h"
#include "Platform/Paths.h"
#include "Platform/UserDefaults.h"
#include "DesktopDriver.h"
#include "X11TestSupport.h"
#include "support/PictureBomb.h"
#include "support/ProcessMemory.h"
#include "support/TovanProcess.h"

#include <gtest/gtest.h>

namespace {

// Lines of words with a few characters of two, three and four bytes in UTF-8, so that the
// transfer's chunks cut some of them in two.
QString largeText(qsizetype characters)
{
    const QString line = QStringLiteral("Quarterly figures for Zürich, 東京 and 🦊 burrows, line ");
    QString text;
    text.reserve(characters + line.size() + 16);
    for (int number = 0; text.size() < characters; ++number)
        text += line + QString::number(number) + u'\n';
    text.truncate(characters);
    return text;
}

} // namespace

TEST(LargeCopy, TheProcessHoldsAboutOneCopyOfALargeTextWhileCapturingIt)
{
    desktop::removeStoreAndSettings();
    platform::UserDefaults(platform::Paths::settingsFile()).set(QStringLiteral("hasCompletedWelcome"), true);
    // Freed memory goes back to the system at once: the peak counts what is held together, not
    // what the address sanitizer keeps aside to catch later uses.
    qputenv("ASAN_OPTIONS", qgetenv("ASAN_OPTIONS") + ":quarantine_size_mb=0");
    TovanProcess tovan;
    ASSERT_TRUE(tovan.waitForLog(QStringLiteral("Launch finished: ready"))) << tovan.log().toStdString();

    const QString text = largeText(12'000'000);
    const QByteArray utf8 = text.toUtf8();
    // The text as the app holds it (UTF-16) is its one copy.
    const qint64 oneCopy = text.size() * qint64(sizeof(char16_t));
    ASSERT_TRUE(ProcessMemory::resetPeak(tovan.pid())) << "cannot reset the peak";
    const qint64 before = ProcessMemory::residentBytes(tovan.pid(), "VmRSS");

    const auto owner = x11test::xclipOffer(utf8, QStringLiteral("UTF8_STRING"));
    ASSERT_TRUE(testsupport::waitUntil([] { return desktop::historyCount() == 1; }, 120'000)) << tovan.log().toStdString();
    const qint64 held = ProcessMemory::residentBytes(tovan.pid(), "VmHWM") - before;
    // Besides the text: the transfer's chunks and the sanitizer's shadow of the text, about half
    // a copy more. Each of the copies there were (the bytes beside the decoded text, the UTF-8
    // and lines of a look for a file list, a trimmed copy, a UTF-8 copy for the store and one
    // SQLite makes of it, the search text) adds at least another half.
    EXPECT_LT(held, oneCopy * 2) << "held " << held / 1'000'000 << " MB over one copy of "
                                      << oneCopy / 1'000'000 << " MB";

    platform::ModelContainer container(ModelContainerProvider::schema(), ModelContainerProvider::storeURL());
    const auto items = container.mainContext().fetch(platform::FetchDescriptor<ClipboardItem>());
    ASSERT_EQ(items.size(), 1u);
    EXPECT_TRUE(items.front()->content() == text) << "the stored text differs from the copy";
}

TEST(LargeCopy, LargePicturesOfEveryFormatGetTheirRowsWithTheirBytesAsTheyCame)
{
    desktop::removeStoreAndSettings();
    platform::UserDefaults(platform::Paths::settingsFile()).set(QStringLiteral("hasCompletedWelcome"), true);
    TovanProcess tovan;
    ASSERT_TRUE(tovan.waitForLog(QStringLiteral("Launch finished: ready"))) << tovan.log().toStdString();

    const QString png = QStringLiteral("image/png");
    const struct {
        const char* name;
        QByteArray bytes;
        QString type;
        QSize size;
    } pictures[] = {
        {"JPEG, 49 MP", picturebomb::jpeg(7000, 7000, qRgb(40, 90, 160)), QStringLiteral("image/jpeg"), {7000, 7000}},
        {"grey PNG, 49 MP", picturebomb::png(7000, 7000, {0, 8, false}, 0x80), png, {7000, 7000}},
        {"grey PNG, 96 MP", picturebomb::png(9800, 9800, {0, 8, false}, 0x80), png, {9800, 9800}},
        {"grey PNG, 99.8 MP", picturebomb::png(9990, 9990, {0, 8, false}, 0x80), png, {9990, 9990}},
    };
    std::unique_ptr<x11test::Helper> owner;
    int count = 0;
    for (const auto& picture : pictures) {
        SCOPED_TRACE(picture.name);
        owner = x11test::xclipOffer(picture.bytes, picture.type);
        ASSERT_TRUE(testsupport::waitUntil([&] { return desktop::historyCount() == count + 1; }, 120'000))
            << tovan.log().toStdString();
        ++count;
        platform::ModelContainer container(ModelContainerProvider::schema(), ModelContainerProvider::storeURL());
        platform::FetchDescriptor<ClipboardItem> newest;
        newest.sortBy = {platform::SortDescriptor<ClipboardItem>(ClipboardItem::Fields::timestamp, platform::SortOrder::reverse)};
        newest.fetchLimit = 1;
        const auto items = container.mainContext().fetch(newest);
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items.front()->content(),
                  QStringLiteral("[Image %1x%2]").arg(picture.size.width()).arg(picture.size.height()));
        EXPECT_TRUE(items.front()->imageData() == picture.bytes) << "not stored byte for byte";
    }
}
