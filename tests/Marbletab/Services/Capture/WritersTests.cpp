#include "CaptureTestSupport.h"

#include "Marbletab/Services/TempFileWriter.h"
#include "support/FileWorkersGate.h"
#include "support/WaitUntil.h"
#include "support/PictureBomb.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

#include <sys/stat.h>

namespace T = platform::PasteboardType;
constexpr auto Written = ClipboardManager::WriteResult::written;
constexpr auto Refused = ClipboardManager::WriteResult::refused;

namespace {

class Writers : public ::testing::Test {
protected:
    CaptureFixture f;
    ClipboardManager& m = f.make();

    void TearDown() override { TempFileWriter::cleanup(); }

    std::shared_ptr<ClipboardItem> item(ContentType type, const QString& content = QStringLiteral("x"))
    {
        return std::make_shared<ClipboardItem>(QUuid::createUuid(), content, type);
    }
};

} // namespace

TEST_F(Writers, TextItems)
{
    auto rich = item(ContentType::text, QStringLiteral("bold"));
    rich->setRtfData(QByteArray("{\\rtf1 bold}"));
    ASSERT_EQ(writeNow(m, rich), Written);
    EXPECT_EQ(f.pasteboard.order, (QStringList{T::rtf, T::string}));
    EXPECT_EQ(m.capture().lastSeenChangeCount(), f.pasteboard.count) << "our own write is not captured";

    auto url = item(ContentType::url, QStringLiteral("https://example.org"));
    ASSERT_EQ(writeNow(m, url), Written);
    EXPECT_EQ(f.pasteboard.order, QStringList{T::string});
    ASSERT_EQ(writeNow(m, item(ContentType::text, QStringLiteral(" "))), Written);

    // Refusals leave the clipboard alone.
    const qint64 before = f.pasteboard.count;
    auto empty = item(ContentType::code, QString());
    EXPECT_EQ(writeNow(m, empty), Refused);
    // A file item names why: its drive is away, or its file is gone.
    auto stale = item(ContentType::file);
    stale->setFileURL(QStringLiteral("/media/tovan/Away/file.txt"));
    EXPECT_EQ(writeNow(m, stale), ClipboardManager::WriteResult::volumeOffline);
    auto noBytes = item(ContentType::image);
    noBytes->setFileURL(QStringLiteral("/nonexistent/pic.png"));
    EXPECT_EQ(writeNow(m, noBytes), ClipboardManager::WriteResult::sourceMissing);
    EXPECT_EQ(f.pasteboard.count, before);
    const QString id = empty->id().toString(QUuid::WithoutBraces).toUpper();
    EXPECT_TRUE(f.lines.contains(QStringLiteral("ClipboardManager: write() skipped empty text item (%1)").arg(id)));
    EXPECT_TRUE(f.lines.contains(QStringLiteral("ClipboardManager: write() refused stale file item (%1)")
                                     .arg(stale->id().toString(QUuid::WithoutBraces).toUpper())));

    // The merged and file writers resync themselves, also when empty.
    m.writeMergedText({item(ContentType::text, QString()), item(ContentType::text, QString())}, QStringLiteral(", "));
    EXPECT_EQ(f.pasteboard.formats.value(T::string), QByteArray());
    EXPECT_EQ(m.capture().lastSeenChangeCount(), f.pasteboard.count);
    m.writeFileURLs({});
    EXPECT_TRUE(f.pasteboard.order.isEmpty());
    EXPECT_EQ(m.capture().lastSeenChangeCount(), f.pasteboard.count);
}

TEST_F(Writers, ImageAndFileItems)
{
    // With vector data: the PDF under its MIME type plus the image forms.
    auto vector = item(ContentType::image);
    vector->setImageData(samplePng());
    vector->setVectorData(QByteArray("%PDF-1.4"));
    ASSERT_EQ(writeNow(m, vector), Written);
    EXPECT_EQ(f.pasteboard.formats.value(T::pdf), QByteArray("%PDF-1.4"));
    EXPECT_EQ(f.pasteboard.formats.value(T::png), samplePng());
    EXPECT_FALSE(f.pasteboard.formats.contains(T::uriList));

    // Without: the image forms alone, never a file list (text fields paste one as its address).
    auto image = item(ContentType::image);
    image->setImageData(samplePng(9, 9));
    ASSERT_EQ(writeNow(m, image), Written);
    EXPECT_FALSE(f.pasteboard.formats.contains(T::uriList));
    EXPECT_FALSE(f.pasteboard.formats.contains(T::gnomeCopiedFiles));
    EXPECT_FALSE(QImage::fromData(f.pasteboard.formats.value(T::png)).isNull());

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.txt"));
    QFile(path).open(QIODevice::WriteOnly);
    auto fileItem = item(ContentType::file, path);
    fileItem->setFileURL(path);
    ASSERT_EQ(writeNow(m, fileItem), Written);
    EXPECT_EQ(f.pasteboard.formats.value(T::uriList).trimmed(), QUrl::fromLocalFile(path).toEncoded());
}

