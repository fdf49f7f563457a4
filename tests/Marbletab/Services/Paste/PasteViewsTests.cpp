/*
 * Shows the paste toast and the queue panel as real widgets and checks their geometry, texts,
 * colours and pixels, saving screenshots on the way. Screens, mouse position and time come from
 * the tests, so placement and dismissal do not depend on the desktop. The panel tests change a
 * real PasteQueueManager, or click the panel's buttons and rows, and then compare the two sides.
 * Events usually have to be processed between a change and a look at the widgets, since rows,
 * layouts and the meta lines of images arrive later than the call that caused them.
 */
#include "Marbletab/Models/ClipboardItem.h"
#include "Marbletab/Services/PasteFeedbackPresenter.h"
#include "Marbletab/Services/PasteQueueManager.h"
#include "Marbletab/Themes/AppearanceManager.h"
#include "Marbletab/Themes/ThemeManager.h"
#include "Marbletab/Views/Common/ElidedLabel.h"
#include "Marbletab/Views/Common/ThemedContainer.h"
#include "Marbletab/Views/PasteQueue/PasteQueueHUD.h"
#include "Marbletab/Views/PasteQueue/PasteQueueRowView.h"
#include "PasteTestSupport.h"
#include "Platform/UserDefaults.h"
#include "support/ScopedAppearance.h"
#include "support/ScreenshotChecks.h"
#include "support/SmallScreens.h"
#include "support/WaitUntil.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <map>

using Refusal = AutoPasteService::Refusal;
using pastetest::ManualScheduler;

namespace {

// The size is adjusted only after the layouts have settled, because the size hint depends on them.
// A fatal failure in here leaves only this function, so the calling test carries on without the
// check of how the picture looks.
void saveScreenshot(QWidget* widget, const QString& name)
{
    QDir().mkpath(QStringLiteral(TOVAN_SCREENSHOT_DIR));
    // A row's meta line can have arrived just now: settle the nested layouts as the event loop
    // would before a repaint. A layout that grows asks the one above it with a request of its
    // own, which the pass that delivered the first does not reach.
    for (int level = 0; level < 4; ++level)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    widget->adjustSize();
    const QString path = QStringLiteral(TOVAN_SCREENSHOT_DIR "/") + name + QStringLiteral(".png");
    ASSERT_TRUE(widget->grab().save(path)) << path.toStdString();
    screenshotchecks::expectShowsWell(*widget, name);
}

// Several rounds, because handling one event can post another that a single round may not reach.
void processEvents()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// The app applies its appearance as it launches: the toast and the queue panel show outside the
// theme tests in the desktop's appearance as the app sets it.
class LaunchAppearance : public ::testing::Environment {
public:
    // Runs once, before the first test of the program, so it also holds for tests that never touch
    // the theme.
    void SetUp() override { AppearanceManager::shared().applyMode(AppearanceMode::system); }
};
// GoogleTest takes ownership of the environment, so nothing here may delete it. The variable
// exists to make the registration happen during static initialisation, before the tests are run.
[[maybe_unused]] ::testing::Environment* const launchAppearance =
    ::testing::AddGlobalTestEnvironment(new LaunchAppearance);

} // namespace

// The function passed in stands for measuring the text: it gets the label's width and answers with
// the height needed, so no font is involved.
TEST(PasteFeedbackToast, LayoutNumbers)
{
    const auto oneLine = [](qreal) { return qreal(16); };
    auto wide = PasteFeedbackPresenter::layout(QRectF(0, 0, 1440, 875), oneLine);
    // The 420 wide panel is centred: (1440 - 420) / 2 = 510, and y is the frame's own y plus 40.
    // The 16 high line gets a 20 high label, and 16 above and below it make 52. The 18 high icon
    // is centred at (52 - 18) / 2 = 17.
    EXPECT_EQ(wide.panel, QRectF(510, 40, 420, 52));
    EXPECT_EQ(wide.label, QRectF(46, 16, 356, 20));
    EXPECT_EQ(wide.icon, QRectF(16, 17, 18, 18));
    // Too narrow for 420, so the panel takes the width less 16 on each side: 400 - 32 = 368. The
    // label loses 64 of that to icon and margins, which gives the 304 checked here.
    auto narrow = PasteFeedbackPresenter::layout(QRectF(100, 25, 400, 600), [](qreal w) {
        EXPECT_EQ(w, 304);
        return qreal(50.2);
    });
    // The origin of the frame counts: x is 100 + 16 and y is 25 + 40. The text height of 50.2 is
    // rounded up to 51, and 32 of margins make 83.
    EXPECT_EQ(narrow.panel, QRectF(116, 65, 368, 83));
}

