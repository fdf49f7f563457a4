// The preview window: opening over the overlay and giving it back, stepping with the arrow keys,
// the titles of the items, the bounded file reader, and screenshots of what it shows.
#include "Marbletab/Models/ClipboardItem.h"
#include "Marbletab/OverlayWindow/OverlayPanel.h"
#include "Marbletab/OverlayWindow/OverlayWindowController.h"
#include "Marbletab/OverlayWindow/PreviewFileReader.h"
#include "Marbletab/OverlayWindow/PreviewItem.h"
#include "Marbletab/OverlayWindow/PreviewPanel.h"
#include "Marbletab/OverlayWindow/PreviewText.h"
#include "Marbletab/Persistence/ModelContainerProvider.h"
#include "Marbletab/Services/TempFileWriter.h"
#include "Marbletab/Themes/AppearanceManager.h"
#include "Platform/ObjectStore/ModelContext.h"
#include "OverlayWindowTestSupport.h"
#include "support/ScopedAppearance.h"
#include "support/ScreenshotChecks.h"
#include "support/SmallScreens.h"
#include "support/FileWorkersGate.h"
#include "support/WaitUntil.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTextBlock>

#include <gtest/gtest.h>


#include <sys/stat.h>

using namespace overlaytest;
using ItemPtr = std::shared_ptr<ClipboardItem>;
using Kind = PreviewFileReader::Content::Kind;
using Page = PreviewPanel::Page;

namespace {

// Gives each item a fresh id. Preview files are named after the id, so two items with the same
// text still get separate files.
ItemPtr textItem(const QString& text, ContentType type = ContentType::text)
{
    return std::make_shared<ClipboardItem>(QUuid::createUuid(), text, type);
}

// The path goes in twice, as the item's content and as its file path near the end; the arguments
// between are positional, so their number and order must match the constructor. Without a display
// name, the title comes from the path.
ItemPtr fileItem(const QString& path, std::optional<QString> displayName = std::nullopt)
{
    return std::make_shared<ClipboardItem>(QUuid::createUuid(), path, ContentType::file,
                                           QDateTime::currentDateTimeUtc(), std::nullopt, 0, false, std::nullopt,
                                           std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                           path, displayName);
}

// Draws the same scene at whatever size is asked for, since the shapes are placed in fractions of
// it. QImage leaves its pixels uninitialised, so the gradient has to cover the whole rectangle
// before the shapes go on top.
QImage samplePicture(const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(0x6f, 0xb1, 0xe8));
    sky.setColorAt(1, QColor(0xf4, 0xd0, 0x8a));
    painter.fillRect(image.rect(), sky);
    painter.setBrush(QColor(0x3c, 0x6e, 0x47));
    painter.setPen(Qt::NoPen);
    // Wider than the picture and reaching below it, so only a rounded hilltop shows: at 640 × 400
    // the ellipse spans x from -128 to 768 and y from 240 to 560.
    painter.drawEllipse(QRectF(-0.2 * size.width(), 0.6 * size.height(), 1.4 * size.width(), 0.8 * size.height()));
    painter.setBrush(QColor(0xff, 0xf3, 0xc4));
    // Both radii come from the height, which keeps this a circle in a picture that is not square:
    // at 640 × 400 its centre is (480, 100) and its radius 32.
    painter.drawEllipse(QPointF(0.75 * size.width(), 0.25 * size.height()), 0.08 * size.height(), 0.08 * size.height());
    return image;
}

// An item holding its picture as PNG bytes in memory, with no file behind it. Tests compare the
// shown picture with the 640 × 400 used here, so the two change together.
ItemPtr imageItem()
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // The format has to be named, because a buffer has no file suffix from which Qt could tell it.
    samplePicture(QSize(640, 400)).save(&buffer, "PNG");
    return std::make_shared<ClipboardItem>(QUuid::createUuid(), QStringLiteral("Image"), ContentType::image,
                                           QDateTime::currentDateTimeUtc(), std::nullopt, 0, false, std::nullopt,
                                           png);
}

