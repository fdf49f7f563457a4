// The windows reached from the overlay in the real tovan binary, on the private X server with
// openbox and another process's text field behind the overlay: each opens above the overlay with
// the keyboard, clicks on it land, and closing it gives the keyboard back to the overlay, unless
// the user switches to another program right then; queueing rows keeps the overlay up and Space
// then pastes them in turn; the help command answers Ctrl+? in every window that offers it; keys
// close windows as the desktop's do; Return and the arrows do what the sheets' buttons promise.
// Keys and clicks come from XTest; where a click needs a place on screen, the place is read from
// the accessibility tree.
#include "Marbletab/Models/ClipboardItem.h"
#include "Marbletab/Models/SmartList.h"
#include "Marbletab/Models/Snippet.h"
#include "Marbletab/Persistence/ModelContainerProvider.h"
#include "Platform/ObjectStore/ModelContext.h"
#include "Platform/Paths.h"
#include "Platform/UserDefaults.h"
#include "DesktopDriver.h"
#include "X11TestSupport.h"
#include "support/TovanProcess.h"

#include <QDBusConnection>
#include <QDateTime>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <gtest/gtest.h>

using namespace desktop;
using namespace x11test;

namespace {

// A slow, shared machine: generous limits, never fixed sleeps.
const QString kOverlayTitle = QStringLiteral("^Tovan$");

template <class Model>
std::vector<std::shared_ptr<Model>> stored()
{
    platform::ModelContainer container(ModelContainerProvider::schema(), ModelContainerProvider::storeURL());
    return container.mainContext().fetch(platform::FetchDescriptor<Model>{});
}

// The history tovan finds at its launch, oldest first: written before it starts, so no copy
// waits for the store while the test reads it.
void seedHistory(std::initializer_list<const char*> texts)
{
    platform::ModelContainer container(ModelContainerProvider::schema(), ModelContainerProvider::storeURL());
    QDateTime time = QDateTime::currentDateTimeUtc().addSecs(-600);
    for (const char* text : texts) {
        container.mainContext().insert(
            std::make_shared<ClipboardItem>(QUuid::createUuid(), QString::fromUtf8(text), ContentType::text, time));
        time = time.addSecs(1);
    }
    container.mainContext().save();
}

// One plain snippet in the store before the first launch (the built-in ones are only seeded into
// an empty library).
void seedSnippet(const QString& name, const QString& content)
{
    platform::ModelContainer container(ModelContainerProvider::schema(), ModelContainerProvider::storeURL());
    container.mainContext().insert(std::make_shared<Snippet>(QUuid::createUuid(), name, content, QStringLiteral("Notes")));
    container.mainContext().save();
}

class OverlayWindows : public AppOnTheDesktop {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(freshProfile(false));
    }

    // Launches tovan for a returning user (or a new one) with three copies in its history and the
    // target in front.
    void launch(bool returningUser = true)
    {
        if (returningUser) {
            markReturningUser();
            seedHistory({"alpha first copy", "beta second copy", "gamma third copy"});
        }
        ASSERT_NO_FATAL_FAILURE(AppOnTheDesktop::launch());
        if (!returningUser)
            return;
        target_ = startTarget(QStringLiteral("OverlayWindowsTarget"));
        ASSERT_TRUE(waitUntil([&] { return activeWindowPid() == target_->pid(); })) << "the target never got the focus";
        ASSERT_TRUE(moveTo(QPoint(640, 200)));
    }

    QString targetText() const { return target_->lastLine(QStringLiteral("text:")).mid(5); }

    // The overlay shown, with the keyboard; its window.
    quint64 openOverlay()
    {
        if (const std::optional<quint64> shown = shownWindow(tovan_->pid(), kOverlayTitle);
            shown && activeWindow() == *shown)
            return *shown;
        EXPECT_TRUE(desktop::openOverlay(*tovan_));
        std::optional<quint64> overlay;
        EXPECT_TRUE(waitUntil([&] { return (overlay = shownWindow(tovan_->pid(), kOverlayTitle)).has_value(); }));
        return overlay.value_or(0);
    }

