#include "CaptureTestSupport.h"
#include "X11TestSupport.h"

#include "Platform/WindowSystem.h"
#include "Platform/Workspace.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <cstdio>

#include <gtest/gtest.h>


namespace T = platform::PasteboardType;
using namespace x11test;

namespace {

// The manager on the real clipboard and the real frontmost application, over a temporary store.
class CaptureX11 : public ::testing::Test {
protected:
    CaptureFixture f;
    platform::Pasteboard& pasteboard = platform::Pasteboard::general();
    ClipboardManager* m = nullptr;

    void SetUp() override
    {
        auto d = f.dependencies();
        d.pasteboard = &pasteboard;
        d.frontmostAppName = &ClipboardManager::Dependencies::frontmostOtherAppName;
        f.manager = std::make_unique<ClipboardManager>(d);
        m = f.manager.get();
        if (monitoring)
            m->startMonitoring();
    }

    // Whether the manager polls the clipboard by itself, as in the app.
    bool monitoring = true;

    // Waits until another application's copy has been read, then polls it.
    template <class Start>
    auto copyAndPoll(Start start, int timeoutMs = kPatienceMs)
    {
        const qint64 before = pasteboard.changeCount();
        auto owner = start();
        EXPECT_TRUE(waitUntil([&] { return pasteboard.changeCount() > before; }, timeoutMs)) << "the copy never arrived";
        f.poll();
        QCoreApplication::processEvents();
        return owner;
    }

    // Polls until `done` holds (or `timeoutMs` passes): for owners that take a while to offer.
    bool pollUntil(const std::function<bool()>& done, int timeoutMs)
    {
        return waitUntil(
            [&] {
                f.poll();
                return done();
            },
            timeoutMs);
    }

    QString contents() const
    {
        QStringList all;
        for (const auto& item : m->items())
            all.append(item->content().left(40));
        return all.join(QStringLiteral(" | "));
    }

    QString last() const { return f.lines.isEmpty() ? QString() : f.lines.last(); }

    // An application of the desktop in its own process, quiet on stderr.
    static std::unique_ptr<Helper> start(const QString& program, const QStringList& arguments)
    {
        auto helper = std::make_unique<Helper>(program, arguments, QProcessEnvironment::systemEnvironment(), true);
        EXPECT_FALSE(helper->waitForLine(QStringLiteral("ready")).isEmpty()) << program.toStdString();
        return helper;
    }

    static QByteArray read(const QString& target)
    {
        QByteArray out;
        EXPECT_TRUE(xclipRead(target, &out)) << target.toStdString();
        return out;
    }
};

// The manager polled by the test alone: its own tick would capture a large copy on the main
// thread inside a window that is meant to time the reading only.
class CaptureX11PolledByTheTest : public CaptureX11 {
protected:
    void SetUp() override
    {
        monitoring = false;
        CaptureX11::SetUp();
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

    auto image = copyAndPoll([] { return xclipOffer(samplePng(64, 48), QStringLiteral("image/png")); });
    ASSERT_EQ(m->items().size(), 2u);
    EXPECT_EQ(m->items()[0]->contentType(), ContentType::image);
    EXPECT_EQ(m->items()[0]->content(), QStringLiteral("[Image 64x48]"));

    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("notes.txt"));
    const QString b = dir.filePath(QStringLiteral("photo.jpg"));
    QFile(a).open(QIODevice::WriteOnly);
    const QByteArray list = QUrl::fromLocalFile(a).toEncoded() + "\r\n" + QUrl::fromLocalFile(b).toEncoded() + "\r\n";
    auto files = copyAndPoll([&] { return xclipOffer(list, T::uriList); });
    ASSERT_EQ(m->items().size(), 4u);
    EXPECT_EQ(m->items()[0]->content(), QStringLiteral("[Image photo.jpg]"));
    EXPECT_EQ(m->items()[1]->contentType(), ContentType::file);
    EXPECT_EQ(m->items()[1]->fileURL(), a);