// A failed ASSERT leaves only this helper: the test is marked as failed but its body runs on. The
// bytes are flushed when the QFile goes out of scope, so a caller can read the file as soon as
// this returns.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Runs the preview through a real controller on the harness's screens and work queue. Presentation
// waits in that queue until a test runs it, while pages and text arrive through the Qt event loop,
// so tests use runDue() for the first and timed waits for the second.
class Preview : public ::testing::Test {
protected:
    void SetUp() override
    {
        controller = std::make_unique<OverlayWindowController>(h.environment(), h.dependencies());
        controller->setupOverlayPanel();
        overlay = controller->overlayPanel();
        // Records the index of each move in order, so a test can check both where the preview went
        // and that a press at either end announced nothing.
        QObject::connect(controller.get(), &OverlayWindowPort::previewDidMove, &context, [this](int index) {
            announced.push_back(index);
        });
    }
    PreviewController& preview() { return controller->preview(); }
    PreviewPanel* window() { return preview().panel(); }
    // Sends the key to the native window rather than to a chosen widget, so it takes the route of
    // a real key press. The window must have been shown before, as windowHandle() is null until
    // the native window exists.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(window()->windowHandle(), key, modifiers);
    }
    // Opens the preview and lets its presentation run.
    void open(int index, const QList<ItemPtr>& items)
    {
        preview().showPreview(index, items);
        h.queue.runDue();
        ASSERT_TRUE(window()->isVisible());
    }
    // Returns at once when the page is already the wanted one. After a step from one text to
    // another it therefore proves nothing about the new item, and the test has to wait for the
    // text itself as well.
    void waitForPage(Page page)
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return window()->page() == page; }, testsupport::kPatienceMs)) << int(window()->page());
    }

    // Declared before the controller so that it is destroyed after it: the controller is built
    // from the harness's environment and dependencies.
    Harness h;
    std::unique_ptr<OverlayWindowController> controller;
    OverlayPanel* overlay = nullptr;
    // Receiver of the connection made in SetUp. It is destroyed before the controller, which cuts
    // the connection, so a signal sent during teardown cannot reach the lambda and its captured
    // fixture.
    QObject context;
    std::vector<int> announced;
};

} // namespace

// With three items the valid indexes are 0 to 2, so 3 and -1 lie just outside on either side, and
// 0 is out of range for an empty list. The cases share one open overlay, which has to survive them
// all.
TEST_F(Preview, AnEmptyOrOutOfRangeRequestChangesNothing)
{
    h.frontmost = app(42, QStringLiteral("Editor"));
    controller->toggleOverlay();
    const QList<ItemPtr> three{textItem("a"), textItem("b"), textItem("c")};
    const struct {
        int index;
        QList<ItemPtr> items;
    } cases[] = {{3, three}, {-1, three}, {0, {}}};
    for (const auto& c : cases) {
        preview().showPreview(c.index, c.items);
        // A valid request would show its window only on this turn; without running the queue, the
        // check for a hidden window would pass for any request.
        h.queue.runDue();
        EXPECT_TRUE(overlay->isVisible()) << c.index;
        EXPECT_EQ(overlay->level(), FloatingPanel::kFloatingLevel);
        EXPECT_TRUE(preview().previewSnapshot().isEmpty());
        EXPECT_FALSE(window()->isVisible());
    }
}