TEST_F(Writers, APictureBombIsCopiedAndPreviewedWithoutDecodingItInFull)
{
    // 7 000 × 7 000 pixels in 140 kB: 196 MB decoded.
    const QByteArray bomb = picturebomb::png(7000, 7000);
    auto image = item(ContentType::image, QStringLiteral("[Image 7000x7000]"));
    image->setImageData(bomb);
    bool written = false;
    EXPECT_LT(picturebomb::peakGrowthMB([&] { written = writeNow(m, image) == Written; }), 64);
    ASSERT_TRUE(written);
    EXPECT_EQ(f.pasteboard.formats.value(T::png), bomb) << "pasted as the PNG it is";
    EXPECT_FALSE(f.pasteboard.formats.contains(T::tiff));
    EXPECT_FALSE(f.pasteboard.formats.contains(T::uriList));
}

TEST_F(Writers, APictureKeptInItsOwnFormatIsPastedAsItIs)
{
    // Too large to convert when it was copied, it goes as it is, with PNG and TIFF where it can
    // be decoded in full.
    const struct {
        const char* name;
        QByteArray bytes;
        bool decoded;
    } pictures[] = {
        {"49 MP", picturebomb::jpeg(7000, 7000, qRgb(40, 90, 160)), false},
        {"small", picturebomb::jpeg(120, 80, qRgb(40, 90, 160)), true},
    };
    for (const auto& picture : pictures) {
        SCOPED_TRACE(picture.name);
        auto image = item(ContentType::image, QStringLiteral("[Image]"));
        image->setImageData(picture.bytes);
        bool written = false;
        EXPECT_LT(picturebomb::peakGrowthMB([&] { written = writeNow(m, image) == Written; }), 64);
        ASSERT_TRUE(written);
        EXPECT_EQ(f.pasteboard.formats.value(T::jpeg), picture.bytes);
        EXPECT_EQ(f.pasteboard.formats.contains(T::png), picture.decoded);
        EXPECT_EQ(f.pasteboard.formats.contains(T::tiff), picture.decoded);
    }
}

TEST_F(Writers, DeletingAnItemRemovesItsTemporaryFiles)
{
    auto kept = f.addStored(QStringLiteral("kept"));
    auto gone = f.addStored(QStringLiteral("gone"));
    m.loadItems();
    const QList<std::optional<QUrl>> files{TempFileWriter::url(*gone),
                                           TempFileWriter::url(*gone, TempFileWriter::Use::preview),
                                           TempFileWriter::url(*kept)};
    for (const auto& file : files)
        ASSERT_TRUE(file && QFile::exists(file->toLocalFile()));

    ASSERT_EQ(m.removeItems({gone->id()}), 1);
    EXPECT_FALSE(QFile::exists(files[0]->toLocalFile()));
    EXPECT_FALSE(QFile::exists(files[1]->toLocalFile()));
    EXPECT_TRUE(QFile::exists(files[2]->toLocalFile()));
}