    // File managers without a URI list: GNOME's copied-files list, and the older text form.
    const QString c = dir.filePath(QStringLiteral("c.txt"));
    const QString d = dir.filePath(QStringLiteral("d.txt"));
    auto gnome = copyAndPoll([&] {
        return startXClient({QStringLiteral("serve-clipboard"),
                             T::gnomeCopiedFiles + QStringLiteral("=copy\n") + QUrl::fromLocalFile(c).toString(),
                             QStringLiteral("UTF8_STRING=c.txt")});
    });
    auto nautilus = copyAndPoll([&] {
        return startXClient({QStringLiteral("serve-clipboard"),
                             QStringLiteral("UTF8_STRING=x-special/nautilus-clipboard\ncopy\n")
                                 + QUrl::fromLocalFile(d).toString() + QStringLiteral("\n")});
    });
    ASSERT_EQ(m->items().size(), 6u);
    EXPECT_EQ(m->items()[1]->fileURL(), c);
    EXPECT_EQ(m->items()[0]->fileURL(), d);
    EXPECT_EQ(m->items()[0]->contentType(), ContentType::file);

    // Everything survived in the store.
    EXPECT_EQ(f.stored().size(), 6u);
}

TEST_F(CaptureX11, ACopyOfHtmlAloneKeepsItsTextWithTheHtmlBesideIt)
{
    // A Qt program that offers text/html and no plain text, as some web applications copy.
    const QString html = QStringLiteral("<p>Quarterly <b>report</b></p><ul><li>caf&eacute;</li></ul>");
    auto qt = copyAndPoll([&] { return start(QStringLiteral(TOVAN_TEST_QT5_COPY_HTML), {html}); });
    ASSERT_TRUE(pollUntil([&] { return !m->items().empty(); }, kPatienceMs)) << last().toStdString();
    EXPECT_EQ(m->items()[0]->content(), QStringLiteral("Quarterly report\ncafé"));
    ASSERT_TRUE(m->items()[0]->htmlData());
    EXPECT_TRUE(m->items()[0]->htmlData()->contains("<b>report</b>"));

    // A browser's form: UTF-16 with its byte-order mark.
    const QString browser = QStringLiteral("<div>Grüße</div>");
    const QByteArray utf16 = QByteArray("\xff\xfe", 2)
                             + QByteArray(reinterpret_cast<const char*>(browser.utf16()), browser.size() * 2);
    auto firefox = copyAndPoll([&] {
        return startXClient({QStringLiteral("serve-clipboard"), T::html + QStringLiteral("=hex:") + QString::fromLatin1(utf16.toHex())});
    });
    ASSERT_TRUE(pollUntil([&] { return m->items().size() == 2; }, kPatienceMs)) << last().toStdString();
    EXPECT_EQ(m->items()[0]->content(), QStringLiteral("Grüße"));
    EXPECT_EQ(f.stored().size(), 2u);
}

TEST_F(CaptureX11, PrivateCopiesAreNeverStored)
{
    f.settings->set(QStringLiteral("excludedApps"), QStringLiteral("Nothing, here\nCaptureExcluded"));
    auto concealed = copyAndPoll([] {
        return startXClient({QStringLiteral("serve"), QStringLiteral("UTF8_STRING=hunter2"),
                             QStringLiteral("org.nspasteboard.ConcealedType=")});
    });
    EXPECT_EQ(last(), QStringLiteral("ClipboardManager: Skipped concealed/transient clipboard content"));
    auto hint = copyAndPoll([] {
        return startXClient({QStringLiteral("serve"), QStringLiteral("UTF8_STRING=hunter3"),
                             QStringLiteral("x-kde-passwordManagerHint=secret")});
    });
    EXPECT_EQ(last(), QStringLiteral("ClipboardManager: Skipped concealed/transient clipboard content"));

    auto window = startTarget(QStringLiteral("CaptureExcluded"));
    ASSERT_TRUE(waitUntil(
        [] {
            const auto app = platform::Workspace::shared().frontmostApplication();
            return app && app->appId == QStringLiteral("CaptureExcluded");
        }));
    auto excluded = copyAndPoll([] { return xclipOffer("from the excluded app", QStringLiteral("UTF8_STRING")); });
    EXPECT_EQ(last(), QStringLiteral("ClipboardManager: Skipped capture from excluded app"));
    EXPECT_TRUE(m->items().empty());
    EXPECT_TRUE(f.stored().empty());
}

TEST_F(CaptureX11, AnExcludedApplicationThatLosesFocusAtOnce)
{
    f.settings->set(QStringLiteral("excludedApps"), QStringLiteral("CaptureVault"));
    auto other = startTarget(QStringLiteral("CaptureOther"));
    const qint64 before = pasteboard.changeCount();
    auto vault = std::make_unique<Helper>(QStringLiteral(TOVAN_TEST_TARGET),
                                          QStringList{QStringLiteral("--class"), QStringLiteral("CaptureVault"),
                                                      QStringLiteral("--copy"), QStringLiteral("vault entry")});
    ASSERT_FALSE(vault->waitForLine(QStringLiteral("copied")).isEmpty());
    // Straight back to the other application, before the poll comes.
    ASSERT_TRUE(platform::Workspace::shared().activate(other->pid()));
    ASSERT_TRUE(waitUntil(
        [&] {
            const auto app = platform::Workspace::shared().frontmostApplication();
            return pasteboard.changeCount() > before && app && app->appId == QStringLiteral("CaptureOther");
        }));
    f.poll();
    EXPECT_EQ(last(), QStringLiteral("ClipboardManager: Skipped capture from excluded app"));
    EXPECT_TRUE(m->items().empty()) << contents().toStdString();

    // The same from an application that is not excluded is kept under its own name.
    auto notes = std::make_unique<Helper>(QStringLiteral(TOVAN_TEST_TARGET),
                                          QStringList{QStringLiteral("--class"), QStringLiteral("CaptureNotes"),
                                                      QStringLiteral("--copy"), QStringLiteral("notes entry")});
    ASSERT_FALSE(notes->waitForLine(QStringLiteral("copied")).isEmpty());
    ASSERT_TRUE(platform::Workspace::shared().activate(other->pid()));
    ASSERT_TRUE(waitUntil([&] { return pasteboard.changeCount() > before + 1; }));
    f.poll();
    ASSERT_EQ(m->items().size(), 1u);
    EXPECT_EQ(m->items()[0]->sourceApp(), QStringLiteral("CaptureNotes"));
}

TEST_F(CaptureX11, ACopyWithoutAWindowIsCreditedToTheApplicationInFrontButNeverToUs)
{
    // Our own window in front, as the overlay is when a script copies with xclip.
    QWidget ours;
    ours.setWindowTitle(QStringLiteral("Ours"));
    ours.resize(200, 80);
    ours.show();
    ours.activateWindow();
    platform::WindowSystem::activate(ours.windowHandle());
    ASSERT_TRUE(waitUntil(
        [] {
            const auto app = platform::Workspace::shared().frontmostApplication();
            return app && app->pid == platform::Workspace::ownPid();
        },
        10000));
    auto fromScript = copyAndPoll([] { return xclipOffer("copied by a script", QStringLiteral("UTF8_STRING")); });
    ASSERT_EQ(m->items().size(), 1u);
    EXPECT_EQ(m->items()[0]->sourceApp(), std::nullopt) << "not labelled with our own name";

    // With another application in front, the copy is credited to it.
    ours.hide();
    auto front = startTarget(QStringLiteral("CaptureFront"));
    ASSERT_TRUE(waitUntil(
        [&] {
            const auto app = platform::Workspace::shared().frontmostApplication();
            return app && app->pid == front->pid();
        },
        10000));
    const QString frontName = platform::Workspace::shared().frontmostApplication()->name;
    auto again = copyAndPoll([] { return xclipOffer("copied by a script again", QStringLiteral("UTF8_STRING")); });
    ASSERT_EQ(m->items().size(), 2u);
    EXPECT_EQ(m->items()[0]->sourceApp(), frontName);
}

TEST_F(CaptureX11, CopiesFromRealApplicationsAreKept)
{
    // A Qt application that needs more than a second to encode the image it copied.
    auto qt = copyAndPoll([&] { return start(QStringLiteral(TOVAN_TEST_SLOW_IMAGE), {QStringLiteral("1200"), QStringLiteral("1920"), QStringLiteral("1080")}); });
    ASSERT_EQ(m->items().size(), 1u);
    EXPECT_EQ(m->items()[0]->content(), QStringLiteral("[Image 1920x1080]"));

    // GTK 3, text and image.
    const QString gtk = QStringLiteral(TOVAN_TEST_GTK_COPY);
    auto gtkText = copyAndPoll([&] { return start(gtk, {QStringLiteral("text"), QStringLiteral("from GTK ✓")}); });
    ASSERT_EQ(m->items().size(), 2u);
    EXPECT_EQ(m->items()[0]->content(), QStringLiteral("from GTK ✓"));
    auto gtkImage = copyAndPoll([&] { return start(gtk, {QStringLiteral("image"), QStringLiteral("300"), QStringLiteral("200")}); });
    ASSERT_EQ(m->items().size(), 3u);
    EXPECT_EQ(m->items()[0]->content(), QStringLiteral("[Image 300x200]"));
    EXPECT_EQ(QImage::fromData(*m->items()[0]->imageData(), "PNG").size(), QSize(300, 200));

    // One that quits 50 ms after copying (once its text was asked for): captured after it left.
    const qint64 before = pasteboard.changeCount();
    auto brief = startXClient({QStringLiteral("quit-after"), QStringLiteral("50"), QStringLiteral("UTF8_STRING=gone soon")});
    ASSERT_TRUE(waitUntil(
        [&] { return pasteboard.changeCount() > before && brief->process().state() == QProcess::NotRunning; }));
    f.poll();
    ASSERT_EQ(m->items().size(), 4u);
    EXPECT_EQ(m->items()[0]->content(), QStringLiteral("gone soon"));
    EXPECT_EQ(f.stored().size(), 4u);
}

TEST_F(CaptureX11, QuickCopiesAreEachKeptInOrder)
{
    // A GTK application copying 40 texts 0.1 s apart, five of them to each 0.5 s poll; a busy
    // main thread lets more of them pile up. The same text twice in a row stays one item. Each
    // copy waits until the last one was read: a copy that replaces one still being read takes its
    // text away, which a loaded machine could otherwise see.
    const qint64 before = pasteboard.changeCount();
    auto series = start(QStringLiteral(TOVAN_TEST_GTK_COPY),
                        {QStringLiteral("series"), QStringLiteral("40"), QStringLiteral("100"), QStringLiteral("field")});
    for (int copied = 1; copied < 40; ++copied) {
        ASSERT_TRUE(waitUntil([&] { return pasteboard.changeCount() >= before + copied; })) << copied;
        series->write("next\n");
    }
    ASSERT_FALSE(series->waitForLine(QStringLiteral("done")).isEmpty());
    ASSERT_TRUE(waitUntil([&] { return m->items().size() >= 40; }, 30000)) << contents().toStdString();
    ASSERT_EQ(m->items().size(), 40u) << contents().toStdString();
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(m->items()[size_t(i)]->content(), QStringLiteral("field %1").arg(40 - i));

    auto again = copyAndPoll([&] { return start(QStringLiteral(TOVAN_TEST_GTK_COPY), {QStringLiteral("text"), QStringLiteral("field 40")}); });
    EXPECT_EQ(m->items().size(), 40u) << "a repeat of the newest is a duplicate";
}

TEST_F(CaptureX11PolledByTheTest, TheMainThreadNeverWaitsForAnOwner)
{
    // The longest time the main thread did not get round to a 10 ms timer. Reading on the main
    // thread stalled it for seconds with each of these owners; off it, the gap is a few
    // milliseconds on an idle machine. The bound leaves room for a loaded machine's scheduling
    // (a 5 ms sleep of the waiting loop has been seen to last 200 ms there).
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    QTimer tick;
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, sinceTick.restart());
    });
    const auto measure = [&](const char* what, const std::function<bool()>& done, int timeoutMs) {
        longestGap = 0;
        sinceTick.start();
        tick.start();
        EXPECT_TRUE(waitUntil(done, timeoutMs)) << what;
        tick.stop();
        RecordProperty(std::string("longest_main_thread_gap_ms_") + what, QString::number(longestGap).toStdString());
        std::printf("longest main-thread gap while reading (%s): %lld ms\n", what, static_cast<long long>(longestGap));
        EXPECT_LT(longestGap, 500) << what;
    };

    // An owner that trickles its text byte by byte and takes the clipboard again and again.
    auto trickler = startXClient({QStringLiteral("retake"), QStringLiteral("400"),
                                  QStringLiteral("UTF8_STRING=") + QString(200, QLatin1Char('t'))});
    QElapsedTimer elapsed;
    elapsed.start();
    measure("trickle", [&] { return elapsed.elapsed() > 3000; }, 5000);
    // Once it has gone, the next copy is read as usual. (While it runs, it takes the clipboard
    // back every 0.4 s, which on a loaded machine can come before another copy is read.)
    trickler.reset();
    auto after = copyAndPoll([] { return xclipOffer("after the trickle", QStringLiteral("UTF8_STRING")); });
    ASSERT_FALSE(m->items().empty());
    EXPECT_EQ(m->items()[0]->content(), QStringLiteral("after the trickle"));

    // 300 000 targets.
    qint64 before = pasteboard.changeCount();
    auto many = startXClient({QStringLiteral("many-targets"), QStringLiteral("300000"),
                              QStringLiteral("UTF8_STRING=listed first")});
    measure("targets", [&] { return pasteboard.changeCount() > before; }, 20000);
    f.poll();
    EXPECT_EQ(m->items()[0]->content(), QStringLiteral("listed first"));

    // 100 MB of text.
    QByteArray big(100 * 1024 * 1024, 'b');
    for (qsizetype i = 99; i < big.size(); i += 100)
        big[i] = '\n';
    before = pasteboard.changeCount();
    auto huge = xclipOffer(big, QStringLiteral("UTF8_STRING"));
    measure("100MB_text", [&] { return pasteboard.changeCount() > before; }, 120000);
    f.poll();
    // A text this long is examined off the main thread and joins the list when that is done.
    EXPECT_TRUE(waitUntil([&] { return !m->items().empty() && m->items()[0]->contentLength() == big.size(); }, 120000));
}