TEST_F(Preview, HidesTheOverlayStepsWithTheArrowsAndBringsTheOverlayBackFloatingAndKey)
{
    h.frontmost = app(42, QStringLiteral("Editor"));
    controller->toggleOverlay();
    // Activation arrives through the event loop, so it is waited for. The overlay has to hold the
    // keyboard here for its return at the end of the test to mean something.
    ASSERT_TRUE(QTest::qWaitFor([&] { return overlay->isActiveWindow(); }, testsupport::kPatienceMs));
    QList<ItemPtr> five;
    for (const char* text : {"zero", "one", "two", "three", "four"})
        five.append(textItem(QString::fromLatin1(text)));

    // Opens on the last of five items, so the first presses to the right and down meet the end of
    // the list.
    preview().showPreview(4, five);
    EXPECT_FALSE(overlay->isVisible()) << "hidden at once";
    EXPECT_EQ(overlay->level(), FloatingPanel::kNormalLevel);
    EXPECT_EQ(controller->pasteTargetApp()->pid, 42) << "the paste session stays";
    EXPECT_FALSE(window()->isVisible()) << "presented on the next turn";
    h.queue.runDue();
    ASSERT_TRUE(window()->isVisible());
    EXPECT_TRUE(preview().hasKeyMonitor());
    waitForPage(Page::text);
    EXPECT_EQ(window()->textView()->toPlainText(), "four");
    // Sized to what it shows and centred on the main screen's visible frame (1440 × 875): a word
    // gets the smallest window, not most of the screen.
    const QRectF frame = h.screens.frame(*window());
    EXPECT_EQ(frame.size(), QSizeF(PreviewPanel::kMinimumSize));
    // The centre of 1440 × 875 is (720, 437.5); the tolerance of 1 leaves room for a window placed
    // on whole pixels.
    EXPECT_NEAR(frame.center().x(), 720, 1);
    EXPECT_NEAR(frame.center().y(), 437.5, 1);

    // The last item is a hard stop, the key swallowed; then back, with and without Ctrl.
    press(Qt::Key_Right);
    press(Qt::Key_Down);
    EXPECT_EQ(preview().currentPreviewIndex(), 4);
    EXPECT_TRUE(announced.empty());
    press(Qt::Key_Left);
    press(Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(preview().currentPreviewIndex(), 2);
    // Left goes from 4 to 3 and Ctrl+Up from 3 to 2. The two presses against the end before that
    // left no entry.
    EXPECT_EQ(announced, (std::vector<int>{3, 2}));
    waitForPage(Page::text);
    // The page was text before the steps too, so waitForPage() may return while "four" is still
    // shown; this waits for the content of the item stepped to.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window()->textView()->toPlainText() == "two"; }, testsupport::kPatienceMs));

    // A second preview while open replaces the snapshot and keeps one monitor: one press, one step.
    open(0, five.mid(0, 2));
    // Drops the 3 and 2 of the earlier steps, so that what follows is counted from the second
    // preview alone.
    announced.clear();
    press(Qt::Key_Left);
    EXPECT_EQ(preview().currentPreviewIndex(), 0) << "the first item is a hard stop";
    press(Qt::Key_Right);
    EXPECT_EQ(announced, std::vector<int>{1});

    // Space reaches the window and closes it: the overlay is back, floating and key.
    press(Qt::Key_Space);
    EXPECT_FALSE(window()->isVisible());
    EXPECT_FALSE(preview().hasKeyMonitor());
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_EQ(overlay->level(), FloatingPanel::kFloatingLevel);
    ASSERT_TRUE(QTest::qWaitFor([&] { return overlay->isActiveWindow(); }, testsupport::kPatienceMs));
    // Process 42 was in front when the overlay first opened, and it is still the paste target
    // after opening the preview twice and closing it.
    EXPECT_EQ(controller->pasteTargetApp()->pid, 42);
    // Escape closes it the same way.
    open(1, five);
    press(Qt::Key_Escape);
    EXPECT_FALSE(window()->isVisible());
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_EQ(overlay->level(), FloatingPanel::kFloatingLevel);
}

// Walks one list with the Right key, so the order of the items is the order of the checks below.
// An item inserted in the middle shifts each check after it.
TEST_F(Preview, ShowsImagesTextsCodeAndFilesAsTheyAre)
{
    QTemporaryDir dir;
    const QString document = dir.filePath(QStringLiteral("report.pdf"));
    // The bytes are plain letters, yet the .pdf name is expected to get the file page, not the
    // text page; 2048 is the size the detail label is checked for.
    writeFile(document, QByteArray(2048, 'x'));
    const QString picture = dir.filePath(QStringLiteral("picture.png"));
    ASSERT_TRUE(samplePicture(QSize(300, 200)).save(picture));
    // Only the path is made, never the file, which gives the case of a copied file that has since
    // disappeared.
    const QString gone = dir.filePath(QStringLiteral("gone.txt"));
    const QList<ItemPtr> items{imageItem(),
                               textItem(QStringLiteral("<b>not bold</b> [*]")),
                               textItem(QStringLiteral("int main() {}"), ContentType::code),
                               fileItem(document),
                               fileItem(picture),
                               fileItem(gone, QStringLiteral("Notes")),
                               textItem(QStringLiteral("First line\n\tsecond line\n") +
                                        QStringLiteral("A long line of the preview's text. ").repeated(20).append(u'\n').repeated(60))};
    open(0, items);
    waitForPage(Page::image);
    EXPECT_EQ(window()->image().size(), QSize(640, 400));
    // Only the beginning is compared, because the item's date follows the dash.
    EXPECT_TRUE(window()->windowTitle().startsWith(QStringLiteral("Image \u2014 ")));

    press(Qt::Key_Right);
    waitForPage(Page::text);
    EXPECT_EQ(window()->textView()->toPlainText(), "<b>not bold</b> [*]") << "shown as plain text";
    // Qt treats "[*]" in a window title as the placeholder for its modified mark and removes it
    // from the native title unless it is escaped. Reading the title from the native window shows
    // that the user's own "[*]" survives.
    EXPECT_EQ(window()->windowHandle()->title(), "<b>not bold</b> [*] — Tovan");

    press(Qt::Key_Right);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window()->textView()->toPlainText() == "int main() {}"; }, testsupport::kPatienceMs));
    // QFontInfo describes the font Qt really uses, where QFont would only repeat what was asked
    // for.
    EXPECT_TRUE(QFontInfo(window()->textView()->font()).fixedPitch()) << "code in a fixed-width font";

    press(Qt::Key_Right);
    waitForPage(Page::file);
    EXPECT_EQ(window()->windowTitle(), "report.pdf — Tovan");
    EXPECT_EQ(window()->fileNameLabel()->text(), "report.pdf");
    EXPECT_TRUE(window()->fileDetailLabel()->text().contains(document));
    EXPECT_TRUE(window()->fileDetailLabel()->text().contains(QLocale().formattedDataSize(2048)));
    // With automatic detection, a label would render a file name containing tags as rich text.
    EXPECT_EQ(window()->fileNameLabel()->textFormat(), Qt::PlainText);

    press(Qt::Key_Right);
    waitForPage(Page::image);
    EXPECT_EQ(window()->image().size(), QSize(300, 200)) << "an image file shows its picture";

    press(Qt::Key_Right);
    waitForPage(Page::file);
    EXPECT_EQ(window()->windowTitle(), "Notes — Tovan") << "the display name, though the file is gone";
    EXPECT_TRUE(window()->fileDetailLabel()->text().contains(QStringLiteral("not available")));

    // A title bar shows one line; a long text gets at most 70 % of the screen (1440 × 875).
    press(Qt::Key_Right);
    waitForPage(Page::text);
    // The item starts with "First line", a newline, a tab and "second line"; each run of white
    // space becomes a single space in the title.
    EXPECT_TRUE(window()->windowTitle().startsWith(QStringLiteral("First line second line A long line")))
        << window()->windowTitle().toStdString();
    const QRectF frame = h.screens.frame(*window());
    // 70 % of 1440 is 1008, and 70 % of 875 is 612.5. The 60 lines of 700 characters are there to
    // push the window to both limits.
    EXPECT_NEAR(frame.width(), 1008, 1);
    EXPECT_NEAR(frame.height(), 612.5, 1);
}

