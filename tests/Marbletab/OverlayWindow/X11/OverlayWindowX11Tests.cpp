// The overlay window on a real X server with a window manager: the global hot key pressed with
// XTest opens it by the caret of another process's text field, focused; Escape, a click outside
// and a desktop switch close it and give the keyboard back; on two screens it opens on the
// caret's screen.
#include "Marbletab/App/AppDelegate.h"
#include "Marbletab/App/ContentViewWiring.h"
#include "Marbletab/OverlayWindow/OverlayPanel.h"
#include "Marbletab/OverlayWindow/OverlayPlacement.h"
#include "Marbletab/OverlayWindow/OverlayWindowController.h"
#include "Marbletab/Views/Overlay/ContentView.h"
#include "Marbletab/Services/CaretLocator.h"
#include "Platform/UserDefaults.h"
#include "Platform/WindowSystem.h"
#include "Platform/Workspace.h"
#include "X11TestSupport.h"

#include <QApplication>
#include <QDBusConnection>
#include <QLineEdit>
#include <QMutex>
#include <QScreen>
#include <QThread>
#include <QWindow>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>

using namespace x11test;
using platform::Workspace;

namespace {

using x11test::run;

QProcessEnvironment accessibleEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    return environment;
}

std::optional<qint64> frontmostPid()
{
    const auto front = Workspace::shared().frontmostApplication();
    return front ? std::optional(front->pid) : std::nullopt;
}

// How long showing the overlay waits for the caret. The app's budget is short; these tests wait
// patiently for a caret that answers, so that a loaded machine cannot move the overlay to the mouse.
constexpr std::chrono::milliseconds kPatientCaretBudget = std::chrono::seconds(10);
std::chrono::milliseconds caretBudget = kPatientCaretBudget;

// The caret search's log lines, each with whether the main thread wrote it, while alive.
class CaretSearchLog {
public:
    CaretSearchLog()
    {
        const QMutexLocker lock(&mutex);
        active = this;
        previous = qInstallMessageHandler(&handler);
    }
    ~CaretSearchLog()
    {
        const QMutexLocker lock(&mutex);
        qInstallMessageHandler(previous);
        active = nullptr;
    }
    // The lines that start with `prefix`, and those of them written on the main thread.
    std::pair<QStringList, QStringList> lines(const QString& prefix) const
    {
        const QMutexLocker lock(&mutex);
        std::pair<QStringList, QStringList> found;
        for (const auto& [line, onMain] : lines_)
            if (line.startsWith(prefix)) {
                found.first.append(line);
                if (onMain)
                    found.second.append(line);
            }
        return found;
    }

private:
    static void handler(QtMsgType, const QMessageLogContext& context, const QString& message)
    {
        const QMutexLocker lock(&mutex);
        if (active && context.category && std::strcmp(context.category, "com.marbletab.app.CaretLocator") == 0)
            active->lines_.append({message, QThread::currentThread() == qApp->thread()});
    }
    static inline QMutex mutex;
    static inline CaretSearchLog* active = nullptr;
    static inline QtMessageHandler previous = nullptr;
    QList<std::pair<QString, bool>> lines_;
};