TEST_F(CaptureX11PolledByTheTest, ACopyMadeJustBeforeOurWriteIsKept)
{
    // The poll never runs by itself here, so the fresh copy can only be captured on the way to
    // our write: the user copies in a GTK application, then pastes an older item at once.
    auto older = copyAndPoll([&] { return start(QStringLiteral(TOVAN_TEST_GTK_COPY), {QStringLiteral("text"), QStringLiteral("older item")}); });
    ASSERT_FALSE(m->items().empty());
    const auto olderItem = m->items().front();
    ASSERT_EQ(olderItem->content(), QStringLiteral("older item"));

    const qint64 before = pasteboard.changeCount();
    auto fresh = start(QStringLiteral(TOVAN_TEST_GTK_COPY), {QStringLiteral("text"), QStringLiteral("just copied")});
    ASSERT_TRUE(waitUntil([&] { return pasteboard.changeCount() > before; })) << "the copy was never read";
    ASSERT_EQ(writeNow(*m, olderItem), ClipboardManager::WriteResult::written);

    const auto texts = [&] {
        QStringList all;
        for (const auto& item : m->items())
            all << item->content();
        return all;
    };
    EXPECT_TRUE(pollUntil([&] { return texts().contains(QStringLiteral("just copied")); }, kPatienceMs))
        << contents().toStdString();
    EXPECT_TRUE(texts().contains(QStringLiteral("older item"))) << contents().toStdString();
    EXPECT_EQ(QString::fromUtf8(read(QStringLiteral("UTF8_STRING"))), QStringLiteral("older item")) << "then pasted";
}