TEST_F(Preview, AOneLineTextOfAMebibyteIsLaidOutInPieces)
{
    // One-line JSON as a minifier writes it: Qt laid its one paragraph out for tens of seconds.
    QString json = QStringLiteral("[");
    // An element adds at most 54 characters here and the closing 3 more, so the text ends at
    // 1048532 or below, under the 1048576 of a mebibyte. The running length serves as the id,
    // which makes the elements differ, so a lost or swapped piece shows up in the final
    // comparison.
    while (json.size() < (1 << 20) - 100) // within what the preview reads of a file
        json += QStringLiteral("{\"id\":%1,\"name\":\"item-%1\",\"tags\":[\"a\",\"b\"]},").arg(json.size());
    json += QStringLiteral("{}]");
    open(0, {textItem(json, ContentType::code)});
    // Line breaks count as characters of the document, so the complete text with its added breaks
    // counts more than json.size().
    ASSERT_TRUE(QTest::qWaitFor([&] { return window()->textView()->document()->characterCount() > json.size(); }, 20000));

    const QTextDocument& document = *window()->textView()->document();
    // Lines of at most maxLineLength characters cannot hold the text in fewer blocks than this; a
    // smaller count would mean text is missing or a line is too long.
    EXPECT_GT(document.blockCount(), int(json.size() / PreviewText::maxLineLength));
    // A block's length includes its separator, hence the 1 taken off. The assertion stops at the
    // first long block instead of reporting thousands.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        ASSERT_LE(block.length() - 1, PreviewText::maxLineLength) << "block " << block.blockNumber();
    // The JSON has no newline of its own, so removing them all takes out exactly the breaks that
    // were added.
    EXPECT_EQ(document.toPlainText().remove(u'\n'), json) << "every character is there, in order";
    // Painting the window makes the view lay out what it shows, which is the costly step for one
    // huge paragraph.
    EXPECT_FALSE(window()->grab().isNull());
}