// The application shell as `tovan` launches it, without the store and the capture, which these
// tests do not look at; its overlay waits `caretBudget` for the caret. One per process, as in the app.
AppDelegate& shell()
{

    static AppDelegate* delegate = [] {
        // Short enough to open below a caret in the upper half of the 800-point test screen.
        platform::UserDefaults::standard().set(QStringLiteral("overlayHeight.vertical"), 300.0);
        AppDelegate::Dependencies d = AppDelegate::Dependencies::live();
        for (std::function<void()>* step :
             {&d.cleanupTempFiles, &d.openStore, &d.migratePinnedToSaved, &d.reconcileGroupMembership, &d.buildSearchIndex,
              &d.startMonitoring, &d.startVolumeMonitor, &d.migrateHistoryCleanup, &d.startCleanupTriggers,
              &d.startUpdater})
            *step = [] {};
        d.whenHistoryLoaded = [](std::function<void()> work) { work(); };
        d.isStoreOpening = [] { return false; };
        d.hasHistory = [] { return std::optional<bool>(true); };
        d.promptForAccessibility = [] {};
        d.makeOverlay = [](AppDelegate& delegate) -> std::unique_ptr<OverlayController> {
            OverlayEnvironment environment = OverlayEnvironment::live();
            environment.makeRootView = [&delegate](OverlayWindowPort& window) {
                return new ContentView(window, nullptr, platform::UserDefaults::standard(),
                                       ContentViewWiring::dependencies(delegate));
            };
            OverlayDependencies dependencies = OverlayDependencies::live();
            dependencies.anchorRect = [](std::function<void(QRectF)> lateCaret) {
                return CaretLocator::currentAnchorRect(caretBudget, std::move(lateCaret));
            };
            return std::make_unique<OverlayWindowController>(std::move(environment), std::move(dependencies));
        };
        auto* launched = new AppDelegate(std::move(d));
        launched->applicationDidFinishLaunching();
        return launched;
    }();
    return *delegate;
}

OverlayWindowController& overlay()
{
    return dynamic_cast<OverlayWindowController&>(shell().overlay());
}

OverlayPanel& panel()
{
    return *overlay().overlayPanel();
}

class OverlayWindowX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "the private session bus is missing";
        setAccessibilityEnabled(true);
        caretBudget = kPatientCaretBudget;
        shell();
        platform::UserDefaults::standard().set(QStringLiteral("keepOverlayOpen"), false);
    }
    void TearDown() override
    {
        overlay().closeOverlay();
        EXPECT_TRUE(waitUntil([] { return !panel().isVisible(); })) << "the overlay did not close";
        setAccessibilityEnabled(false);
    }

    // A text field of another process, focused, with a caret that the accessibility bus reports.
    std::unique_ptr<Helper> focusedTarget(const QPoint& at = QPoint(200, 200))
    {
        auto target = std::make_unique<Helper>(
            QStringLiteral(TOVAN_TEST_TARGET),
            QStringList{QStringLiteral("--class"), QStringLiteral("OverlayTarget"), QStringLiteral("--at"),
                        QStringLiteral("%1,%2").arg(at.x()).arg(at.y())},
            accessibleEnvironment());
        EXPECT_FALSE(target->waitForLine(QStringLiteral("ready")).isEmpty()) << "the target never got the focus";
        const qint64 pid = target->pid();
        EXPECT_TRUE(waitUntil([&] { return frontmostPid() == pid; }));
        EXPECT_TRUE(run({QStringLiteral("xdotool"), QStringLiteral("type"), QStringLiteral("--delay"),
                         QStringLiteral("20"), QStringLiteral("caret")}));
        EXPECT_FALSE(target->waitForLine(QStringLiteral("text:caret")).isEmpty());
        // The mouse out of the way, so the overlay can only be by the caret.
        run({QStringLiteral("xdotool"), QStringLiteral("mousemove"), QStringLiteral("1270"), QStringLiteral("790")});
        EXPECT_TRUE(waitUntil([] { return CaretLocator::currentAnchorRect(kPatientCaretBudget).height() > 0; }))
            << "the accessibility bus never showed the caret";
        return target;
    }

    // The caret the target reports, in Qt's screen space.
    static QRect caretOf(Helper& target)
    {
        const QStringList caret = target.lastLine(QStringLiteral("caret:")).mid(6).split(u',');
        return caret.size() == 4 ? QRect(caret[0].toInt(), caret[1].toInt(), caret[2].toInt(), caret[3].toInt())
                                 : QRect();
    }

    static void pressHotKey()
    {
        ASSERT_TRUE(run({QStringLiteral("xdotool"), QStringLiteral("key"), QStringLiteral("super+shift+v")}));
    }

    // Open, focused, in front of the target.
    static bool overlayIsUp()
    {
        return panel().isVisible() && panel().windowHandle()->isExposed() && panel().isActiveWindow() &&
               frontmostPid() == Workspace::ownPid();
    }

    // The overlay's geometry once Qt agrees with the X server on it (the window manager may
    // report a new window's place a moment after it is shown); empty until then.
    static QRect settledGeometry()
    {
        const std::optional<QRect> real = platform::WindowSystem::frameOfWindow(panel().winId());
        return real && *real == panel().geometry() ? *real : QRect();
    }
    static std::string describe(const QRect& r)
    {
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
    }

    static void openWithHotKey()
    {
        pressHotKey();
        ASSERT_TRUE(waitUntil(overlayIsUp))
            << "the hot key did not open the overlay, focused: visible " << panel().isVisible() << ", exposed "
            << panel().windowHandle()->isExposed() << ", active " << panel().isActiveWindow() << ", frontmost "
            << frontmostPid().value_or(0);
        // Where a user sees it: on a busy machine Qt can take a moment to learn the window's
        // place from the X server, and a click aimed by Qt's stale idea would land beside it.
        ASSERT_TRUE(waitUntil([] { return !settledGeometry().isEmpty(); }))
            << "Qt never agreed with the X server on the overlay's place";
    }
};

} // namespace