    // A window of tovan, once it is shown with the keyboard.
    std::optional<quint64> windowWithKeyboard(const QString& title)
    {
        std::optional<quint64> window;
        waitUntil([&] {
            window = shownWindow(tovan_->pid(), title);
            return window && activeWindow() == *window;
        });
        return window && activeWindow() == *window ? window : std::nullopt;
    }

    bool isGone(const QString& title)
    {
        return waitUntil([&] { return !shownWindow(tovan_->pid(), title); });
    }

    // The shown windows of tovan, top last, for messages.
    std::string windows() const
    {
        QStringList out;
        for (quint64 id : stackingOrder()) {
            QByteArray name;
            run({QStringLiteral("xdotool"), QStringLiteral("getwindowname"), QString::number(id)}, &name);
            out << QStringLiteral("%1 %2").arg(id).arg(QString::fromUtf8(name));
        }
        return QString(QStringLiteral("stacked: ") + out.join(QStringLiteral(" | ")) + QStringLiteral("; active: ") + QString::number(activeWindow())).toStdString();
    }

    // Clicks the control named `name` (of `role`) in the window that has the keyboard.
    ::testing::AssertionResult click(const QString& name, const QString& role = QStringLiteral("push button"))
    {
        std::optional<QRect> frame;
        if (!waitUntil([&] { return (frame = tree_.findInActiveWindow(tovan_->pid(), name, role)).has_value(); }))
            return ::testing::AssertionFailure() << "no " << role.toStdString() << " \"" << name.toStdString()
                                                 << "\" in the active window " << activeWindowName().toStdString();
        if (!clickAt(frame->center()))
            return ::testing::AssertionFailure() << "xdotool could not click";
        return ::testing::AssertionSuccess();
    }

    // The overlay's More menu, opened with a click on its button; `entry` enabled entries down.
    ::testing::AssertionResult chooseMoreMenuEntry(int entry)
    {
        if (auto clicked = click(QStringLiteral("More actions")); !clicked)
            return clicked;
        if (auto shown = menuShows(tovan_->pid()); !shown)
            return shown;
        return key(QStringLiteral("Down ").repeated(entry) + QStringLiteral("Return"))
                   ? ::testing::AssertionSuccess()
                   : ::testing::AssertionFailure() << "xdotool could not press the keys";
    }

    // The Lists pill's chevron opens the lists' picker, whose footer leads to the smart lists'
    // sheet.
    ::testing::AssertionResult openSmartListsSheet()
    {
        std::optional<QRect> lists;
        if (!waitUntil([&] {
                return (lists = tree_.findInActiveWindow(tovan_->pid(), QStringLiteral("Lists, opens OverlayWindowsTarget")))
                    .has_value();
            }))
            return ::testing::AssertionFailure() << "no Lists pill";
        if (!clickAt(QPoint(lists->right() - 19, lists->center().y())))
            return ::testing::AssertionFailure() << "xdotool could not click";
        return click(QStringLiteral("Manage…"));
    }

    // A window the overlay opens, by the start of its title, opened as a user opens it from the
    // overlay with the keyboard.
    ::testing::AssertionResult openFromTheOverlay(const QString& title);

    // A right click on the first row, then keys through its menu.
    ::testing::AssertionResult chooseRowMenuEntry(const QString& keys)
    {
        std::optional<QRect> list;
        if (!waitUntil([&] { return (list = tree_.findInActiveWindow(tovan_->pid(), QStringLiteral("Clipboard history"))).has_value(); }))
            return ::testing::AssertionFailure() << "the list is not on the accessibility bus";
        if (!clickAt(QPoint(list->center().x(), list->top() + 12), 3))
            return ::testing::AssertionFailure() << "xdotool could not click";
        if (auto shown = menuShows(tovan_->pid()); !shown)
            return shown;
        if (!key(keys))
            return ::testing::AssertionFailure() << "xdotool could not press the keys";
        return ::testing::AssertionSuccess();
    }