TEST_F(Preview, ALongTextShowsItsBeginningAtOnceAndIsNeverReadWhole)
{
    // A text that stays in the store once saved, as a long copy does: its row keeps the head.
    QTemporaryDir dir;
    // Declared after the temporary directory, so the store is closed before its folder is deleted.
    platform::ModelContainer container(ModelContainerProvider::schema(), dir.filePath(QStringLiteral("history.store")));
    QString text = QStringLiteral("Quarterly ledger, first line\n");
    // Three times the limit leaves plenty that must not be shown, and the numbered rows would
    // reveal a piece out of order.
    for (int row = 0; text.size() < 3 * PreviewFileReader::kTextByteLimit; ++row)
        text += QStringLiteral("row %1: carried forward, balance checked and signed\n").arg(row);
    const ItemPtr stored = textItem(text);
    container.mainContext().insert(stored);
    container.mainContext().save();
    // The precondition of the test: after saving, the item no longer holds its text in memory, so
    // showing more than the head needs a read.
    ASSERT_FALSE(stored->isContentResident());
    // Taken after the save, so that only reads made by the preview can change the count.
    const quint64 reads = container.externalReadCount();

    // At once: the head under the text's title.
    open(0, {stored});
    EXPECT_EQ(window()->page(), Page::text);
    EXPECT_TRUE(window()->windowTitle().startsWith(QStringLiteral("Quarterly ledger, first line")))
        << window()->windowTitle().toStdString();
    EXPECT_EQ(window()->textView()->toPlainText(), stored->contentHead() + QStringLiteral("\n…"));

    // Then its first mebibyte, read off the main thread, in order; the rest never.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window()->textView()->document()->characterCount() > (1 << 20); },
                                testsupport::kPatienceMs));
    const QString shown = window()->textView()->toPlainText();
    // The text is plain ASCII, so a limit in bytes cuts at the same place as left() does in
    // characters. The last line is the mark that the text goes on.
    EXPECT_EQ(shown, text.left(PreviewFileReader::kTextByteLimit) + QStringLiteral("\n…"));
    EXPECT_EQ(container.externalReadCount(), reads) << "the whole text was read on the main thread";
    press(Qt::Key_Escape);
    EXPECT_FALSE(window()->isVisible());
    // Expected although this test never toggled the overlay open: closing the preview shows it.
    EXPECT_TRUE(overlay->isVisible());
}