TEST_F(OverlayWindowX11, TheHotKeyOpensTheOverlayByTheCaretFocusedAndEscapeGivesTheKeyboardBack)
{
    auto target = focusedTarget();
    openWithHotKey();
    ASSERT_TRUE(overlay().pasteTargetApp());
    EXPECT_EQ(overlay().pasteTargetApp()->pid, target->pid());

    // Next to the field's caret: the placement of the caret that the accessibility bus reported,
    // which is the field's own caret within a few pixels.
    const QRect caret = caretOf(*target);
    ASSERT_TRUE(caret.isValid());
    const ScreenSpace space = ScreenSpace::current();
    const QRectF anchor = overlay().sizing().state().lastAnchorRect;
    const QRectF caretInSpace = space.fromQt(QRectF(caret));
    EXPECT_NEAR(anchor.left(), caretInSpace.left(), 6);
    EXPECT_NEAR(anchor.center().y(), caretInSpace.center().y(), 6);
    const OverlayPlacement::Placement expected = OverlayPlacement::resolvedPlacement(
        anchor, QSizeF(panel().size()), OverlayOrientation::vertical, std::nullopt, OverlaySide::automatic, space);
    EXPECT_EQ(expected.side, ResolvedSide::below);
    const QRect wanted = space.toQt(QRectF(expected.origin, QSizeF(panel().size()))).toRect();
    EXPECT_TRUE(waitUntil([&] { return settledGeometry() == wanted; })) << describe(settledGeometry());
    const QRect shown = panel().geometry();
    EXPECT_NEAR(shown.top() - (caret.bottom() + 1), OverlayPlacement::kAnchorGap, 6) << "just below the caret";
    EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(shown));

    ASSERT_TRUE(run({QStringLiteral("xdotool"), QStringLiteral("key"), QStringLiteral("Escape")}));
    EXPECT_TRUE(waitUntil([] { return !panel().isVisible(); }));
    EXPECT_TRUE(waitUntil([&] { return frontmostPid() == target->pid(); })) << "the target is active again";
    EXPECT_FALSE(overlay().pasteTargetApp().has_value());

    // The hot key toggles: a second press closes what the first opened.
    openWithHotKey();
    pressHotKey();
    EXPECT_TRUE(waitUntil([] { return !panel().isVisible(); }));
}