    AccessibilityTree tree_;
};

// Entries of the More menu, counted over the enabled ones with no paste queue open.
constexpr int kWelcomeEntry = 4, kUpdatesEntry = 5, kAnalyticsEntry = 7, kClearHistoryEntry = 8;

// A row's menu: Copy, Copy as Plain Text, Transform & Copy, Format & Paste, Save, Add to Group
// (with Saved and New Group…), Add to Queue, Split into Queue…, Edit.
const QString kNewGroupEntry = QStringLiteral("Down Down Down Down Down Down Right Down Return");
const QString kEditEntry = QStringLiteral("Down ").repeated(9) + QStringLiteral("Return");

::testing::AssertionResult OverlayWindows::openFromTheOverlay(const QString& title)
{
    const auto pressed = [](const char* keys) {
        return [keys] {
            return key(QString::fromLatin1(keys)) ? ::testing::AssertionSuccess()
                                                  : ::testing::AssertionFailure() << "xdotool could not press " << keys;
        };
    };
    const std::pair<const char*, std::function<::testing::AssertionResult()>> ways[] = {
        {"Tovan Help", pressed("ctrl+shift+h")},
        {"Snippets", pressed("super+alt+s")},
        {"Manage Smart Lists", [this] { return openSmartListsSheet(); }},
        {"Manage Groups", [this] { return chooseRowMenuEntry(kNewGroupEntry); }},
        {"Edit Item", [this] { return chooseRowMenuEntry(kEditEntry); }},
        {"Add Tag", pressed("ctrl+t")},
        {"Clear History", [this] { return chooseMoreMenuEntry(kClearHistoryEntry); }},
        {"Analytics", [this] { return chooseMoreMenuEntry(kAnalyticsEntry); }},
        {"Settings", pressed("ctrl+comma")},
    };
    for (const auto& [name, open] : ways)
        if (title == QLatin1String(name))
            return open();
    return ::testing::AssertionFailure() << "no way into " << title.toStdString();
}

} // namespace