// With a limit of 8, "aaaaaaa " just fits with its space. "0123456789abc" offers no place to break
// and is cut after 8 characters. In the JSON the eighth character is a quote, so the break goes
// back to the comma before it.
TEST(PreviewText, BreaksOnlyLongLinesAfterASpaceOrPunctuationNearTheirEnd)
{
    // Two UTF-16 units. After "abcdefg" a cut at 8 would fall between them and leave two broken
    // halves, so the line has to end at 7.
    const QString emoji = QStringLiteral("\U0001F600");
    // The expected lines are joined with newlines before comparing; a trailing empty string stands
    // for a newline at the end of the text.
    struct Case {
        QString text;
        QStringList shown;
    } cases[] = {
        {QStringLiteral("short\nlines\n"), {QStringLiteral("short"), QStringLiteral("lines"), QString()}},
        {QStringLiteral("aaaaaaa bbbbbbb cc"), {QStringLiteral("aaaaaaa "), QStringLiteral("bbbbbbb "), QStringLiteral("cc")}},
        {QStringLiteral("x\n0123456789abc\ny"), {QStringLiteral("x"), QStringLiteral("01234567"), QStringLiteral("89abc"), QStringLiteral("y")}},
        {QStringLiteral("abcdefg") + emoji + QStringLiteral("z"), {QStringLiteral("abcdefg"), emoji + QStringLiteral("z")}},
        {QStringLiteral("{\"a\":1,\"b\":2}"), {QStringLiteral("{\"a\":1,"), QStringLiteral("\"b\":2}")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PreviewText::withShortLines(c.text, 8), c.shown.join(u'\n')) << c.text.toStdString();
}

TEST_F(Preview, LeavesNoCopyOfAnItemBehindWhenItMovesOnOrCloses)
{
    TempFileWriter::cleanup(); // earlier cases' files
    h.frontmost = app(42, QStringLiteral("Editor"));
    controller->toggleOverlay();
    const QList<ItemPtr> items{textItem(QStringLiteral("first secret")), imageItem()};
    // Lists the folder anew at each call, so one lambda serves before a step, after it and after
    // closing.
    const auto previewCopies = [] {
        return QDir(*TempFileWriter::directory(TempFileWriter::Use::preview)).entryList(QDir::Files);
    };
    // The file name is the item's id in upper case without braces, with .png when the item has
    // image data and .txt otherwise.
    const auto copyOf = [](const ItemPtr& item) {
        return QStringList{item->id().toString(QUuid::WithoutBraces).toUpper() + (item->imageData() ? ".png" : ".txt")};
    };
    // The image was also handed to another application as a file: that copy is not the preview's.
    const std::optional<QUrl> handedOut = TempFileWriter::url(*items[1]);
    ASSERT_TRUE(handedOut);

    open(0, items);
    waitForPage(Page::text);
    EXPECT_EQ(previewCopies(), copyOf(items[0]));
    press(Qt::Key_Right);
    waitForPage(Page::image);
    EXPECT_EQ(previewCopies(), copyOf(items[1])) << "moving on removes the copy of the item left";
    press(Qt::Key_Escape);
    EXPECT_TRUE(previewCopies().isEmpty()) << "closing removes the last one";
    // The same item's preview copy has just been removed, so this shows that the two uses keep
    // separate files for one id.
    EXPECT_TRUE(QFile::exists(handedOut->toLocalFile()));
    TempFileWriter::cleanup();
}

// Holds the file workers back to show that opening does not wait for them, then lets them go and
// checks the result. The second half gives a rich text longer than the limit to the same window.
TEST_F(Preview, LargePicturesAndLongRichTextsNeverStallTheMainThread)
{
    QByteArray png;
    {
        QImage large(1920, 1080, QImage::Format_RGB32);
        large.fill(QColor(0x6f, 0xb1, 0xe8));
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(large.save(&buffer, "PNG"));
    }
    const ItemPtr picture = imageItem();
    // Replaces the sample picture but keeps the item's id, from which the file name below is
    // built.
    picture->setImageData(png);
    // Put together by hand, because asking TempFileWriter::url() for the path would write the file
    // whose absence is checked next.
    const QString previewFile = *TempFileWriter::directory(TempFileWriter::Use::preview) + QLatin1Char('/') +
                                picture->id().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".png");
    {
        // The file workers held: the preview opens, loading, and its file is neither written nor read yet.
        FileWorkersGate gate;
        // The gate lasts to the end of this block, so the workers can take up the picture only
        // after the checks inside it.
        open(0, {picture});
        // The timer fires only if the main event loop turns while the workers are held, which a
        // main thread waiting for them could not do.
        bool ticked = false;
        QTimer::singleShot(0, [&] { ticked = true; });
        ASSERT_TRUE(testsupport::waitUntil([&] { return ticked; }));
        EXPECT_EQ(window()->page(), Page::loading);
        EXPECT_FALSE(QFile::exists(previewFile)) << "written on the main thread";
    }
    ASSERT_TRUE(testsupport::waitUntil([&] { return window()->page() == Page::image; })) << "the picture never showed";
    // Its preview file holds the stored bytes as they are: no decoding and encoding them again.
    QFile file(previewFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Compared inside EXPECT_TRUE, so that a mismatch does not print a whole PNG.
    EXPECT_TRUE(file.readAll() == png);
    window()->close();

    // A rich text is cut like any other text.
    const QString line = QStringLiteral("a long rich text, line after line\n");
    // The line has 34 characters and the division rounds down, so the text ends just short of
    // twice the limit, still far beyond the cut.
    const ItemPtr rich = textItem(line.repeated(2 * PreviewFileReader::kTextByteLimit / line.size()));
    // The RTF says only "www", so a long text in the view must come from the item's plain content.
    rich->setRtfData(QByteArray("{\\rtf1 www}"));
    open(0, {rich});
    waitForPage(Page::text);
    // Given to the view a piece at a time, up to the mark that it goes on.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window()->textView()->toPlainText().endsWith(QStringLiteral("\n…")); },
                                testsupport::kPatienceMs));
    // The 2 is for the mark at the end, a newline and an ellipsis.
    EXPECT_LE(window()->textView()->toPlainText().size(), PreviewFileReader::kTextByteLimit + 2);
}

