// File states, descriptions, pixel sizes and thumbnails of history rows, with real files in a
// temporary folder and an injected mount table.
#include "Marbletab/Views/Rows/ClipboardItemRow.h"
#include "Marbletab/Views/Rows/RowStateStore.h"
#include "Marbletab/Views/Rows/RowThumbnailCache.h"
#include "RowTestSupport.h"
#include "support/PictureBomb.h"
#include "support/WaitUntil.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QMutex>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

#include <sys/stat.h>

using RowFileState = ClipboardItemRow::RowFileState;
using FileRowInfo = ClipboardItemRow::FileRowInfo;
using rowtest::makeItem;
using rowtest::png;

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// Runs `work` off the main thread and fails instead of hanging when it does not return.
template <class Work>
auto withinSeconds(int seconds, Work work) -> decltype(work())
{
    auto future = QtConcurrent::run(work);
    const bool done = QTest::qWaitFor([&] { return future.isFinished(); }, seconds * 1000);
    EXPECT_TRUE(done) << "the call blocked";
    return done ? future.result() : decltype(work()){};
}

// A PNG whose header announces a size far beyond any allocation limit, with almost no data.
QByteArray hugePngHeader(quint32 width, quint32 height)
{
    const auto crc = [](const QByteArray& bytes) {
        quint32 c = 0xffffffffu;
        for (const char byte : bytes) {
            c ^= quint8(byte);
            for (int k = 0; k < 8; ++k)
                c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
        }
        return c ^ 0xffffffffu;
    };
    const auto be32 = [](quint32 v) {
        const char bytes[] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
        return QByteArray(bytes, 4);
    };
    const auto chunk = [&](const QByteArray& type, const QByteArray& data) -> QByteArray {
        return be32(quint32(data.size())) + type + data + be32(crc(QByteArray(type + data)));
    };
    QByteArray ihdr = be32(width) + be32(height);
    ihdr += QByteArray("\x08\x06\x00\x00\x00", 5); // 8-bit RGBA
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IDAT", QByteArray(16, '\0')) +
           chunk("IEND", {});
}

// The row-state machinery over a mount table and a store the test controls.
struct StatesFixture : ::testing::Test {
    QTemporaryDir dir;
    rowtest::TestStore store;
    QMutex mountLock;
    QSet<QString> mounts{QStringLiteral("/")};
    std::function<void()> mountChanged;
    std::unique_ptr<RowThumbnailCache> thumbnails;
    std::unique_ptr<RowStateStore> states;

    QSet<QString> currentMounts()
    {
        QMutexLocker lock(&mountLock);
        return mounts;
    }

    void SetUp() override
    {
        RowThumbnailCache::Dependencies t;
        t.mountedVolumes = [this] { return currentMounts(); };
        t.runInBackground = [](std::function<void()> work) { QThreadPool::globalInstance()->start(std::move(work)); };
        thumbnails = std::make_unique<RowThumbnailCache>(t);
        RowStateStore::Dependencies d;
        d.mountSnapshot = [this] { return currentMounts(); };
        d.observeMountChanges = [this](QObject*, std::function<void()> handler) {
            mountChanged = std::move(handler);
            return QMetaObject::Connection();
        };
        d.runInBackground = t.runInBackground;
        d.isInStore = [](const ClipboardItem& item) { return item.modelContext() && !item.isDeleted(); };
        d.thumbnails = thumbnails.get();
        states = std::make_unique<RowStateStore>(d);
    }

    void TearDown() override { QThreadPool::globalInstance()->waitForDone(); }

    void setMounts(QSet<QString> next)
    {
        {
            QMutexLocker lock(&mountLock);
            mounts = std::move(next);
        }
        mountChanged();
    }

    std::shared_ptr<ClipboardItem> fileItem(const QString& path, ContentType type = ContentType::file)
    {
        auto item = store.insert(makeItem(type));
        item->setFileURL(path);
        return item;
    }