TEST_F(OverlayWindowX11, AClickOutsideClosesTheOverlayButAClickOrADragOnItDoesNot)
{
    auto target = focusedTarget();
    openWithHotKey();
    const QPoint inside = panel().geometry().center();
    ASSERT_TRUE(clickAt(inside));
    letTimePass(300);
    EXPECT_TRUE(panel().isVisible()) << "a click on the overlay itself";

    // Dragged by its background, through the window manager; it stays up and keyboard-focused.
    const QRect before = panel().geometry();
    ASSERT_TRUE(run({QStringLiteral("xdotool"), QStringLiteral("mousemove"), QString::number(inside.x()),
                     QString::number(inside.y()), QStringLiteral("mousedown"), QStringLiteral("1"),
                     QStringLiteral("mousemove_relative"), QStringLiteral("20"), QStringLiteral("10"),
                     QStringLiteral("sleep"), QStringLiteral("0.3"), QStringLiteral("mousemove_relative"),
                     QStringLiteral("40"), QStringLiteral("30"), QStringLiteral("sleep"), QStringLiteral("0.3"),
                     QStringLiteral("mouseup"), QStringLiteral("1")}));
    EXPECT_TRUE(waitUntil([&] { return panel().geometry().topLeft() != before.topLeft(); })) << "not moved";
    EXPECT_TRUE(overlay().sizing().state().hasManualOverlayPosition);
    letTimePass(300);
    EXPECT_TRUE(panel().isVisible());
    EXPECT_TRUE(panel().isActiveWindow());
    EXPECT_EQ(frontmostPid(), Workspace::ownPid());

    // On the target's field, above the overlay.
    const QRect caret = caretOf(*target);
    ASSERT_TRUE(clickAt(QPoint(caret.left() + 40, caret.center().y())));
    EXPECT_TRUE(waitUntil([] { return !panel().isVisible(); }));
    EXPECT_TRUE(waitUntil([&] { return frontmostPid() == target->pid(); }));
}

TEST_F(OverlayWindowX11, ItsBottomEdgeResizesItThroughTheWindowManagerAndTheSizeIsKept)
{
    auto target = focusedTarget();
    openWithHotKey();
    const QRect before = panel().geometry();
    const QPoint edge(before.center().x(), before.bottom() - 1);
    ASSERT_EQ(panel().gripEdges(panel().mapFromGlobal(edge)), Qt::BottomEdge);
    ASSERT_TRUE(run({QStringLiteral("xdotool"), QStringLiteral("mousemove"), QString::number(edge.x()),
                     QString::number(edge.y()), QStringLiteral("mousedown"), QStringLiteral("1"),
                     QStringLiteral("sleep"), QStringLiteral("0.2"), QStringLiteral("mousemove_relative"),
                     QStringLiteral("0"), QStringLiteral("30"), QStringLiteral("sleep"), QStringLiteral("0.3"),
                     QStringLiteral("mousemove_relative"), QStringLiteral("0"), QStringLiteral("30"),
                     QStringLiteral("sleep"), QStringLiteral("0.3"), QStringLiteral("mouseup"), QStringLiteral("1")}));
    // The end of the resize is the button coming up, seen by the poll.
    EXPECT_TRUE(waitUntil([] { return !overlay().sizing().state().isLiveResizing; }));
    const QRect after = panel().geometry();
    EXPECT_GT(after.height(), before.height() + 20);
    EXPECT_EQ(after.top(), before.top());
    platform::UserDefaults& settings = platform::UserDefaults::standard();
    EXPECT_EQ(settings.doubleValue(QStringLiteral("overlayHeight.vertical")), after.height());
    letTimePass(300);
    EXPECT_TRUE(overlayIsUp());
    settings.set(QStringLiteral("overlayHeight.vertical"), 300.0);
    settings.set(QStringLiteral("overlayWidth.vertical"), 400.0);
}