TEST(PreviewItem, TitlesByContentType)
{
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("Budget.xlsx"));
    writeFile(existing, "x");
    // Kept in a variable because the expected title is built from this same item's date.
    const ItemPtr image = imageItem();
    // A blank text falls back to its type label, and a plain text is trimmed while a URL keeps its
    // spaces. A flag takes four UTF-16 units, so 80 of them are 320 units, where a cut at 80 units
    // would leave 20 flags. A file that exists is titled by its name, a missing one by its whole
    // path.
    const struct {
        ItemPtr item;
        QString title;
    } cases[] = {
        {textItem(QStringLiteral("   \n ")), textItem(QString())->typeLabel()},
        {textItem(QStringLiteral("  padded\n")), QStringLiteral("padded")},
        {textItem(QString(200, u'a')), QString(80, u'a')},
        // Grapheme clusters, not code units: 80 flags.
        {textItem(QString::fromUtf8("\U0001F1EB\U0001F1F7").repeated(90)),
         QString::fromUtf8("\U0001F1EB\U0001F1F7").repeated(80)},
        {textItem(QStringLiteral("  https://example.org/a  "), ContentType::url), QStringLiteral("  https://example.org/a  ")},
        {image, QStringLiteral("Image \u2014 ") + image->formattedDate()},
        {fileItem(existing), QStringLiteral("Budget.xlsx")},
        {fileItem(existing, QStringLiteral("Q3 budget")), QStringLiteral("Q3 budget")},
        {fileItem(QStringLiteral("/media/tovan/Backup/notes.txt")), QStringLiteral("/media/tovan/Backup/notes.txt")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PreviewItem(c.item).previewItemTitle(), c.title) << c.item->content().toStdString();
}

TEST(PreviewItem, WritesItsPreviewFileOnce)
{
    PreviewItem item(textItem(QStringLiteral("remember me")));
    // Taken before the content changes, while the second call below builds a new source from the
    // changed item. Both lead to the same file, because the id stays the same.
    const TempFileWriter::Source source = item.previewSource();
    const std::optional<QUrl> first = TempFileWriter::url(source, TempFileWriter::Use::preview);
    ASSERT_TRUE(first);
    item.item()->setContent(QStringLiteral("changed since"));
    EXPECT_EQ(TempFileWriter::url(item.previewSource(), TempFileWriter::Use::preview), first);
    QFile file(first->toLocalFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("remember me")) << "not written again";
}

TEST(PreviewFileReader, ReadsOnlyRegularFilesWithinItsLimits)
{
    QTemporaryDir dir;
    const QString text = dir.filePath(QStringLiteral("long.txt"));
    writeFile(text, QByteArray(PreviewFileReader::kTextByteLimit + 10, 'a'));
    const QString shortText = dir.filePath(QStringLiteral("short.txt"));
    writeFile(shortText, "caf\xc3\xa9");
    const QString big = dir.filePath(QStringLiteral("big.png"));
    ASSERT_TRUE(samplePicture(QSize(2000, 1000)).save(big));
    const QString broken = dir.filePath(QStringLiteral("broken.png"));
    // The name and the first eight bytes say PNG but nothing after them can be decoded, so the
    // reader has to fall back to the plain file page.
    writeFile(broken, "\x89PNG\r\n\x1a\nnot really");
    const QString fifo = dir.filePath(QStringLiteral("pipe"));
    // Opening a pipe for reading normally blocks until someone opens it for writing, and nobody
    // does here. A reader that opened it like a regular file would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString link = dir.filePath(QStringLiteral("link.txt"));
    ASSERT_TRUE(QFile::link(shortText, link));
    const QString note = dir.filePath(QStringLiteral("NOTES"));
    // No suffix to go by, so it is the bytes that have to show this is text.
    writeFile(note, "hello world\n");
    const QString binary = dir.filePath(QStringLiteral("data.bin"));
    // The length is given because the data begins with a NUL, where a C string would end.
    writeFile(binary, QByteArray("\x00\x01\x02\xff\xfe\x00binary", 12));

    using Mode = PreviewFileReader::Mode;
    const QSize bound(400, 400);
    const struct {
        QString path;
        Mode mode;
        Kind kind;
    } cases[] = {
        {shortText, Mode::text, Kind::text}, {link, Mode::text, Kind::text},   {big, Mode::file, Kind::image},
        {broken, Mode::file, Kind::file},    {fifo, Mode::text, Kind::file},
        {dir.path(), Mode::text, Kind::file}, {dir.filePath(QStringLiteral("missing")), Mode::text, Kind::file},
        // A copied file shows its text when it is a text file, by name or by its bytes.
        {shortText, Mode::file, Kind::text}, {note, Mode::file, Kind::text}, {binary, Mode::file, Kind::file},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PreviewFileReader::read(c.path, c.mode, bound).kind, c.kind) << c.path.toStdString();

    const PreviewFileReader::Content small = PreviewFileReader::read(shortText, Mode::text, bound);
    EXPECT_EQ(small.text, QString::fromUtf8("caf\xc3\xa9"));
    EXPECT_FALSE(small.truncated);
    const PreviewFileReader::Content cut = PreviewFileReader::read(text, Mode::text, bound);
    // One byte per character in this file, so the byte limit can be compared with the text's
    // length.
    EXPECT_EQ(cut.text.size(), PreviewFileReader::kTextByteLimit);
    EXPECT_TRUE(cut.truncated);
    // The size is that of the whole file, not of the part that was read.
    EXPECT_EQ(cut.size, PreviewFileReader::kTextByteLimit + 10);
    // The bound is 400 × 400 and the picture 2000 × 1000: the width decides, the scale is 0.2, and
    // the proportions are kept.
    EXPECT_EQ(PreviewFileReader::read(big, Mode::file, bound).image.size(), QSize(400, 200)) << "decoded to the bound";
    EXPECT_EQ(PreviewFileReader::read(note, Mode::file, bound).text, "hello world\n");

    const PreviewFileReader::Content pipe = PreviewFileReader::read(fifo, Mode::text, bound);
    EXPECT_TRUE(pipe.exists);
    EXPECT_FALSE(pipe.size) << "no size for what is not a regular file";
    const PreviewFileReader::Content folder = PreviewFileReader::read(dir.path(), Mode::text, bound);
    EXPECT_TRUE(folder.isFolder);
    EXPECT_FALSE(PreviewFileReader::read(dir.filePath(QStringLiteral("missing")), Mode::text, bound).exists);
}

