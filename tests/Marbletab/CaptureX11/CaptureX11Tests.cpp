/*
 * Runs the clipboard manager against the live X11 clipboard, with separate helper processes
 * playing the other applications that own it. The fixture hands the manager the real pasteboard
 * and the real frontmost application, while settings, store and log lines come from
 * CaptureFixture. A test starts an owner, waits for the pasteboard's change count to move, polls,
 * and then compares the items in memory, the stored rows and the newest log line. Writes go the
 * other way: the manager puts an item on the clipboard and xclip reads it back as an outside
 * program would.
 */
#include "CaptureTestSupport.h"
#include "X11TestSupport.h"

#include "Platform/Workspace.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <thread>

namespace T = platform::PasteboardType;
using namespace x11test;

namespace {

// The manager on the real clipboard and the real frontmost application, over a temporary store.
class CaptureX11 : public ::testing::Test {
protected:
    CaptureFixture f;
    platform::Pasteboard& pasteboard = platform::Pasteboard::general();
    // Borrowed from f.manager, which owns the object; null until SetUp has run.
    ClipboardManager* m = nullptr;

    void SetUp() override
    {
        auto d = f.dependencies();
        d.pasteboard = &pasteboard;
        // An application without a name is reported as no application at all, so an empty name
        // never reaches the manager.
        d.frontmostAppName = []() -> std::optional<QString> {
            const auto app = platform::Workspace::shared().frontmostApplication();
            return app && !app->name.isEmpty() ? std::optional<QString>(app->name) : std::nullopt;
        };
        // The manager takes its dependencies at construction, so both replacements above have to
        // be in place by now.
        f.manager = std::make_unique<ClipboardManager>(d);
        m = f.manager.get();
        // Let the window system report the end of the previous test's clipboard owners first.
        waitUntil([] { return false; }, 300);
        // Monitoring starts after the pause, so that late notices about the previous test's owners
        // arrive before it.
        m->startMonitoring();
    }

    // Waits until another application's copy is on the clipboard, then polls it.
    template <class Start>
    auto copyAndPoll(Start start)
    {
        // Read before the owner starts: a fast owner could otherwise raise the count first, and
        // the wait below would look for a rise that had already happened.
        const qint64 before = pasteboard.changeCount();
        auto owner = start();
        // A higher count alone is not enough, since the new owner's types may not be readable yet.
        // This is EXPECT rather than ASSERT because ASSERT cannot be used in a function that
        // returns a value; after a timeout the poll still runs.
        EXPECT_TRUE(waitUntil([&] { return pasteboard.changeCount() > before && !pasteboard.types().isEmpty(); }, 5000))
            << "the copy never arrived";
        f.poll();
        // Delivers events the poll has queued before the caller checks the outcome.
        QCoreApplication::processEvents();
        // Handed to the caller, which holds it in a local so that the owner outlives the checks on
        // its copy.
        return owner;
    }

    // Polls until `done` holds (or `timeoutMs` passes): for owners that take a while to offer.
    bool pollUntil(const std::function<bool()>& done, int timeoutMs)
    {
        return waitUntil(
            [&] {
                // Polling comes before the test of `done`, so the condition sees the result of
                // this very round.
                f.poll();
                return done();
            },
            timeoutMs);
    }

    // Text for failure messages: the first 40 characters of each item, so a huge item does not
    // flood the output.
    QString contents() const
    {
        QStringList all;
        for (const auto& item : m->items())
            all.append(item->content().left(40));
        return all.join(QStringLiteral(" | "));
    }

    // Only the newest line is kept in view, so a test has to check it before a further copy logs
    // something else.
    QString last() const { return f.lines.isEmpty() ? QString() : f.lines.last(); }

    // Fetches one target through xclip. A failed read marks the test as failed but does not stop
    // it; the caller then gets whatever arrived, possibly nothing.
    static QByteArray read(const QString& target)
    {
        QByteArray out;
        EXPECT_TRUE(xclipRead(target, &out)) << target.toStdString();
        return out;
    }
};

} // namespace