TEST_F(OverlayWindowX11, ADesktopSwitchClosesTheOverlayUnlessKeepOpenIsOn)
{
    auto target = focusedTarget();
    const auto switchTo = [](int desktop) {
        return run({QStringLiteral("xdotool"), QStringLiteral("set_desktop"), QString::number(desktop)});
    };
    openWithHotKey();
    ASSERT_TRUE(switchTo(1));
    EXPECT_TRUE(waitUntil([] { return !panel().isVisible(); }));
    ASSERT_TRUE(switchTo(0));
    ASSERT_TRUE(waitUntil([&] { return frontmostPid() == target->pid(); }));

    // Kept open, it stays up on the other desktop too: it is on every desktop.
    platform::UserDefaults::standard().set(QStringLiteral("keepOverlayOpen"), true);
    openWithHotKey();
    ASSERT_TRUE(switchTo(1));
    QProcess current;
    EXPECT_TRUE(waitUntil(
        [&] {
            current.start(QStringLiteral("xdotool"), {QStringLiteral("get_desktop")});
            current.waitForFinished(5000);
            return current.readAllStandardOutput().trimmed() == "1";
        }));
    letTimePass(300);
    EXPECT_TRUE(panel().isVisible());
    EXPECT_TRUE(panel().windowHandle()->isExposed()) << "shown on the other desktop";
    platform::UserDefaults::standard().set(QStringLiteral("keepOverlayOpen"), false);
    ASSERT_TRUE(switchTo(0));
    EXPECT_TRUE(waitUntil([] { return !panel().isVisible(); }));
}

namespace {

// Splits the test screen into two monitors while alive: a 480 × 600 one on the left and the
// primary, 800 × 800, right of it.
class TwoMonitors {
public:
    TwoMonitors()
    {
        ok_ = run({QStringLiteral("xrandr"), QStringLiteral("--setmonitor"), QStringLiteral("*main"),
                   QStringLiteral("800/212x800/212+480+0"), QStringLiteral("screen")}) &&
              run({QStringLiteral("xrandr"), QStringLiteral("--setmonitor"), QStringLiteral("left"),
                   QStringLiteral("480/127x600/159+0+0"), QStringLiteral("none")}) &&
              waitUntil(
                  [] {
                      const QList<QScreen*> screens = QGuiApplication::screens();
                      return screens.size() == 2 && QGuiApplication::primaryScreen()->geometry() == kMain &&
                             (screens[0]->geometry() == kLeft || screens[1]->geometry() == kLeft);
                  });
    }
    ~TwoMonitors()
    {
        run({QStringLiteral("xrandr"), QStringLiteral("--delmonitor"), QStringLiteral("left")});
        run({QStringLiteral("xrandr"), QStringLiteral("--delmonitor"), QStringLiteral("main")});
        EXPECT_TRUE(waitUntil([] { return QGuiApplication::screens().size() == 1; })) << "the second monitor stayed";
    }
    bool ok() const { return ok_; }

    static inline const QRect kMain{480, 0, 800, 800};
    static inline const QRect kLeft{0, 0, 480, 600};

private:
    bool ok_ = false;
};

} // namespace

TEST_F(OverlayWindowX11, OnTwoScreensItOpensOnTheScreenOfTheCaret)
{
    TwoMonitors monitors;
    ASSERT_TRUE(monitors.ok()) << "Qt did not see the two monitors";
    auto target = focusedTarget(QPoint(20, 100));
    const QRect caret = caretOf(*target);
    ASSERT_TRUE(TwoMonitors::kLeft.contains(caret)) << "the target is not on the left screen";
    openWithHotKey();
    EXPECT_TRUE(waitUntil([] { return TwoMonitors::kLeft.contains(settledGeometry()); }))
        << describe(settledGeometry());
    const QRect shown = panel().geometry();
    EXPECT_EQ(panel().screen()->geometry(), TwoMonitors::kLeft);
    EXPECT_NEAR(shown.left(), caret.left(), 6);
    EXPECT_NEAR(shown.top() - (caret.bottom() + 1), OverlayPlacement::kAnchorGap, 6);
}