TEST(PasteFeedbackToast, ReplacesMessagesAndDismissesOnlyItsOwn)
{
    ManualScheduler scheduler;
    QPointF mouse(1500, 300); // on the second screen
    PasteFeedbackPresenter::Environment environment;
    // Each screen is given as its full frame and its visible frame. The two differ on the first
    // screen only.
    environment.screens = [] {
        return QList<PasteFeedbackPresenter::Screen>{{QRectF(0, 0, 1280, 800), QRectF(0, 0, 1280, 770)},
                                                     {QRectF(1280, 0, 1024, 768), QRectF(1280, 0, 1024, 768)}};
    };
    environment.mouseLocation = [&] { return mouse; };
    PasteFeedbackPresenter presenter(scheduler.hook(), environment);
    QWidget* panel = presenter.panel();
    // The toast appears over the app being pasted into, so it must let clicks through and take
    // neither focus nor activation.
    EXPECT_TRUE(panel->windowFlags() & Qt::WindowTransparentForInput);
    EXPECT_TRUE(panel->windowFlags() & Qt::WindowDoesNotAcceptFocus);
    EXPECT_TRUE(panel->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(panel->objectName(), "com.marbletab.paste-feedback");

    presenter.show(QStringLiteral("Pasted “quarterly report”"), false);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_DOUBLE_EQ(scheduler.nextDelay(), 2.0);
    // 40 points above the bottom of the second screen's visible frame, centred on it.
    EXPECT_EQ(panel->geometry().bottom() + 1, 768 - 40);
    // The left edge is 1280 + (1024 - 420) / 2 = 1582 and the right one 2001. The centre of a
    // QRect rounds down to 1791, hence the 1 taken off here.
    EXPECT_EQ(panel->geometry().center().x(), 1280 + 512 - 1);
    EXPECT_EQ(panel->width(), 420);
    EXPECT_FALSE(QApplication::activeWindow());
    saveScreenshot(panel, QStringLiteral("toast-info"));

    presenter.show(QStringLiteral("Paste blocked: Tovan isn't allowed to control your computer. Turn on "
                                  "accessibility in your desktop's settings, then try again."),
                   true);
    // Read from the back of the list, since the dismissal of the first message is still waiting in
    // front. A failure stays for 6 seconds, a plain message for 2.
    EXPECT_DOUBLE_EQ(scheduler.queued.back().first, 6.0);
    EXPECT_GT(panel->height(), 52) << "a long failure wraps onto more lines";
    saveScreenshot(panel, QStringLiteral("toast-failure"));

    scheduler.runNext(); // the first message's dismissal: not its turn any more
    EXPECT_TRUE(panel->isVisible());
    // This is the dismissal of the message on show, so the panel hides and the presentation id is
    // cleared.
    scheduler.runNext();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(presenter.presentationID());

    // No screen at all: nothing happens.
    environment.screens = [] { return QList<PasteFeedbackPresenter::Screen>{}; };
    // Without a screen there is nowhere to place the toast, so show() must leave no presentation
    // behind that would wait for a dismissal.
    PasteFeedbackPresenter headless(scheduler.hook(), environment);
    headless.show(QStringLiteral("x"), false);
    EXPECT_FALSE(headless.panel()->isVisible());
    EXPECT_FALSE(headless.presentationID());
}

namespace {

// Real encoded bytes, so that the size in a row's meta line has to be read from the image data.
QByteArray pngOfSize(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    // A new QImage has undefined pixels until it is filled.
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A live queue panel in its themed container, on top of a queue whose writes succeed unless a test
// holds them back. The panel hooks do nothing, because the fixture shows the container itself.
struct HUDFixture : ::testing::Test {
    QTemporaryDir dir;
    platform::UserDefaults defaults{dir.filePath("defaults.json")};
    std::map<QUuid, std::shared_ptr<ClipboardItem>> history;
    ManualScheduler scheduler;
    std::unique_ptr<PasteQueueManager> queue;
    // Declared after the queue and so destroyed before it. The HUD in the container was built on a
    // reference to that queue.
    std::unique_ptr<ThemedContainer> container;
    PasteQueueHUD* hud = nullptr;
    int pastes = 0;
    bool holdWrites = false;
    // The answer to the write being held. It is set once emitNext has run with holdWrites on, and
    // must not be called before.
    std::function<void(ClipboardManager::WriteResult)> heldWrite;

    void SetUp() override
    {
        PasteQueueManager::Dependencies d;
        d.item = [this](const QUuid& id) {
            auto it = history.find(id);
            return it == history.end() ? nullptr : it->second;
        };
        d.recordUse = [](const QList<std::shared_ptr<ClipboardItem>>&) {};
        d.write = [this](const std::shared_ptr<ClipboardItem>&, std::function<void(ClipboardManager::WriteResult)> done) {
            // Answers the same for every content type, so image entries can be pasted here as well
            // as text.
            if (holdWrites)
                heldWrite = std::move(done);
            else
                done(ClipboardManager::WriteResult::written);
        };
        d.writeOutgoingText = [](const QString&) {};
        d.schedule = scheduler.hook();
        d.showPanel = [] {};
        d.hidePanel = [] {};
        queue = std::make_unique<PasteQueueManager>(d, defaults);
        hud = new PasteQueueHUD(*queue);
        container = std::make_unique<ThemedContainer>(ThemeManager::shared(), hud);
        // Shown for real, because isVisible() on a child such as the banner is true only when its
        // ancestors are visible too.
        container->show();
        processEvents();
    }

    // Registers the item in the history, where the queue looks it up by id. Image data and source
    // app are set afterwards on the returned item.
    std::shared_ptr<ClipboardItem> add(const QString& content, ContentType type = ContentType::text)
    {
        auto item = std::make_shared<ClipboardItem>(QUuid::createUuid(), content, type);
        history[item->id()] = item;
        return item;
    }
    void fill(int count)
    {
        QList<std::shared_ptr<ClipboardItem>> items;
        const QStringList words{"Dear Ms. Alvarez,", "Order #48213", "alvarez@example.org",
                                "https://example.org/invoices/48213", "Thanks again!", "+1 555 0100",
                                "SELECT * FROM orders WHERE id = 48213;", "Kind regards"};
        // Beyond eight entries the words repeat, but each is a new item with its own id. The
        // header test relies on the order: after two pastes the third word is next.
        for (int i = 0; i < count; ++i)
            items.append(add(words[i % words.size()]));
        queue->enqueue(items);
        processEvents();
    }
};

} // namespace

TEST_F(HUDFixture, HeaderShowsProgressAndDimsWhenNothingCanGo)
{
    // With no queue at all the header counts 0/0 and the subtitle reads "Done".
    EXPECT_EQ(hud->titleLabel()->text(), "Paste Queue 0/0");
    EXPECT_EQ(hud->subtitleLabel()->fullText(), "Done");
    EXPECT_FALSE(hud->playButton()->isEnabled()) << "nothing to paste";
    EXPECT_FALSE(hud->skipButton()->isEnabled());

    fill(5);
    EXPECT_TRUE(hud->playButton()->isEnabled());
    holdWrites = true;
    queue->emitNext([] { return AutoPasteService::TargetedPasteOutcome::posted({1, std::nullopt, false}); },
                    [](const AutoPasteService::Target&) { return std::nullopt; });
    // No events are processed since emitNext, so the buttons have to follow the queue's state
    // directly.
    EXPECT_FALSE(hud->playButton()->isEnabled()) << "the next entry is still being written";
    EXPECT_TRUE(hud->skipButton()->isEnabled()) << "skipping drops the entry being written";
    holdWrites = false;
    heldWrite(ClipboardManager::WriteResult::written);
    processEvents();
    // The title gives the position of the next entry, not the number pasted: one of five is out,
    // so it says 2. After the second paste it says 3.
    EXPECT_EQ(hud->titleLabel()->text(), "Paste Queue 2/5");
    saveScreenshot(container.get(), QStringLiteral("hud-settling"));
    scheduler.runAll();
    // The Return function may be empty here, because send after each is off and no Return is due.
    queue->emitNext([] { return AutoPasteService::TargetedPasteOutcome::posted({1, std::nullopt, false}); }, {});
    scheduler.runAll();
    processEvents();
    EXPECT_EQ(hud->titleLabel()->text(), "Paste Queue 3/5");
    EXPECT_EQ(hud->subtitleLabel()->fullText(), "alvarez@example.org");
    EXPECT_EQ(hud->expandButton()->toolTip(), "Show queue");
    EXPECT_EQ(hud->reverseButton()->toolTip(), "Reverse order (R)");
    EXPECT_EQ(hud->width(), PasteQueueHUD::kCollapsedWidth);
    saveScreenshot(container.get(), QStringLiteral("hud-collapsed"));

    // The clicks go through the real buttons, so this checks both directions: the queue changes,
    // and the tooltips pick up the new state.
    hud->reverseButton()->click();
    hud->sendAfterEachButton()->click();
    EXPECT_TRUE(queue->isReversed());
    EXPECT_EQ(hud->reverseButton()->toolTip(), "Reverse order (R): ON");
    EXPECT_EQ(hud->sendAfterEachButton()->toolTip(), "Send after each (E): ON");
    queue->setKeyboardModeActive(true);
    processEvents();
    saveScreenshot(container.get(), QStringLiteral("hud-toggles-on-keyboard-mode"));
    hud->stopButton()->click();
    EXPECT_FALSE(queue->isActive());
}

TEST_F(HUDFixture, BannerForEveryRefusalAndOneRefitPerChange)
{
    fill(2);
    // Counts how often the HUD asks for its window to be fitted again.
    QSignalSpy refits(hud, &PasteQueueHUD::marbletabApplyPasteQueueSize);
    // Three refusals have a text of their own and the other six share one. The map sorts by enum
    // value, so the loop follows that order and not the one written here.
    const std::map<Refusal, QString> expected{
        {Refusal::wouldPasteIntoSelf, "Can’t paste into Tovan. Click your target app, then ▶."},
        {Refusal::staleSource, "Original moved or deleted — skipped"},
        {Refusal::sourceVolumeOffline, "Drive not connected — skipped"},
        {Refusal::targetChanged, "Paste blocked. Click your target app, then ▶."},
        {Refusal::axNotTrusted, "Paste blocked. Click your target app, then ▶."},
        {Refusal::secureInputEnabled, "Paste blocked. Click your target app, then ▶."},
        {Refusal::frontmostIsSensitiveSystemApp, "Paste blocked. Click your target app, then ▶."},
        {Refusal::noFrontmostApp, "Paste blocked. Click your target app, then ▶."},
        {Refusal::eventCreationFailed, "Paste blocked. Click your target app, then ▶."},
    };
    int changes = 0;
    for (const auto& [refusal, text] : expected) {
        // The refusal is copied into a new name because C++17 does not let a lambda capture a
        // structured binding directly.
        queue->emitNext([r = refusal] { return AutoPasteService::TargetedPasteOutcome::refused(r); }, {});
        ++changes;
        processEvents();
        EXPECT_TRUE(hud->bannerLabel()->isVisible());
        EXPECT_EQ(hud->bannerLabel()->text(), text);
    }
    // One request for each change of refusal, even between two that show the same text.
    EXPECT_EQ(refits.count(), changes);
    saveScreenshot(container.get(), QStringLiteral("hud-banner"));
    queue->enqueue({add("more")});
    processEvents();
    EXPECT_EQ(refits.count(), changes) << "entries coming and going need no re-fit";
    queue->setExpanded(true);
    processEvents();
    // Expanding changes the width, so it does need one more fit.
    EXPECT_EQ(refits.count(), changes + 1);
    EXPECT_EQ(hud->width(), PasteQueueHUD::kExpandedWidth);
}

TEST_F(HUDFixture, ExpandedListRowsJumpRemoveAndMeta)
{
    fill(4);
    auto image = add(QString(), ContentType::image);
    image->setImageData(pngOfSize(1920, 1080));
    image->setSourceApp(QStringLiteral("Image Viewer"));
    auto bare = add(QString(), ContentType::image);
    // Bytes that cannot be decoded, and no source app either: the meta line must then come down to
    // the bare type.
    bare->setImageData(QByteArray("not an image"));
    queue->enqueue({image, bare});
    queue->splitAndEnqueue(add("one\ntwo"), "\n", true);
    hud->expandButton()->click();
    processEvents();
    EXPECT_EQ(hud->expandButton()->toolTip(), "Hide queue");
    // Four texts, two images and two fragments make eight. The lines below index into the rows, so
    // a wrong count has to stop the test here.
    ASSERT_EQ(hud->rows().size(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(hud->rows()[i]->positionLabel()->text(), QString::number(i + 1));
    // The meta lines of images arrive some time after the rows do, so the test waits for both, up
    // to a limit.
    ASSERT_TRUE(QTest::qWaitFor([&] { return hud->rows()[4]->meta() && hud->rows()[5]->meta(); }, testsupport::kPatienceMs));
    EXPECT_EQ(*hud->rows()[4]->meta(), QString::fromUtf8("Image · 1920×1080 · Image Viewer"));
    EXPECT_EQ(*hud->rows()[5]->meta(), "Image");
    EXPECT_FALSE(hud->rows()[0]->meta());
    EXPECT_FALSE(hud->rows()[6]->meta()) << "a fragment never has a meta line";
    saveScreenshot(container.get(), QStringLiteral("hud-expanded"));

    // Kept before the click, because afterwards the row at index 3 shows another entry.
    const QUuid fourth = hud->rows()[3]->entry().id;
    // The point is in the row's own coordinates and is meant to hit the row itself, not its remove
    // button.
    QTest::mouseClick(hud->rows()[3], Qt::LeftButton, {}, QPoint(40, 5));
    processEvents();
    // A click on a row jumps to its entry, so the fourth becomes the next in the queue and the
    // first in the list.
    EXPECT_EQ(queue->pending().first().id, fourth);
    EXPECT_EQ(hud->rows()[0]->entry().id, fourth);
    hud->rows()[1]->removeButton()->click();
    processEvents();
    EXPECT_EQ(hud->rows().size(), 7);

    queue->stop();
    processEvents();
    // Stopping empties the list while the panel stays expanded, which is the state of the
    // screenshot below.
    EXPECT_TRUE(hud->rows().isEmpty());
    saveScreenshot(container.get(), QStringLiteral("hud-expanded-empty"));
}

TEST_F(HUDFixture, HeaderTapEngagesKeyboardModeOnlyWhenActiveAndVisible)
{
    int engaged = 0;
    bool visible = true;
    // The first hook tells whether the panel is visible, the second engages keyboard mode. Both
    // refer to locals of this test, while the HUD lives until the fixture is destroyed, so nothing
    // may click the header after the body ends.
    hud->setShellHooks({[&] { return visible; }, [&] { ++engaged; }});
    QTest::mouseClick(hud->header(), Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_EQ(engaged, 0) << "the queue is not active";
    // Now the queue is active but reported as not visible. Each condition is missing once before
    // both hold.
    fill(1);
    visible = false;
    QTest::mouseClick(hud->header(), Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_EQ(engaged, 0);
    visible = true;
    QTest::mouseClick(hud->header(), Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_EQ(engaged, 1);
    hud->skipButton()->click();
    EXPECT_EQ(engaged, 1) << "a button runs only its own action";
}

namespace {

// WindowText is the palette role a QLabel draws its text with, so this gives the colour in effect,
// whether inherited or set on the label.
QColor textColour(const QWidget* widget)
{
    return widget->palette().color(QPalette::WindowText);
}

// The mean lightness of an icon's visible pixels.
int iconLightness(const QIcon& icon)
{
    // A fixed device pixel ratio of 1 gives the same 16 by 16 pixels on any screen.
    const QImage image = icon.pixmap(QSize(16, 16), 1.0).toImage();
    long sum = 0;
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            // Mostly transparent pixels are the background and the soft edges. Their colour would
            // shift the mean without being seen.
            if (colour.alpha() > 128) {
                sum += colour.lightness();
                ++count;
            }
        }
    }
    // The -1 stands for an icon without a single visible pixel and keeps the division from running
    // on zero.
    return count ? int(sum / count) : -1;
}

} // namespace

// A change of theme or of light and dark reaches every colour of the card, also those its labels
// keep, and the icons come from Breeze Dark in dark; the card and the toast in every theme.
TEST_F(HUDFixture, CardAndToastFollowEveryThemeInLightAndDark)
{
    fill(2);
    // A letter of several lines: one line in its row, ending in "…".
    queue->enqueue({add(QStringLiteral("Dear Ms. Alvarez,\nthank you for your order of March 5th; the invoice "
                                       "for all twelve items is attached.\nKind regards"))});
    auto image = add(QString(), ContentType::image);
    image->setImageData(pngOfSize(64, 48));
    image->setSourceApp(QStringLiteral("Image Viewer"));
    queue->enqueue({image});
    // Refused so that the banner is on show, since its colour is checked in every theme.
    queue->emitNext([] { return AutoPasteService::TargetedPasteOutcome::refused(Refusal::targetChanged); }, {});
    hud->expandButton()->click();
    processEvents();
    // The image is the last row. Its meta line must be there before the loop, which reads the
    // colour of that label.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !hud->rows().isEmpty() && hud->rows().last()->meta(); }, testsupport::kPatienceMs));
    ASSERT_TRUE(hud->bannerLabel()->isVisible());

    // Kept apart from the queue's scheduler and never run, so the toast is not dismissed while the
    // appearances change.
    ManualScheduler dismissals;
    PasteFeedbackPresenter::Environment screen;
    screen.screens = [] {
        return QList<PasteFeedbackPresenter::Screen>{{QRectF(0, 0, 1280, 800), QRectF(0, 0, 1280, 770)}};
    };
    screen.mouseLocation = [] { return QPointF(600, 400); };
    // A desktop without a compositor, where a translucent pixel shows black.
    screen.isCompositing = [] { return false; };
    PasteFeedbackPresenter toast(dismissals.hook(), screen);

    AppearanceManager& appearance = AppearanceManager::shared();
    // The same widgets live through all appearances, so a colour set once and not renewed would
    // fail from the first change on. A fatal failure in the body ends only the current appearance.
    forEachAppearance([&](const Theme& theme, bool dark) {
        const QString name = appearanceFileName(theme, dark);
        SCOPED_TRACE(name.toStdString());
        processEvents();
        EXPECT_EQ(textColour(hud->subtitleLabel()), theme.textSecondary.resolved(dark));
        EXPECT_EQ(textColour(hud->bannerLabel()), theme.warning.resolved(dark));
        EXPECT_EQ(textColour(hud->divider()), theme.hairline.resolved(dark));
        EXPECT_EQ(textColour(hud->rows().last()->metaLabel()), theme.textSecondary.resolved(dark));
        // The letter was enqueued just before the image, so its row is the last but one.
        const QLabel* letter = hud->rows()[hud->rows().size() - 2]->findChild<ElidedLabel*>();
        ASSERT_TRUE(letter);
        // The line break after the greeting has to become a space for the text to fit on a single
        // line.
        EXPECT_TRUE(letter->text().startsWith(QStringLiteral("Dear Ms. Alvarez, thank you")));
        EXPECT_TRUE(letter->text().endsWith(QChar(0x2026))) << "cut with an ellipsis, on one line";
        // Light icons belong on a dark card and dark ones on a light card, with 128 as the middle
        // of the lightness range of 0 to 255.
        const int lightness = iconLightness(hud->expandButton()->icon());
        if (dark)
            EXPECT_GT(lightness, 128) << "a dark icon on a dark card";
        else
            EXPECT_LT(lightness, 128) << "a light icon on a light card";
        saveScreenshot(container.get(), QStringLiteral("hud-") + name);
        // The list body shows the card's fill, as the header's margin does.
        const QImage card = container->grab().toImage();
        // Both points are 4 pixels inside their widget, in the margin, and are mapped to the
        // container because the image is taken of that.
        const QPoint inHeader = hud->header()->mapTo(container.get(), QPoint(4, 4));
        const QPoint inList = hud->listBlock()->mapTo(container.get(), QPoint(4, 4));
        EXPECT_EQ(card.pixelColor(inList), card.pixelColor(inHeader));

        toast.show(QStringLiteral("Paste blocked: the window in front changed. Click your target app, then "
                                  "try again."),
                   true);
        EXPECT_EQ(toast.panel()->palette().color(QPalette::Window), appearance.palette(dark).color(QPalette::Window));
        // Its corners are cut by the mask, and everything inside is opaque.
        const QRegion outline = toast.panel()->mask();
        // An empty mask would give the loop below no pixels to look at, and its count of zero
        // would prove nothing.
        ASSERT_FALSE(outline.isEmpty());
        ASSERT_EQ(outline.boundingRect(), toast.panel()->rect()) << "the mask follows the toast's size";
        EXPECT_FALSE(outline.contains(QPoint(0, 0)));
        // Converted so that each pixel has an alpha value in a known place for qAlpha to read.
        const QImage toastImage = toast.panel()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        int translucent = 0;
        // A region is made of rectangles that do not overlap, so each pixel inside the mask is
        // looked at once. The comparison adds 1 for every pixel that is not fully opaque.
        for (const QRect& band : outline)
            for (int y = band.top(); y <= band.bottom(); ++y)
                for (int x = band.left(); x <= band.right(); ++x)
                    translucent += qAlpha(toastImage.pixel(x, y)) < 255;
        EXPECT_EQ(translucent, 0);
        saveScreenshot(toast.panel(), QStringLiteral("toast-") + name);
    });
}

// On a laptop screen the toast stays on it, its longest text whole.
TEST(PasteFeedbackToast, OnSmallScreens)
{
    forEachSmallScreen([&](const SmallScreen& screen) {
        // Its blocks are never run, so the toast is still on show when the picture is taken.
        ManualScheduler dismissals;
        PasteFeedbackPresenter::Environment environment;
        // The size is copied into the lambda, so the presenter's environment does not depend on
        // the callback's argument. The visible frame begins 27 below the top of the screen and is
        // that much shorter, which leaves the bottom edges equal.
        environment.screens = [size = screen.size] {
            return QList<PasteFeedbackPresenter::Screen>{
                {QRectF(QPointF(0, 0), QSizeF(size)), QRectF(QPointF(0, 27), QSizeF(size.width(), size.height() - 27))}};
        };
        environment.mouseLocation = [] { return QPointF(1270, 710); };
        environment.isCompositing = [] { return false; };
        PasteFeedbackPresenter toast(dismissals.hook(), environment);
        toast.show(QStringLiteral("Paste blocked: the window in front changed. Click your target app, then try again."),
                   true);
        // Uses the failure form of the toast with a long message, the case that needs the most
        // room.
        shootOnSmallScreen(*toast.panel(), screen, QStringLiteral(TOVAN_SCREENSHOT_DIR), QStringLiteral("toast"));
    });
}