// The preview window for an image, a text, code, a document, a small text file and one long line,
// in every theme light and dark, and on small screens.
TEST_F(Preview, Screenshots)
{
    QTemporaryDir dir;
    const QString document = dir.filePath(QStringLiteral("Quarterly report.pdf"));
    writeFile(document, QByteArray(184320, 'x'));
    const QString note = dir.filePath(QStringLiteral("shopping.txt"));
    writeFile(note, "milk, bread\n");
    // A single line of about 20000 characters with no newline, to show in the pictures how a long
    // line is broken up.
    QString oneLineJson = QStringLiteral("[");
    for (int i = 0; oneLineJson.size() < 20000; ++i)
        oneLineJson += QStringLiteral("{\"id\":%1,\"name\":\"Quarterly report %1\",\"tags\":[\"finance\",\"q%2\"]},").arg(i).arg(i % 4 + 1);
    oneLineJson += QStringLiteral("{}]");
    const QList<ItemPtr> items{
        imageItem(),
        textItem(QStringLiteral("Dear team,\n\nthe quarterly figures are in. Revenue grew by 12 % over the last "
                                "quarter, and the new region is ahead of plan.\n\nBest,\nAnna")),
        textItem(QStringLiteral("int main(int argc, char** argv)\n{\n    return run(argc, argv);\n}\n"), ContentType::code),
        fileItem(document),
        fileItem(note),
        textItem(oneLineJson, ContentType::code)};
    // Runs parallel to items and names: a new item needs its entry at the same place in all three.
    // The fifth is a file item but gets the text page, as a copied text file shows its text.
    const Page pages[] = {Page::image, Page::text, Page::text, Page::file, Page::text, Page::text};
    const char* names[] = {"image", "text", "code", "file", "text-file", "one-line"};
    const QString shots = QStringLiteral(TOVAN_SCREENSHOT_DIR);
    QDir().mkpath(shots);
    forEachAppearance([&](const Theme& theme, bool dark) {
        for (int i = 0; i < items.size(); ++i) {
            open(i, items);
            waitForPage(pages[i]);
            // One size for all pictures, whatever window the content would get. The events are
            // processed before the grab so that the new size is laid out first.
            window()->resize(720, 460);
            QCoreApplication::processEvents();
            const QString name = QStringLiteral("preview-%1-%2").arg(QLatin1String(names[i]), appearanceFileName(theme, dark));
            EXPECT_TRUE(window()->grab().save(shots + u'/' + name + QStringLiteral(".png"))) << name.toStdString();
            screenshotchecks::expectShowsWell(*window(), name);
            window()->close();
        }
    });
    forEachSmallScreen([&](const SmallScreen& screen) {
        const QRect whole(QPoint(0, 0), screen.size);
        // Takes 27 points off the top of the visible frame, as a bar would: a screen 768 high
        // leaves 741. It is set before the preview opens, because the window is sized and placed
        // from it.
        h.screens = ScreenSpace({{whole, whole.adjusted(0, 27, 0, 0)}}, 0, 0);
        // The indexes of the plain text, the document and the one-line JSON in items.
        for (int i : {1, 3, 5}) {
            open(i, items);
            waitForPage(pages[i]);
            shootOnSmallScreen(*window(), screen, shots, QStringLiteral("preview-") + QLatin1String(names[i]));
            window()->close();
        }
    });
}