TEST_F(CaptureX11, TextImageAndFilesFromAnotherApplication)
{
    auto text = copyAndPoll([] { return xclipOffer("https://example.org/päge", QStringLiteral("UTF8_STRING")); });
    ASSERT_EQ(m->items().size(), 1u);
    EXPECT_EQ(m->items()[0]->content(), QStringLiteral("https://example.org/päge"));
    EXPECT_EQ(m->items()[0]->contentType(), ContentType::url);

    // The same text again is a new clipboard state, dropped as a duplicate.
    auto again = copyAndPoll([] { return xclipOffer("https://example.org/päge", QStringLiteral("UTF8_STRING")); });
    EXPECT_EQ(last(), QStringLiteral("ClipboardManager: Duplicate content, skipping"));
    EXPECT_EQ(m->items().size(), 1u);

    // New items go to the front, so index 0 is the image and the link moves to index 1. The title
    // is built from the pixel size.
    auto image = copyAndPoll([] { return xclipOffer(samplePng(64, 48), QStringLiteral("image/png")); });
    ASSERT_EQ(m->items().size(), 2u);
    EXPECT_EQ(m->items()[0]->contentType(), ContentType::image);
    EXPECT_EQ(m->items()[0]->content(), QStringLiteral("[Image 64x48]"));

    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("notes.txt"));
    const QString b = dir.filePath(QStringLiteral("photo.jpg"));
    // Only notes.txt is created. photo.jpg exists just as an entry in the list, and is still
    // expected as an item titled with its file name.
    QFile(a).open(QIODevice::WriteOnly);
    // The text/uri-list format wants percent-encoded URLs, each ended by CR LF.
    const QByteArray list = QUrl::fromLocalFile(a).toEncoded() + "\r\n" + QUrl::fromLocalFile(b).toEncoded() + "\r\n";
    auto files = copyAndPoll([&] { return xclipOffer(list, T::uriList); });
    // One copy of two files makes two items, 2 + 2 = 4, and the file listed last ends up in front.
    ASSERT_EQ(m->items().size(), 4u);
    EXPECT_EQ(m->items()[0]->content(), QStringLiteral("[Image photo.jpg]"));
    EXPECT_EQ(m->items()[1]->contentType(), ContentType::file);
    EXPECT_EQ(m->items()[1]->fileURL(), a);

    // Everything survived in the store.
    EXPECT_EQ(f.stored().size(), 4u);
}

TEST_F(CaptureX11, PrivateCopiesAreNeverStored)
{
    // The application to exclude stands on the second line, so the newline has to separate the
    // entries.
    f.settings->set(QStringLiteral("excludedApps"), QStringLiteral("Nothing, here\nCaptureExcluded"));
    // The marker type is offered beside ordinary text, and the whole copy has to be dropped, not
    // just the marked type.
    auto concealed = copyAndPoll([] {
        return startXClient({QStringLiteral("serve"), QStringLiteral("UTF8_STRING=hunter2"),
                             QStringLiteral("org.nspasteboard.ConcealedType=")});
    });
    EXPECT_EQ(last(), QStringLiteral("ClipboardManager: Skipped concealed/transient pasteboard content"));
    auto hint = copyAndPoll([] {
        return startXClient({QStringLiteral("serve"), QStringLiteral("UTF8_STRING=hunter3"),
                             QStringLiteral("x-kde-passwordManagerHint=secret")});
    });
    EXPECT_EQ(last(), QStringLiteral("ClipboardManager: Skipped concealed/transient pasteboard content"));

    // Exclusion goes by the frontmost application, so the copy may start only once the window
    // system reports this window in front.
    auto window = startTarget(QStringLiteral("CaptureExcluded"));
    ASSERT_TRUE(waitUntil(
        [] {
            const auto app = platform::Workspace::shared().frontmostApplication();
            return app && app->appId == QStringLiteral("CaptureExcluded");
        },
        5000));
    auto excluded = copyAndPoll([] { return xclipOffer("from the excluded app", QStringLiteral("UTF8_STRING")); });
    EXPECT_EQ(last(), QStringLiteral("ClipboardManager: Skipped capture from excluded app"));
    // Covers all three copies above: none may leave an item in memory or a row in the store.
    EXPECT_TRUE(m->items().empty());
    EXPECT_TRUE(f.stored().empty());
}

TEST_F(CaptureX11, OurWritesAreNotCapturedAndPasteInEveryForm)
{
    auto rich = std::make_shared<ClipboardItem>(QUuid::createUuid(), QStringLiteral("bold ✓"), ContentType::text);
    rich->setRtfData(QByteArray("{\\rtf1 bold}"));
    rich->setHtmlData(QByteArray("<b>bold ✓</b>"));
    ASSERT_TRUE(m->write(*rich));
    // Marks the count produced by our own write as already seen; without it the next poll would
    // take the write for a new copy.
    m->syncChangeCountToPasteboard();
    waitUntil([] { return false; }, 400); // a late ownership notice must not count again
    f.poll();
    EXPECT_TRUE(m->items().empty()) << contents().toStdString();
    EXPECT_EQ(QString::fromUtf8(read(QStringLiteral("UTF8_STRING"))), QStringLiteral("bold ✓"));
    EXPECT_EQ(read(T::html), QByteArray("<b>bold ✓</b>"));
    EXPECT_EQ(read(T::rtf), QByteArray("{\\rtf1 bold}"));

    auto image = std::make_shared<ClipboardItem>(QUuid::createUuid(), QStringLiteral("[Image 20x10]"), ContentType::image);
    image->setImageData(samplePng(20, 10));
    ASSERT_TRUE(m->write(*image));
    m->syncChangeCountToPasteboard();
    // Sizes are compared instead of bytes, because the PNG source is also offered re-encoded as
    // TIFF.
    EXPECT_EQ(QImage::fromData(read(T::png)).size(), QSize(20, 10));
    EXPECT_EQ(QImage::fromData(read(T::tiff)).size(), QSize(20, 10));
    // The image is offered as a file too: the URL, freed of its line ending, must lead to a
    // readable picture on disk.
    const QString temp = QUrl::fromEncoded(read(T::uriList).trimmed()).toLocalFile();
    EXPECT_EQ(QImage(temp).size(), QSize(20, 10));

    QTemporaryDir dir;
    // The space makes the path differ from its URL form, "hand%20me.txt", so a missing encoding
    // step would show.
    const QString path = dir.filePath(QStringLiteral("hand me.txt"));
    QFile(path).open(QIODevice::WriteOnly);
    auto file = std::make_shared<ClipboardItem>(QUuid::createUuid(), path, ContentType::file);
    file->setFileURL(path);
    ASSERT_TRUE(m->write(*file));
    m->syncChangeCountToPasteboard();
    EXPECT_EQ(read(T::uriList).trimmed(), QUrl::fromLocalFile(path).toEncoded());
    EXPECT_TRUE(read(T::gnomeCopiedFiles).startsWith(QByteArray("copy\n" + QUrl::fromLocalFile(path).toEncoded())));
    waitUntil([] { return false; }, 300);
    // No poll ran after the image and file writes, so this one checks that both stayed uncaptured.
    f.poll();
    EXPECT_TRUE(m->items().empty()) << contents().toStdString();
}