// The hot key's show, until the overlay is on screen. How long the main thread pauses meanwhile
// is measured by paste_bench (the caret lookup, a hung application's included).
bool shows()
{
    overlay().toggleOverlay();
    return waitUntil([] { return panel().isVisible(); });
}

TEST_F(OverlayWindowX11, AHungTargetDoesNotHoldTheOverlayBack)
{
    auto target = focusedTarget();
    const QRect caret = caretOf(*target);
    // The app's own budget: a hung peer cannot answer within any.
    caretBudget = CaretLocator::kHotKeyBudget;
    CaretSearchLog log;
    // Hung: its accessibility objects answer nothing from now on.
    ::kill(pid_t(target->pid()), SIGSTOP);
    const bool shown = shows();
    ::kill(pid_t(target->pid()), SIGCONT);
    ASSERT_TRUE(shown) << "the overlay never showed";
    // At the mouse in the far corner: no caret came within the budget.
    EXPECT_GT(panel().geometry().left(), caret.right() + 300) << describe(panel().geometry());
    // The target was asked, from a worker only.
    const auto [steps, onMain] = log.lines(QStringLiteral("step "));
    EXPECT_FALSE(steps.isEmpty()) << "the caret was never searched";
    EXPECT_TRUE(onMain.isEmpty()) << onMain.join(u'\n').toStdString();
}

TEST_F(OverlayWindowX11, OurOwnWindowInFrontIsNeverAsked)
{
    // A window of ours in front with a focused text field, as the preview window is.
    QWidget own;
    own.setWindowTitle(QStringLiteral("Our own window"));
    auto* field = new QLineEdit(QStringLiteral("ours"), &own);
    own.resize(300, 60);
    own.show();
    own.activateWindow();
    field->setFocus();
    ASSERT_TRUE(waitUntil([] { return frontmostPid() == Workspace::ownPid(); }));
    CaretSearchLog log;
    ASSERT_TRUE(shows()) << "the overlay never showed";
    EXPECT_FALSE(log.lines(QStringLiteral("frontmost is this application")).first.isEmpty());
    EXPECT_TRUE(log.lines(QStringLiteral("step ")).first.isEmpty()) << "this application was asked for its caret";
}

TEST_F(OverlayWindowX11, AQt5FieldWithoutRangeBoundsAnchorsAtItsCaret)
{
    Helper field(QStringLiteral(TOVAN_TEST_QT5_FIELD), {}, accessibleEnvironment());
    ASSERT_FALSE(field.waitForLine(QStringLiteral("ready")).isEmpty()) << "the Qt 5 field never got the focus";
    const QStringList parts = field.waitForLine(QStringLiteral("frame:")).mid(6).split(u',');
    ASSERT_EQ(parts.size(), 4);
    const QRect frame(parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt());
    ASSERT_TRUE(waitUntil([&] { return frontmostPid() == field.pid(); }));
    run({QStringLiteral("xdotool"), QStringLiteral("mousemove"), QStringLiteral("1270"), QStringLiteral("790")});

    // Qt 5 has no bounds for the caret's range; its characters' extents place it in the field.
    const QRectF fieldFrame = ScreenSpace::current().fromQt(QRectF(frame));
    QRectF anchor;
    EXPECT_TRUE(waitUntil(
        [&] {
            anchor = CaretLocator::currentAnchorRect(kPatientCaretBudget);
            return anchor.height() > 0;
        }))
        << "the mouse stood in for the field";
    EXPECT_LT(anchor.width(), 4) << "the caret, not the field's frame";
    EXPECT_GT(anchor.left(), fieldFrame.left());
    EXPECT_LT(anchor.right(), fieldFrame.right());
    EXPECT_NEAR(anchor.center().y(), fieldFrame.center().y(), 8);

    openWithHotKey();
    EXPECT_NEAR(panel().geometry().left(), anchor.left(), 6) << describe(panel().geometry());
}