TEST_F(Writers, TemporaryFilesArePrivateCachedAndNamedById)
{
    auto image = item(ContentType::image);
    image->setImageData(samplePng());
    const auto first = TempFileWriter::url(*image);
    ASSERT_TRUE(first);
    const QString dir = *TempFileWriter::directory();
    EXPECT_TRUE(dir.endsWith(QStringLiteral("/Marbletab-QL")));
    EXPECT_FALSE(dir.startsWith(QStringLiteral("/tmp/Marbletab")));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(first->toLocalFile()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(QFile::encodeName(dir).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    image->setImageData(samplePng(30, 30));
    EXPECT_EQ(TempFileWriter::url(*image), first) << "a written file is reused";
    EXPECT_EQ(QImage(first->toLocalFile()).size(), QSize(12, 7));

    // Bytes that do not decode are kept raw under the .png name.
    auto raw = item(ContentType::image);
    raw->setImageData(QByteArray("raw bytes"));
    const auto rawUrl = TempFileWriter::url(*raw);
    ASSERT_TRUE(rawUrl);
    QFile rawFile(rawUrl->toLocalFile());
    ASSERT_TRUE(rawFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(rawFile.readAll(), QByteArray("raw bytes"));

    // Text: RTF as stored, else UTF-8 text; every text-like type.
    auto rtf = item(ContentType::code, QStringLiteral("ignored"));
    rtf->setRtfData(QByteArray("{\\rtf1 x}"));
    const auto rtfUrl = TempFileWriter::url(*rtf);
    ASSERT_TRUE(rtfUrl && rtfUrl->toLocalFile().endsWith(QStringLiteral(".rtf")));
    auto text = item(ContentType::email, QStringLiteral("ü@example.org"));
    const auto txtUrl = TempFileWriter::url(*text);
    ASSERT_TRUE(txtUrl && txtUrl->toLocalFile().endsWith(QStringLiteral(".txt")));
    QFile txt(txtUrl->toLocalFile());
    ASSERT_TRUE(txt.open(QIODevice::ReadOnly));
    EXPECT_EQ(txt.readAll(), QStringLiteral("ü@example.org").toUtf8());

    // Items that stand for a file elsewhere hand that file out, or nothing when it is gone.
    auto missing = item(ContentType::file);
    missing->setFileURL(QStringLiteral("/nonexistent/file"));
    EXPECT_FALSE(TempFileWriter::url(*missing));

    // A planted symlink under an item's name is not followed or reused.
    QTemporaryDir elsewhere;
    const QString victim = elsewhere.filePath(QStringLiteral("victim"));
    QFile(victim).open(QIODevice::WriteOnly);
    auto planted = item(ContentType::text, QStringLiteral("mine"));
    const QString link = dir + QLatin1Char('/') + planted->id().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".txt");
    ASSERT_TRUE(QFile::link(victim, link));
    const auto plantedUrl = TempFileWriter::url(*planted);
    ASSERT_TRUE(plantedUrl);
    EXPECT_FALSE(QFileInfo(plantedUrl->toLocalFile()).isSymLink());
    EXPECT_EQ(QFileInfo(victim).size(), 0);

    // Cleanup removes the folder, never what links point to.
    ASSERT_TRUE(QFile::link(victim, dir + QStringLiteral("/link")));
    TempFileWriter::cleanup();
    EXPECT_FALSE(QFileInfo::exists(first->toLocalFile()));
    EXPECT_TRUE(QFileInfo::exists(victim));
}

namespace {

// A large picture as PNG bytes: slow to decode and to encode again.
QByteArray largePng()
{
    static const QByteArray png = [] {
        QImage image(4000, 3000, QImage::Format_RGB32);
        image.fill(QColor(0x3c, 0x6e, 0x47));
        for (int y = 0; y < image.height(); y += 97)
            std::fill_n(reinterpret_cast<QRgb*>(image.scanLine(y)), image.width(), qRgb(y % 255, 40, 200));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }();
    return png;
}

} // namespace

TEST_F(Writers, FilesOfOtherProgramsAndLargePicturesAreNeverReadOnTheMainThread)
{
    QTemporaryDir dir;
    // A pipe named like a picture: opening it for reading would wait for a writer that never comes.
    const QString pipe = dir.filePath(QStringLiteral("pipe.png"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString large = dir.filePath(QStringLiteral("large.png"));
    {
        QFile file(large);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(largePng());
    }
    auto fromPipe = item(ContentType::image, pipe);
    fromPipe->setFileURL(pipe);
    auto fromFile = item(ContentType::image, large);
    fromFile->setFileURL(large);
    auto stored = item(ContentType::image);
    stored->setImageData(largePng());

    struct Case {
        const char* name;
        std::shared_ptr<ClipboardItem> item;
        ClipboardManager::WriteResult expected;
    };
    const Case cases[] = {
        {"a FIFO", fromPipe, ClipboardManager::WriteResult::notRegularFile},
        {"a large picture's file", fromFile, Written},
        {"large stored picture bytes", stored, Written},
    };
    for (const Case& c : cases) {
        std::optional<ClipboardManager::WriteResult> result;
        {
            // The file workers held: the main thread goes on, and nothing is read or decoded meanwhile.
            FileWorkersGate gate;
            m.write(c.item, [&](ClipboardManager::WriteResult outcome) { result = outcome; });
            bool ticked = false;
            QTimer::singleShot(0, [&] { ticked = true; });
            ASSERT_TRUE(testsupport::waitUntil([&] { return ticked; })) << c.name;
            EXPECT_FALSE(result.has_value()) << c.name << ": prepared on the main thread";
        }
        // The main thread's pauses meanwhile are measured by capture_bench (copyLargePictureFile,
        // copyLargeStoredPicture).
        ASSERT_TRUE(testsupport::waitUntil([&] { return result.has_value(); }, 4 * testsupport::kPatienceMs))
            << c.name << ": never finished";
        EXPECT_EQ(result, c.expected) << c.name;
    }
    EXPECT_EQ(QImage::fromData(f.pasteboard.formats.value(T::png)).size(), QSize(4000, 3000));
    EXPECT_FALSE(f.pasteboard.formats.value(T::tiff).isEmpty());
    EXPECT_EQ(m.capture().lastSeenChangeCount(), f.pasteboard.count);
}

// A picture item names a file that is a device (directly or through a link) or a pipe: nothing is
// read from it and the write says why.
TEST_F(Writers, APictureWhoseFileIsNoRegularFileIsRefusedUnread)
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("zero.png"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), link));
    const QString pipe = dir.filePath(QStringLiteral("pipe.jpg"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    for (const QString& path : {link, pipe, QStringLiteral("/dev/zero")}) {
        auto picture = item(ContentType::image, path);
        picture->setFileURL(path);
        std::optional<ClipboardManager::WriteResult> result;
        m.write(picture, [&](ClipboardManager::WriteResult outcome) { result = outcome; });
        ASSERT_TRUE(testsupport::waitUntil([&] { return result.has_value(); })) << path.toStdString();
        EXPECT_EQ(result, ClipboardManager::WriteResult::notRegularFile) << path.toStdString();
    }
}

// A file whose volume does not answer (its read held back here, as a stalled volume holds it):
// the write gives up at the deadline and says so; the worker's late answer changes nothing.
TEST_F(Writers, APictureFileNotReadInTimeIsGivenUp)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("slow.png"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(largePng());
    }
    auto picture = item(ContentType::image, path);
    picture->setFileURL(path);
    std::vector<ClipboardManager::WriteResult> results;
    const qint64 before = f.pasteboard.count;
    {
        FileWorkersGate gate;
        m.write(picture, [&](ClipboardManager::WriteResult outcome) { results.push_back(outcome); });
        f.scheduler.advance(ClipboardWriter::fileReadDeadline - 0.5);
        EXPECT_TRUE(results.empty()) << "gave up before the deadline";
        f.scheduler.advance(1.0);
        ASSERT_EQ(results, std::vector{ClipboardManager::WriteResult::readTooSlow});
    }
    ASSERT_TRUE(FileWorkers::shared().waitForDone(testsupport::kPatienceMs));
    // The late read has ended; what it posted back runs now. The check is that it reports nothing
    // more and writes nothing.
    testsupport::letTimePass(50);
    EXPECT_EQ(results.size(), 1u);
    EXPECT_EQ(f.pasteboard.count, before) << "nothing written";

    // Stored bytes have no file to wait for: held workers only delay them.
    auto stored = item(ContentType::image);
    stored->setImageData(largePng());
    results.clear();
    {
        FileWorkersGate gate;
        m.write(stored, [&](ClipboardManager::WriteResult outcome) { results.push_back(outcome); });
        f.scheduler.advance(ClipboardWriter::fileReadDeadline * 2);
        EXPECT_TRUE(results.empty());
    }
    ASSERT_TRUE(testsupport::waitUntil([&] { return !results.empty(); }));
    EXPECT_EQ(results, std::vector{Written});
}

TEST_F(Writers, ANewerCopySupersedesAPictureStillBeingPrepared)
{
    m.startMonitoring();
    auto picture = item(ContentType::image);
    picture->setImageData(largePng());
    auto text = item(ContentType::text, QStringLiteral("typed after"));
    std::vector<ClipboardManager::WriteResult> results;
    m.write(picture, [&](ClipboardManager::WriteResult outcome) { results.push_back(outcome); });
    EXPECT_EQ(writeNow(m, text), Written);
    ASSERT_EQ(results, std::vector{ClipboardManager::WriteResult::superseded});
    // Nor does another program's copy lose to it.
    m.write(picture, [&](ClipboardManager::WriteResult outcome) { results.push_back(outcome); });
    f.pasteboard.copyText(QStringLiteral("theirs"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return results.size() == 2; }));
    EXPECT_EQ(results.back(), ClipboardManager::WriteResult::superseded);
    EXPECT_EQ(f.pasteboard.formats.value(T::string), QByteArray("theirs"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !m.items().empty(); })) << "their copy was not kept";
    EXPECT_EQ(m.items().front()->content(), QStringLiteral("theirs"));
}

TEST_F(Writers, ACopyMadeWhileABatchPastesIsKeptBeforeOurWriteReplacesIt)
{
    // The poll passes while a batch pastes; our own write must not take their copy away unseen.
    m.startMonitoring();
    m.isBatchPasting = true;
    f.pasteboard.copyText(QStringLiteral("theirs"));
    ASSERT_TRUE(m.writeOutgoingText(QStringLiteral("ours")));
    EXPECT_EQ(f.pasteboard.formats.value(T::string), QByteArray("ours"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !m.items().empty(); })) << "their copy was lost";
    EXPECT_EQ(m.items().front()->content(), QStringLiteral("theirs"));
    // Ours is no copy of theirs: the next poll passes over it.
    m.isBatchPasting = false;
    f.poll();
    EXPECT_EQ(m.items().front()->content(), QStringLiteral("theirs"));
}