TEST_F(OverlayWindows, EachWindowOpenedFromTheOverlayLiesAboveItAndGivesItTheKeyboardBack)
{
    launch();
    const struct {
        const char* title;
        std::function<::testing::AssertionResult()> open;
        std::function<::testing::AssertionResult()> close;
    } cases[] = {
        // From a row's menu: Copy, Copy as Plain Text, Transform & Copy, Format & Paste, Save, then
        // Add to Group, which holds Saved and New Group…. Closed with a click on Done.
        {"Manage Groups", [&] { return chooseRowMenuEntry(kNewGroupEntry); }, [&] { return click(QStringLiteral("Done")); }},
        {"Analytics", [&] { return chooseMoreMenuEntry(kAnalyticsEntry); },
         [&] { return ::testing::AssertionResult(key(QStringLiteral("ctrl+w"))); }},
        {"Tovan Help", [&] { return ::testing::AssertionResult(key(QStringLiteral("ctrl+shift+h"))); },
         [&] { return ::testing::AssertionResult(key(QStringLiteral("Escape"))); }},
        {"Check for Updates", [&] { return chooseMoreMenuEntry(kUpdatesEntry); }, [&] { return click(QStringLiteral("OK")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        const QString title = QStringLiteral("^") + QString::fromUtf8(c.title);
        const quint64 overlay = openOverlay();
        ASSERT_NE(overlay, 0u) << log();
        ASSERT_TRUE(c.open());
        const std::optional<quint64> window = windowWithKeyboard(title);
        ASSERT_TRUE(window) << "active: " << activeWindowName().toStdString() << "\n" << log();
        EXPECT_TRUE(liesAbove(*window, overlay));
        EXPECT_EQ(shownWindow(tovan_->pid(), kOverlayTitle), overlay) << "the overlay stays up; " << windows();

        ASSERT_TRUE(c.close());
        ASSERT_TRUE(isGone(title)) << "still shown";
        EXPECT_TRUE(waitUntil([&] { return activeWindow() == overlay; }))
            << "the keyboard went to " << activeWindowName().toStdString() << "; " << windows() << "\n" << log();
    }
    // Typing reaches the overlay's search, never the field behind it.
    ASSERT_TRUE(typeText(QStringLiteral("qz")));
    letTimePass(500);
    EXPECT_EQ(targetText(), QString());
}

TEST_F(OverlayWindows, AltQQueuesRowsWhileTheOverlayKeepsTheKeyboardAndSpacePastesThemInTurn)
{
    launch();
    const quint64 overlay = openOverlay();
    const bool reversed = tovan_->log().contains(QStringLiteral("reversed=yes"));
    // The newest row is selected; the next older one lies below it (above, when the list runs
    // bottom-up).
    ASSERT_TRUE(key(QStringLiteral("alt+q ") + (reversed ? QStringLiteral("Up") : QStringLiteral("Down")) +
                    QStringLiteral(" alt+q")));
    letTimePass(500);
    EXPECT_EQ(activeWindow(), overlay) << "the keyboard went to " << activeWindowName().toStdString();
    EXPECT_EQ(targetText(), QString()) << "a key reached the field behind the overlay";

    // The queue's panel takes the keyboard; each Space pastes the next entry into the target.
    ASSERT_TRUE(key(QStringLiteral("ctrl+alt+q")));
    std::optional<quint64> queuePanel;
    ASSERT_TRUE(waitUntil([&] {
        queuePanel = shownWindow(tovan_->pid(), QStringLiteral("^Paste Queue"));
        return queuePanel && activeWindow() == *queuePanel;
    })) << "active: " << activeWindowName().toStdString() << "; " << windows();
    ASSERT_TRUE(key(QStringLiteral("space")));
    EXPECT_TRUE(waitUntil([&] { return targetText() == QStringLiteral("gamma third copy"); })) << targetText().toStdString();
    // The panel takes the keyboard back for the next entry.
    ASSERT_TRUE(waitUntil([&] {
        queuePanel = shownWindow(tovan_->pid(), QStringLiteral("^Paste Queue"));
        return queuePanel && activeWindow() == *queuePanel;
    })) << "the panel is not back; " << windows();
    ASSERT_TRUE(key(QStringLiteral("space")));
    EXPECT_TRUE(waitUntil([&] { return targetText() == QStringLiteral("gamma third copybeta second copy"); }))
        << targetText().toStdString() << "\n" << log();
}

TEST_F(OverlayWindows, CtrlQuestionMarkOpensHelpFromTheWelcomeWindowWhileHelpIsOpen)
{
    launch(false);
    // A new user's first launch shows the welcome window; its footer button opens help.
    const std::optional<quint64> welcome = windowWithKeyboard(QStringLiteral("^Welcome to Tovan"));
    ASSERT_TRUE(welcome) << log();
    ASSERT_TRUE(click(QStringLiteral("More ways to use Tovan")));
    const std::optional<quint64> help = windowWithKeyboard(QStringLiteral("^Tovan Help"));
    ASSERT_TRUE(help) << log();

    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(run({QStringLiteral("xdotool"), QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                         QString::number(*welcome)}));
        ASSERT_TRUE(waitUntil([&] { return activeWindow() == *welcome; }));
        ASSERT_TRUE(key(QStringLiteral("ctrl+question")));
        EXPECT_TRUE(waitUntil([&] { return activeWindow() == *help; })) << activeWindowName().toStdString();
    }
    EXPECT_FALSE(tovan_->log().contains(QStringLiteral("Ambiguous shortcut"))) << log();
}

TEST_F(OverlayWindows, KeysCloseWindowsAsTheDesktopsDo)
{
    launch();
    const struct {
        const char* title;
        std::function<::testing::AssertionResult()> open;
        const char* closeKey;
    } cases[] = {
        {"Settings", [&] { return ::testing::AssertionResult(key(QStringLiteral("ctrl+comma"))); }, "ctrl+w"},
        {"Tovan Help", [&] { return ::testing::AssertionResult(key(QStringLiteral("ctrl+shift+h"))); }, "ctrl+w"},
        {"Manage Groups", [&] { return chooseRowMenuEntry(kNewGroupEntry); }, "ctrl+w"},
        {"Welcome to Tovan", [&] { return chooseMoreMenuEntry(kWelcomeEntry); }, "Escape"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        const QString title = QStringLiteral("^") + QString::fromUtf8(c.title);
        openOverlay();
        ASSERT_TRUE(c.open());
        ASSERT_TRUE(windowWithKeyboard(title)) << "active: " << activeWindowName().toStdString() << "\n" << log();
        ASSERT_TRUE(key(QString::fromUtf8(c.closeKey)));
        EXPECT_TRUE(isGone(title)) << c.closeKey << " left it open; " << windows();
    }
}

TEST_F(OverlayWindows, ReturnAndTheArrowsDoWhatTheSheetsPromise)
{
    seedSnippet(QStringLiteral("Greeting"), QStringLiteral("Hello from the snippets sheet"));
    launch();

    // Snippets: Down from the search field picks the first snippet, Return copies it.
    openOverlay();
    ASSERT_TRUE(key(QStringLiteral("super+alt+s")));
    ASSERT_TRUE(windowWithKeyboard(QStringLiteral("^Snippets")));
    ASSERT_TRUE(key(QStringLiteral("Down Return")));
    QByteArray copied;
    EXPECT_TRUE(waitUntil([&] {
        return xclipRead(QStringLiteral("UTF8_STRING"), &copied) && copied == "Hello from the snippets sheet";
    })) << copied.toStdString();
    ASSERT_TRUE(key(QStringLiteral("Escape")));
    ASSERT_TRUE(isGone(QStringLiteral("^Snippets")));

    // Manage Smart Lists: Return in the name field adds the list and leaves the sheet open.
    openOverlay();
    ASSERT_TRUE(openSmartListsSheet());
    ASSERT_TRUE(windowWithKeyboard(QStringLiteral("^Manage Smart Lists")));
    ASSERT_TRUE(typeText(QStringLiteral("Work notes")));
    ASSERT_TRUE(key(QStringLiteral("Return")));
    EXPECT_TRUE(waitUntil([] {
        for (const auto& list : stored<SmartList>())
            if (list->name() == QStringLiteral("Work notes"))
                return true;
        return false;
    })) << log();
    letTimePass(300);
    EXPECT_TRUE(shownWindow(tovan_->pid(), QStringLiteral("^Manage Smart Lists"))) << "Return closed the sheet";
    ASSERT_TRUE(key(QStringLiteral("Escape")));
    ASSERT_TRUE(isGone(QStringLiteral("^Manage Smart Lists")));

    // Clear History: with no type ticked the red Delete is disabled: a click deletes nothing, and
    // it is not drawn in red.
    openOverlay();
    const int before = historyCount();
    ASSERT_TRUE(chooseMoreMenuEntry(kClearHistoryEntry));
    ASSERT_TRUE(windowWithKeyboard(QStringLiteral("^Clear History")));
    std::optional<QRect> deleteButton;
    ASSERT_TRUE(waitUntil([&] {
        return (deleteButton = tree_.findInActiveWindow(tovan_->pid(), QStringLiteral("Delete"), QStringLiteral("push button")))
            .has_value();
    }));
    ASSERT_TRUE(clickAt(deleteButton->center()));
    letTimePass(1000);
    EXPECT_EQ(historyCount(), before);
    const QImage drawn = QGuiApplication::primaryScreen()->grabWindow(0, deleteButton->x(), deleteButton->y(),
                                                                      deleteButton->width(), deleteButton->height())
                             .toImage();
    int red = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) {
            const QColor pixel = drawn.pixelColor(x, y);
            red += pixel.red() > 150 && pixel.green() < 110 && pixel.blue() < 110;
        }
    EXPECT_EQ(red, 0) << "a disabled Delete drawn in red";
    // Ticked, Text makes it act.
    ASSERT_TRUE(click(QStringLiteral("Text"), QStringLiteral("check box")));
    ASSERT_TRUE(click(QStringLiteral("Delete %1").arg(before)));
    EXPECT_TRUE(waitUntil([] { return historyCount() == 0; })) << log();
}

TEST_F(OverlayWindows, AfterARowLeavesTheSurfaceTheHighlightAndTheNextCommandAreOnItsNeighbour)
{
    launch();
    openOverlay();
    // Only the selection is highlighted: the pointer rests away from the overlay.
    ASSERT_TRUE(moveTo(QPoint(1275, 795)));
    const bool reversed = tovan_->log().contains(QStringLiteral("reversed=yes"));
    // Where the highlighted row is drawn, from 0 (the list's top) to 1 (its bottom): the rows' left
    // margin shows the list's background, apart from the highlighted row's fill.
    const auto highlight = [&]() -> std::optional<double> {
        const std::optional<QRect> list =
            tree_.findInActiveWindow(tovan_->pid(), QStringLiteral("Clipboard history"));
        if (!list)
            return std::nullopt;
        const QImage column =
            QGuiApplication::primaryScreen()->grabWindow(0, list->left() + 14, list->top(), 1, list->height()).toImage();
        QHash<QRgb, QList<int>> rows;
        for (int y = 0; y < column.height(); ++y)
            rows[column.pixel(0, y)] << y;
        QList<QList<int>> runs = rows.values();
        std::sort(runs.begin(), runs.end(), [](const auto& a, const auto& b) { return a.size() > b.size(); });
        if (runs.size() < 2 || runs[1].size() < 20)
            return std::nullopt;
        return (runs[1].front() + runs[1].back()) / 2.0 / column.height();
    };
    // Three rows: the newest, highlighted, lies at the top (at the bottom in a bottom-up list).
    std::optional<double> at;
    ASSERT_TRUE(waitUntil([&] { return (at = highlight()) && (reversed ? *at > 0.66 : *at < 0.33); }))
        << "highlight at " << at.value_or(-1);
    // The middle row, saved away: it leaves the list, and its neighbour takes its place.
    ASSERT_TRUE(key(reversed ? QStringLiteral("Up") : QStringLiteral("Down")));
    ASSERT_TRUE(waitUntil([&] { return (at = highlight()) && *at > 0.33 && *at < 0.66; })) << "highlight at " << at.value_or(-1);
    ASSERT_TRUE(key(QStringLiteral("ctrl+s")));
    ASSERT_TRUE(waitUntil([] {
        for (const auto& item : stored<ClipboardItem>())
            if (item->content() == QStringLiteral("beta second copy"))
                return item->isPinned();
        return false;
    })) << log();
    // Two rows left: the one below the saved row (the older; the newer in a bottom-up list) is
    // highlighted, and the next command acts on it.
    const QString neighbour = reversed ? QStringLiteral("gamma third copy") : QStringLiteral("alpha first copy");
    EXPECT_TRUE(waitUntil([&] { return (at = highlight()) && *at > 0.5; })) << "highlight at " << at.value_or(-1);
    ASSERT_TRUE(key(QStringLiteral("ctrl+t")));
    ASSERT_TRUE(windowWithKeyboard(QStringLiteral("^Add Tag")));
    ASSERT_TRUE(typeText(QStringLiteral("red")));
    ASSERT_TRUE(key(QStringLiteral("Return")));
    EXPECT_TRUE(waitUntil([&] {
        for (const auto& item : stored<ClipboardItem>())
            if (item->tags().contains(QStringLiteral("red")))
                return item->content() == neighbour;
        return false;
    })) << log();
}

TEST_F(OverlayWindows, EscapeClosesEveryWindowOnceNothingInItTakesTheKey)
{
    launch();
    const QString settings = QStringLiteral("^Settings");
    openOverlay();
    ASSERT_TRUE(openFromTheOverlay(QStringLiteral("Settings")));
    ASSERT_TRUE(windowWithKeyboard(settings)) << log();
    // A recording takes Escape first: it ends, and the window stays.
    ASSERT_TRUE(key(QStringLiteral("ctrl+f")));
    ASSERT_TRUE(typeText(QStringLiteral("Delete selected")));
    ASSERT_TRUE(key(QStringLiteral("Return")));
    ASSERT_TRUE(key(QStringLiteral("space")));
    ASSERT_TRUE(tovan_->waitForLog(QStringLiteral("Recording started for \u201CDelete selected\u201D"))) << log();
    ASSERT_TRUE(key(QStringLiteral("Escape")));
    ASSERT_TRUE(tovan_->waitForLog(QStringLiteral("Recording ended for \u201CDelete selected\u201D"))) << log();
    // A window closing on that key would be gone by now: nothing to wait for.
    letTimePass(500);
    ASSERT_TRUE(shownWindow(tovan_->pid(), settings)) << "the recording's Escape closed the window";
    // So does an open menu (the search field's own, from the Menu key).
    ASSERT_TRUE(key(QStringLiteral("ctrl+f Menu")));
    ASSERT_TRUE(menuShows(tovan_->pid()));
    ASSERT_TRUE(key(QStringLiteral("Escape")));
    ASSERT_TRUE(windowWithKeyboard(settings)) << "the menu's Escape closed the window; " << windows();
    // Then Escape closes the window.
    ASSERT_TRUE(key(QStringLiteral("Escape")));
    EXPECT_TRUE(isGone(settings)) << windows();

    for (const char* title : {"Analytics", "Manage Groups"}) {
        SCOPED_TRACE(title);
        openOverlay();
        ASSERT_TRUE(openFromTheOverlay(QString::fromUtf8(title)));
        const QString shown = QStringLiteral("^") + QString::fromUtf8(title);
        ASSERT_TRUE(windowWithKeyboard(shown)) << "active: " << activeWindowName().toStdString() << "\n" << log();
        ASSERT_TRUE(key(QStringLiteral("Escape")));
        EXPECT_TRUE(isGone(shown)) << windows();
    }
}

namespace {

// Each window the overlay opens, closed from the keyboard as it closes today (the settings window
// closes the overlay when it opens).
const char* const kWindowsOverTheOverlay[] = {"Tovan Help", "Snippets",      "Manage Smart Lists",
                                              "Manage Groups", "Edit Item",  "Add Tag",
                                              "Clear History", "Analytics", "Settings"};

class KeyboardAfterAWindowOverTheOverlayCloses : public OverlayWindows,
                                                 public ::testing::WithParamInterface<const char*> {
protected:
    QString title() const { return QString::fromUtf8(GetParam()); }
    bool overlayStaysUp() const { return title() != QLatin1String("Settings"); }

    // Opens the window from the overlay and closes it from the keyboard; returns once it is gone
    // and the overlay, when it stays up, has the keyboard again.
    void openAndClose()
    {
        const QString shown = QStringLiteral("^") + title();
        const quint64 overlay = openOverlay();
        ASSERT_NE(overlay, 0u) << log();
        ASSERT_TRUE(openFromTheOverlay(title()));
        ASSERT_TRUE(windowWithKeyboard(shown)) << "active: " << activeWindowName().toStdString() << "\n" << log();
        const bool ordinary = title() == QLatin1String("Manage Groups") || title() == QLatin1String("Analytics") ||
                              title() == QLatin1String("Settings");
        ASSERT_TRUE(key(ordinary ? QStringLiteral("ctrl+w") : QStringLiteral("Escape")));
        ASSERT_TRUE(isGone(shown)) << windows();
        if (overlayStaysUp()) {
            ASSERT_TRUE(waitUntil([&] { return activeWindow() == overlay; }))
                << "the keyboard went to " << activeWindowName().toStdString() << "; " << windows() << "\n" << log();
        }
    }

    int savedItems() const
    {
        const auto items = stored<ClipboardItem>();
        return int(std::count_if(items.begin(), items.end(), [](const auto& item) { return item->isPinned(); }));
    }
};

} // namespace

TEST_P(KeyboardAfterAWindowOverTheOverlayCloses, GoesWhereTheUserSwitchesAndBackToTheOverlayOnlyFromTheWindowManager)
{
    launch();
    // The window manager hands the keyboard on by itself as the window closes: it comes back to
    // the overlay, which stays up with it.
    if (overlayStaysUp()) {
        ASSERT_NO_FATAL_FAILURE(openAndClose());
        const quint64 overlay = activeWindow();
        letTimePass(1000); // a late hand-over would be done by now
        EXPECT_EQ(activeWindow(), overlay) << "the keyboard went to " << activeWindowName().toStdString();
    }

    // The user switches to the program behind right after the close, as a pager or a task bar
    // does it and with the window manager's own chord: the program keeps the keyboard, and the
    // overlay goes as on any focus loss.
    const std::optional<quint64> targetWindow = shownWindow(target_->pid(), QStringLiteral("."));
    ASSERT_TRUE(targetWindow);
    const struct {
        const char* how;
        QStringList command;
    } switches[] = {
        {"a pager's activation", {QStringLiteral("xdotool"), QStringLiteral("windowactivate"), QString::number(*targetWindow)}},
        {"Alt+Tab", {QStringLiteral("xdotool"), QStringLiteral("key"), QStringLiteral("alt+Tab")}},
    };
    for (const auto& s : switches) {
        SCOPED_TRACE(s.how);
        ASSERT_NO_FATAL_FAILURE(openAndClose());
        ASSERT_TRUE(run(s.command));
        ASSERT_TRUE(waitUntil([&] { return activeWindow() == *targetWindow; }))
            << "active: " << activeWindowName().toStdString() << "; " << windows();
        // A word, and the key that saves the document there and saves the selected row here.
        ASSERT_TRUE(typeText(QStringLiteral("hello")));
        ASSERT_TRUE(key(QStringLiteral("ctrl+s")));
        EXPECT_TRUE(waitUntil([&] { return targetText() == QStringLiteral("hello"); }))
            << "the program has \"" << targetText().toStdString() << "\"; " << windows() << "\n" << log();
        EXPECT_TRUE(isGone(kOverlayTitle)) << windows();
        letTimePass(500); // a key reaching the overlay would have saved a row by now
        EXPECT_EQ(savedItems(), 0) << "Ctrl+S saved a row of the overlay";
        EXPECT_EQ(activeWindow(), *targetWindow) << "the keyboard went to " << activeWindowName().toStdString();
        ASSERT_TRUE(key(QStringLiteral("ctrl+a BackSpace")));
        ASSERT_TRUE(waitUntil([&] { return targetText().isEmpty(); }));
    }
}

INSTANTIATE_TEST_SUITE_P(EachWindow, KeyboardAfterAWindowOverTheOverlayCloses, ::testing::ValuesIn(kWindowsOverTheOverlay),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             QString name = QString::fromUtf8(info.param);
                             name.remove(u' ');
                             return name.toStdString();
                         });