TEST_F(CaptureX11, OurWritesAreNotCapturedAndPasteInEveryForm)
{
    auto rich = std::make_shared<ClipboardItem>(QUuid::createUuid(), QStringLiteral("bold ✓"), ContentType::text);
    rich->setRtfData(QByteArray("{\\rtf1 bold}"));
    rich->setHtmlData(QByteArray("<b>bold ✓</b>"));
    ASSERT_EQ(writeNow(*m, rich), ClipboardManager::WriteResult::written);
    letTimePass(400); // a late ownership notice must not count again
    f.poll();
    EXPECT_TRUE(m->items().empty()) << contents().toStdString();
    EXPECT_EQ(QString::fromUtf8(read(QStringLiteral("UTF8_STRING"))), QStringLiteral("bold ✓"));
    EXPECT_EQ(read(T::html), QByteArray("<b>bold ✓</b>"));
    EXPECT_EQ(read(T::rtf), QByteArray("{\\rtf1 bold}"));

    auto image = std::make_shared<ClipboardItem>(QUuid::createUuid(), QStringLiteral("[Image 20x10]"), ContentType::image);
    image->setImageData(samplePng(20, 10));
    ASSERT_EQ(writeNow(*m, image), ClipboardManager::WriteResult::written);
    EXPECT_EQ(QImage::fromData(read(T::png)).size(), QSize(20, 10));
    EXPECT_EQ(QImage::fromData(read(T::tiff)).size(), QSize(20, 10));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("hand me.txt"));
    QFile(path).open(QIODevice::WriteOnly);
    auto file = std::make_shared<ClipboardItem>(QUuid::createUuid(), path, ContentType::file);
    file->setFileURL(path);
    ASSERT_EQ(writeNow(*m, file), ClipboardManager::WriteResult::written);
    EXPECT_EQ(read(T::uriList).trimmed(), QUrl::fromLocalFile(path).toEncoded());
    EXPECT_TRUE(read(T::gnomeCopiedFiles).startsWith(QByteArray("copy\n" + QUrl::fromLocalFile(path).toEncoded())));
    letTimePass(300);
    f.poll();
    EXPECT_TRUE(m->items().empty()) << contents().toStdString();
}