TEST_F(CaptureX11, BadInputNeitherCrashesNorHangs)
{
    QElapsedTimer timer;

    // 50 MB of text: captured (the Parts set no cap on text) or, if the owner is too slow for the
    // bounded read, skipped; either way the poll returns.
    QByteArray big(50 * 1024 * 1024, 'a');
    // Puts a newline at 80, 161, 242 and so on, which gives lines of 80 letters.
    for (qsizetype i = 80; i < big.size(); i += 81)
        big[i] = '\n';
    timer.start();
    auto bigText = xclipOffer(big, QStringLiteral("UTF8_STRING"));
    // copyAndPoll allows 5 seconds and a single poll; a transfer this large gets repeated polls
    // for up to a minute.
    pollUntil([&] { return !m->items().empty(); }, 60000);
    RecordProperty("capture_50MB_text_ms", QString::number(timer.elapsed()).toStdString());
    ASSERT_EQ(m->items().size(), 1u);
    // The text is plain ASCII, so its length in characters equals its size in bytes.
    EXPECT_EQ(m->items()[0]->content().size(), big.size());

    // A 40-megapixel image.
    timer.start();
    auto huge = xclipOffer(samplePng(8000, 5000), QStringLiteral("image/png"));
    pollUntil([&] { return m->items().size() == 2; }, 60000);
    RecordProperty("capture_40MP_image_ms", QString::number(timer.elapsed()).toStdString());
    ASSERT_EQ(m->items().size(), 2u);
    EXPECT_EQ(m->items()[0]->content(), QStringLiteral("[Image 8000x5000]"));
    // The baseline for the rest of the test: no later owner may add to it.
    const size_t count = m->items().size();

    // A corrupt PNG is dropped silently.
    QByteArray corrupt = samplePng(300, 300);
    // A PNG keeps its signature and dimensions at the start, so the half that is left looks valid
    // until its pixel data is decoded.
    corrupt.truncate(corrupt.size() / 2);
    auto bad = copyAndPoll([&] { return xclipOffer(corrupt, QStringLiteral("image/png")); });
    EXPECT_EQ(m->items().size(), count);

    // An owner that answers nothing, and one that dies in the middle of the reads.
    auto hung = startXClient({QStringLiteral("hang-clipboard"), QStringLiteral("UTF8_STRING=never")});
    timer.start();
    // Waits for the change count alone; copyAndPoll would also wait for a list of types, which an
    // owner that answers nothing may not give.
    waitUntil([&] { return pasteboard.changeCount() != m->lastSeenChangeCount(); }, 3000);
    f.poll();
    RecordProperty("poll_hung_owner_ms", QString::number(timer.elapsed()).toStdString());
    EXPECT_EQ(m->items().size(), count);

    auto dying = startXClient({QStringLiteral("hang-clipboard"), QStringLiteral("UTF8_STRING=gone"),
                               QStringLiteral("image/png=x")});
    const qint64 pid = dying->pid();
    waitUntil([&] { return pasteboard.changeCount() != m->lastSeenChangeCount(); }, 3000);
    // The poll occupies this thread, so the kill comes from another one, delayed by 100 ms to land
    // while the poll is reading. The pid is copied beforehand, which keeps the thread away from
    // the process object.
    std::thread killer([pid] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ::kill(static_cast<pid_t>(pid), SIGKILL);
    });
    f.poll();
    // A std::thread destroyed while still joinable ends the whole program, so the join has to come
    // before the test returns.
    killer.join();
    EXPECT_EQ(m->items().size(), count);

    // An empty clipboard.
    pasteboard.clearContents();
    f.poll();
    EXPECT_EQ(m->items().size(), count);
    // Memory and store must still agree, so none of the failed captures left a row behind.
    EXPECT_EQ(f.stored().size(), count);
}