    // Shows the row (as painting does) until its state satisfies `done`.
    bool settle(const std::shared_ptr<ClipboardItem>& item, PanelDensity density,
                const std::function<bool(const RowStateStore::RowState&)>& done)
    {
        return QTest::qWaitFor([&] { return done(states->rowShown(item, density)); }, testsupport::kPatienceMs);
    }
};

} // namespace

TEST(RowFiles, GlyphsByExtension)
{
    struct Case {
        std::optional<QString> path;
        bool directory;
        const char* glyph;
    };
    const Case cases[] = {
        {QStringLiteral("/a/Report.PDF"), false, "doc"},     {QStringLiteral("/a/report.pdf"), false, "doc"},
        {QStringLiteral("/a/README.MD"), false, "doc.richtext"}, {QStringLiteral("/a/notes.txt"), false, "doc.richtext"},
        {QStringLiteral("/a/backup.tar.gz"), false, "doc.zipper"}, {QStringLiteral("/a/disk.dmg"), false, "doc.zipper"},
        {QStringLiteral("/a/.bashrc"), false, "doc"},         {QStringLiteral("/Applications/Tovan.app"), false, "app.dashed"},
        {QStringLiteral("/Applications/Tovan.app"), true, "folder"}, {QStringLiteral("file:///a/b.docx"), false, "doc.richtext"},
        {std::nullopt, false, "doc"},                          {QStringLiteral("/a/folder/"), false, "doc"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClipboardItemRow::glyph(c.path, c.directory), c.glyph) << c.path.value_or("(none)").toStdString();
}

TEST(RowFiles, DescriptionsOfFilesFoldersAndSpecialFiles)
{
    QTemporaryDir dir;
    const QString text = dir.filePath("notes.txt");
    writeFile(text, QByteArray(1234, 'a'));
    const FileRowInfo regular = ClipboardItemRow::readFileInfo(text);
    EXPECT_EQ(regular.glyph, "doc.richtext");
    EXPECT_EQ(regular.detail, QLocale().formattedDataSize(1234, 1, QLocale::DataSizeSIFormat));
    EXPECT_FALSE(regular.kind.isEmpty());
    EXPECT_TRUE(regular.kind.at(0).isUpper()) << regular.kind.toStdString();
    EXPECT_EQ(regular.state, RowFileState::ok);

    struct FolderCase {
        int visible;
        int hidden;
        bool nested; // a sub-folder with contents of its own: one entry
        const char* detail;
    };
    for (const FolderCase& c : {FolderCase{0, 0, false, "0 items"}, FolderCase{1, 0, false, "1 item"},
                                FolderCase{5, 2, true, "8 items"}}) {
        const QString folder = dir.filePath(QStringLiteral("folder-%1-%2").arg(c.visible).arg(c.hidden));
        ASSERT_TRUE(QDir().mkpath(folder));
        for (int i = 0; i < c.visible; ++i)
            writeFile(folder + QStringLiteral("/file%1").arg(i), "x");
        for (int i = 0; i < c.hidden; ++i)
            writeFile(folder + QStringLiteral("/.hidden%1").arg(i), "x");
        if (c.nested) {
            ASSERT_TRUE(QDir().mkpath(folder + "/sub/deeper"));
        }
        const FileRowInfo info = ClipboardItemRow::readFileInfo(folder);
        EXPECT_EQ(info.glyph, "folder");
        EXPECT_EQ(info.detail, QString::fromLatin1(c.detail));
    }

    // A FIFO and a device are described by name only: never opened, never blocking.
    const QString fifo = dir.filePath("pipe.txt");
    ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    const FileRowInfo pipe = withinSeconds(30, [&] { return ClipboardItemRow::readFileInfo(fifo); });
    EXPECT_EQ(pipe.glyph, "doc.richtext");
    EXPECT_FALSE(pipe.detail);
    EXPECT_FALSE(withinSeconds(30, [] { return ClipboardItemRow::readFileInfo(QStringLiteral("/dev/zero")); }).detail);
    const FileRowInfo gone = ClipboardItemRow::readFileInfo(dir.filePath("gone.pdf"));
    EXPECT_EQ(gone.kind, "File");
    EXPECT_FALSE(gone.detail);

    // Only regular files (after links) within the cap are ever opened.
    const QString link = dir.filePath("link.txt");
    ASSERT_TRUE(QFile::link(text, link));
    EXPECT_NE(ClipboardItemRow::regularFile(link, 10'000), nullptr);
    EXPECT_NE(ClipboardItemRow::regularFile(QUrl::fromLocalFile(text).toString(), 10'000), nullptr);
    EXPECT_EQ(ClipboardItemRow::regularFile(text, 1000), nullptr) << "over the cap";
    for (const QString& path : {fifo, QStringLiteral("/dev/zero"), dir.path(), dir.filePath("gone.pdf"), QString()})
        EXPECT_EQ(ClipboardItemRow::regularFile(path, 10'000), nullptr) << path.toStdString();
    // A file whose volume does not answer in time is let go: no header, no thumbnail from it.
    const auto late = ClipboardItemRow::regularFile(link, 10'000, std::chrono::seconds(0));
    ASSERT_NE(late, nullptr);
    EXPECT_TRUE(late->readAll().isEmpty());
    EXPECT_TRUE(late->ranOutOfTime());
}

TEST(RowFiles, PixelSizesFromHeaders)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("shot.png");
    writeFile(file, png(640, 480));
    const QString fifo = dir.filePath("pipe.png");
    ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    const QByteArray bytes = png(320, 200);

    EXPECT_EQ(ClipboardItemRow::imagePixelSize(std::nullopt, file), "640×480");
    EXPECT_EQ(ClipboardItemRow::imagePixelSize(bytes, QUrl::fromLocalFile(file).toString()), "640×480")
        << "a readable file wins over the bytes";
    EXPECT_EQ(ClipboardItemRow::imagePixelSize(bytes, std::nullopt), "320×200");
    EXPECT_EQ(withinSeconds(30, [&] { return ClipboardItemRow::imagePixelSize(bytes, fifo); }), "320×200");
    EXPECT_EQ(ClipboardItemRow::imagePixelSize(bytes, QStringLiteral("https://example.org/a.png")), "320×200");
    EXPECT_EQ(ClipboardItemRow::imagePixelSize(QByteArray("not an image"), std::nullopt), std::nullopt);
    EXPECT_EQ(ClipboardItemRow::imagePixelSize(std::nullopt, std::nullopt), std::nullopt);
    EXPECT_EQ(ClipboardItemRow::imagePixelSize(hugePngHeader(20000, 10000), std::nullopt), "20000×10000")
        << "the header alone tells the size";
}

TEST(RowFiles, CacheKeys)
{
    const QChar separator(0x0001);
    EXPECT_EQ(RowStateStore::fileInfoCacheKey("/a", std::nullopt), "/a" + QString(separator) + "0.0");
    const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    EXPECT_EQ(RowStateStore::fileInfoCacheKey("/a", reference.addMSecs(10'500)), "/a" + QString(separator) + "10.5");
    EXPECT_EQ(RowStateStore::fileInfoCacheKey("/a", reference.addSecs(739'000'000)),
              "/a" + QString(separator) + "739000000.0");
}

TEST_F(StatesFixture, FilePresentMovedAndBack)
{
    const QString path = dir.filePath("report.txt");
    writeFile(path, "quarterly numbers");
    auto item = fileItem(path);
    ASSERT_TRUE(settle(item, PanelDensity::full, [](const auto& s) { return s.fileInfo.has_value(); }));
    const FileRowInfo present = *states->state(item->id())->fileInfo;
    EXPECT_EQ(present.state, RowFileState::ok);
    EXPECT_EQ(present.glyph, "doc.richtext");
    EXPECT_TRUE(present.detail);
    const QFileInfo info(path);
    EXPECT_TRUE(RowStateStore::fileInfoCache().contains(RowStateStore::fileInfoCacheKey(path, info.lastModified())));

    // Moved away: the next showing of the overlay finds it missing.
    ASSERT_TRUE(QFile::rename(path, dir.filePath("elsewhere.txt")));
    states->overlayDidShow();
    ASSERT_TRUE(settle(item, PanelDensity::full, [](const auto& s) { return s.fileInfo->state == RowFileState::missing; }));
    EXPECT_EQ(states->state(item->id())->fileInfo->kind, "File");
    EXPECT_FALSE(states->state(item->id())->fileInfo->detail);

    // Back in place: a change of the mounted volumes checks the row again.
    ASSERT_TRUE(QFile::rename(dir.filePath("elsewhere.txt"), path));
    setMounts({QStringLiteral("/"), QStringLiteral("/media/tovan/Stick")});
    ASSERT_TRUE(settle(item, PanelDensity::full, [](const auto& s) { return s.fileInfo->state == RowFileState::ok; }));
    EXPECT_EQ(*states->state(item->id())->fileInfo, present);
}

TEST_F(StatesFixture, UnmountedRemovableRootsAndDeletedItems)
{
    for (const QString& path : {QStringLiteral("/run/media/tovan/Stick/report.pdf"), QStringLiteral("/media/tovan/Stick/report.pdf"),
                                QStringLiteral("/mnt/backup/photos/cat.png")}) {
        auto item = fileItem(path);
        ASSERT_TRUE(settle(item, PanelDensity::full, [](const auto& s) { return s.fileInfo.has_value(); }));
        EXPECT_EQ(states->state(item->id())->fileInfo->state, RowFileState::volumeOffline) << path.toStdString();
        EXPECT_EQ(states->state(item->id())->fileInfo->kind, "File");
    }

    // An item deleted from the store is never checked.
    auto deleted = fileItem(dir.filePath("whatever.txt"));
    store.context().remove(deleted);
    states->rowShown(deleted, PanelDensity::full);
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(states->state(deleted->id())->fileInfo);
}

TEST_F(StatesFixture, ImageFilesThumbnailsAndPixelSizes)
{
    const QString path = dir.filePath("shot.png");
    writeFile(path, png(640, 480));
    auto fromFile = fileItem(path, ContentType::image);
    auto withData = store.insert(makeItem(ContentType::image));
    withData->setImageData(png(300, 200));
    withData->setFileURL(dir.filePath("never-existed.png"));
    store.context().save();

    // Thumbnails: a miss answers nothing at once and the image follows, decoded no larger than
    // the box the row paints it in. The stored bytes were read for the decode alone.
    const QSize box(240, 150);
    QSignalSpy ready(thumbnails.get(), &RowThumbnailCache::thumbnailReady);
    EXPECT_FALSE(thumbnails->thumbnail(fromFile, box));
    EXPECT_FALSE(thumbnails->thumbnail(withData, box));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ready.count() == 2; }, testsupport::kPatienceMs));
    ASSERT_TRUE(thumbnails->thumbnail(fromFile, box));
    EXPECT_EQ(thumbnails->thumbnail(fromFile, box)->originalSize, QSize(640, 480));
    EXPECT_EQ(thumbnails->thumbnail(fromFile, box)->image.size(), QSize(200, 150));
    EXPECT_EQ(thumbnails->thumbnail(withData, box)->image.size(), QSize(225, 150));
    EXPECT_FALSE(withData->isValueResident(ClipboardItem::Fields::imageData.index));

    // A wider list (or a sharper screen) answers the small thumbnail until a sharper one is in;
    // an image already whole is never decoded again.
    const QSize wide(1000, 300);
    EXPECT_EQ(thumbnails->thumbnail(fromFile, wide)->image.size(), QSize(200, 150));
    EXPECT_EQ(thumbnails->thumbnail(withData, wide)->image.size(), QSize(225, 150));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ready.count() == 4; }, testsupport::kPatienceMs));
    EXPECT_EQ(thumbnails->thumbnail(fromFile, wide)->image.size(), QSize(400, 300));
    EXPECT_EQ(thumbnails->thumbnail(withData, wide)->image.size(), QSize(300, 200));
    EXPECT_EQ(thumbnails->thumbnail(withData, QSize(2000, 2000))->image.size(), QSize(300, 200));
    QCoreApplication::processEvents();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(ready.count(), 4);

    // Pixel sizes are read in list density only.
    ASSERT_TRUE(settle(fromFile, PanelDensity::full, [](const auto&) { return true; }));
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(states->state(fromFile->id())->imageDims);
    ASSERT_TRUE(settle(fromFile, PanelDensity::list, [](const auto& s) { return s.imageDims.has_value(); }));
    EXPECT_EQ(*states->state(fromFile->id())->imageDims, "640×480");

    // The file goes: the row turns missing and loses its thumbnail; the item with bytes keeps both.
    ASSERT_TRUE(QFile::remove(path));
    states->overlayDidShow();
    ASSERT_TRUE(settle(fromFile, PanelDensity::full, [](const auto& s) { return s.imageState == RowFileState::missing; }));
    EXPECT_FALSE(thumbnails->contains(fromFile->id()));
    states->rowShown(withData, PanelDensity::full);
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(states->state(withData->id())->imageState, RowFileState::ok);
    EXPECT_TRUE(thumbnails->contains(withData->id()));
}

TEST_F(StatesFixture, ThumbnailsStayWithinTheirLimits)
{
    const RowThumbnailCache::Limits limits;
    // A 200-megapixel image is refused by the allocation limit before any pixel is decoded.
    EXPECT_TRUE(RowThumbnailCache::decode(hugePngHeader(20000, 10000), std::nullopt, {}, limits, QSize(384, 150)).image.isNull());
    // One just beyond what is read at all, even scaled down: the row shows its icon instead.
    EXPECT_TRUE(RowThumbnailCache::decode(picturebomb::png(10'001, 10'000), std::nullopt, {}, limits, QSize(384, 150))
                    .image.isNull());

    // Large images are kept scaled down to the box, and never beyond the side limit, with their
    // own size remembered.
    const struct {
        QSize box;
        QSize kept;
    } boxes[] = {{{384, 150}, {225, 150}}, {{1920, 300}, {450, 300}}, {{5000, 5000}, {2400, 1600}}, {{}, {2400, 1600}}};
    for (const auto& c : boxes) {
        const RowThumbnailCache::Thumbnail big = RowThumbnailCache::decode(png(3000, 2000), std::nullopt, {}, limits, c.box);
        EXPECT_EQ(big.originalSize, QSize(3000, 2000));
        EXPECT_EQ(big.image.size(), c.kept) << c.box.width() << "x" << c.box.height();
    }

    // A FIFO named by an image item is never opened; neither is a folder.
    const QString fifo = dir.filePath("pipe.png");
    ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    EXPECT_TRUE(withinSeconds(30, [&] { return RowThumbnailCache::decode(std::nullopt, fifo, {"/"}, limits, QSize(384, 150)).image; }).isNull());
    EXPECT_TRUE(RowThumbnailCache::decode(std::nullopt, dir.path(), {"/"}, limits, QSize(384, 150)).image.isNull());

    // Through the cache: nothing arrives, the failure is not retried on every paint.
    auto hung = fileItem(fifo, ContentType::image);
    QSignalSpy ready(thumbnails.get(), &RowThumbnailCache::thumbnailReady);
    EXPECT_FALSE(thumbnails->thumbnail(hung, QSize(384, 150)));
    QCoreApplication::processEvents();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_FALSE(thumbnails->thumbnail(hung, QSize(384, 150)));
    EXPECT_EQ(ready.count(), 0);
}