TEST_F(CaptureX11, BadInputNeitherCrashesNorHangs)
{
    QElapsedTimer timer;

    // 50 MB of text: captured whole (text has no cap). The ceilings leave room for the sanitizer
    // build on a busy machine, where these two take tens of seconds; the figures are recorded.
    QByteArray big(50 * 1024 * 1024, 'a');
    for (qsizetype i = 80; i < big.size(); i += 81)
        big[i] = '\n';
    timer.start();
    auto bigText = xclipOffer(big, QStringLiteral("UTF8_STRING"));
    pollUntil([&] { return !m->items().empty(); }, 180000);
    RecordProperty("capture_50MB_text_ms", QString::number(timer.elapsed()).toStdString());
    ASSERT_EQ(m->items().size(), 1u);
    EXPECT_EQ(m->items()[0]->content().size(), big.size());

    // A 40-megapixel image.
    timer.start();
    auto huge = xclipOffer(samplePng(8000, 5000), QStringLiteral("image/png"));
    pollUntil([&] { return m->items().size() == 2; }, 180000);
    RecordProperty("capture_40MP_image_ms", QString::number(timer.elapsed()).toStdString());
    ASSERT_EQ(m->items().size(), 2u);
    EXPECT_EQ(m->items()[0]->content(), QStringLiteral("[Image 8000x5000]"));
    const size_t count = m->items().size();

    // A corrupt PNG is dropped silently.
    QByteArray corrupt = samplePng(300, 300);
    corrupt.truncate(corrupt.size() / 2);
    auto bad = copyAndPoll([&] { return xclipOffer(corrupt, QStringLiteral("image/png")); });
    EXPECT_EQ(m->items().size(), count);

    // An empty clipboard.
    pasteboard.clearContents();
    f.poll();
    EXPECT_EQ(m->items().size(), count);
    EXPECT_EQ(f.stored().size(), count);
}
