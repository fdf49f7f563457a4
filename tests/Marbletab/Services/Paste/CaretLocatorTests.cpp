/*
 * Checks how the caret's place on screen is found, using a fake accessibility tree in place of a
 * running desktop. The search goes from trust and the frontmost application to the focused
 * element, its text range and the bounds of that range, then flips the rectangle from a top-left
 * to a bottom-left origin. If a step gives nothing usable, the anchor falls back to the element's
 * frame or to the mouse. FakeTree supplies the readers for these steps, and the captured log lines
 * show which path was taken.
 */
#include "Marbletab/Services/CaretLocator.h"
#include "support/LogCapture.h"
#include "support/WaitUntil.h"

#include <QSemaphore>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <map>

using Element = CaretLocator::Element;
using testsupport::LogCapture;

namespace {

// A fake accessibility tree: elements are numbered nodes with their answers.
struct Node {
    // Empty stands for no role at all: the role reader then answers with nothing and not with an
    // empty string.
    QString role = {};
    Element focused = {}; // what asking this node for its focused element gives
    // Having a range is what makes the element count as text. Without one the search ends at step
    // 4 and does not try the frame.
    std::optional<platform::TextRange> range = {};
    std::optional<QRectF> bounds = {};
    // Used as the anchor when there is a range but no bounds for it.
    std::optional<QRectF> frame = {}; // the element's own extents
};

// The readers keep a pointer to this object, so it must stay in place while they are in use.
// Fields changed after readers() still take effect.
struct FakeTree {
    bool trusted = true;
    std::optional<platform::RunningApp> front = platform::RunningApp{42, 1, QStringLiteral("Editor"), "Editor", false};
    // Left empty, each of these means that the path asking for it finds nothing, so a new tree has
    // no focus anywhere.
    Element systemWide, app, focusedWindow;
    std::vector<Element> windows;
    // Keyed by the address of the element's handle, which does not keep the handle alive. Hold a
    // copy of an element for as long as its node matters, or a later one could get the same
    // address.
    std::map<const void*, Node> nodes;
    // One screen 900 high, the height used in the flips below: bottom-left y = 900 - y - height.
    QList<QRectF> screens{QRectF(0, 0, 1440, 900)};
    // In top-left coordinates like the rest of the tree, so the fallback anchor is at y = 900 -
    // 100 = 800.
    QPointF mouse{700, 100};

    Element make(Node node)
    {
        // The integer is never read. It only gives each element an address of its own.
        Element e{std::make_shared<int>(0)};
        nodes[e.handle.get()] = std::move(node);
        return e;
    }
    // Asking for an element that has no node adds an empty one, so the readers built on this
    // answer with nothing.
    Node& node(const Element& e) { return nodes[e.handle.get()]; }

    CaretLocator::Readers readers()
    {
        CaretLocator::Readers r;
        r.isTrusted = [this] { return trusted; };
        r.frontmost = [this] { return front; };
        // The process id is ignored here and in the application reader, so the ids that tests pass
        // in only matter for the log.
        r.systemWideFocused = [this](qint64) { return systemWide; };
        r.application = [this](qint64) { return app; };
        r.windows = [this](const Element&) { return windows; };
        // An empty element has no focus to give, and the check keeps it from adding a node under
        // the null address.
        r.focusedElement = [this](const Element& e) { return e ? node(e).focused : Element{}; };
        r.focusedWindow = [this](const Element&) { return focusedWindow; };
        r.role = [this](const Element& e) -> std::optional<QString> {
            if (!e || node(e).role.isEmpty())
                return std::nullopt;
            return node(e).role;
        };
        // The same title for any element, which is why the diagnostic lines below read
        // title=Editor whenever there is an application.
        r.title = [](const Element&) { return std::optional<QString>(QStringLiteral("Editor")); };
        r.selectedTextRange = [this](const Element& e) { return node(e).range; };
        r.boundsForRange = [this](const Element& e, platform::TextRange) { return node(e).bounds; };
        r.frame = [this](const Element& e) { return node(e).frame; };
        r.screens = [this] { return screens; };
        r.mouseLocation = [this] { return mouse; };
        return r;
    }

    // A caret 0 wide and 20 high at (300, 100), which flips to y = 900 - 100 - 20 = 780.
    Element textField()
    {
        return make({QStringLiteral("text"), {}, platform::TextRange{3, 3}, QRectF(300, 100, 0, 20)});
    }
};

} // namespace

TEST(CaretLocator, CaretOfTheFocusedTextFieldFlippedToBottomLeft)
{
    FakeTree tree;
    // Focus known system-wide is tried first, so the application and window paths are not needed
    // here.
    tree.systemWide = tree.textField();
    LogCapture log("com.marbletab.app.CaretLocator");
    const QRectF anchor = CaretLocator::currentAnchorRect(tree.readers());
    EXPECT_EQ(anchor, QRectF(300, 780, 0, 20));
    // The whole log is compared, so an added, dropped or reordered step fails the test. Step 5
    // shows the rectangle before the flip, step 6 after it.
    EXPECT_EQ(log.lines, (QStringList{
                             "step 1: accessibility bus enabled = true",
                             "step 2: frontmost = Editor (pid 42)",
                             "path A: last focus event's element succeeded",
                             "step 3: focused element role = text",
                             "step 4: got selected text range",
                             "step 5: AT-SPI rect (top-left origin) = (300.0, 100.0, 0.0, 20.0)",
                             "step 6: flipped to bottom-left screen coords = (300.0, 780.0, 0.0, 20.0)",
                             "caret search succeeded → (300.0, 780.0, 0.0, 20.0)",
                         }));
}

TEST(CaretLocator, AFieldWithACaretButNoBoundsForItAnchorsAtItsOwnFrame)
{
    // As a Qt 5 line edit answers: a caret offset, no rectangle for it.
    FakeTree tree;
    tree.systemWide = tree.make({QStringLiteral("text"), {}, platform::TextRange{4, 4}, std::nullopt, QRectF(220, 260, 380, 30)});
    LogCapture log("com.marbletab.app.CaretLocator");
    // The frame is flipped like a caret: 900 - 260 - 30 = 610.
    EXPECT_EQ(CaretLocator::currentAnchorRect(tree.readers()), QRectF(220, 610, 380, 30));
    EXPECT_TRUE(log.lines.contains("step 5b: using the focused element's frame"));
}

// The caller waits for no longer than the budget and then goes on without a caret. The search
// still runs to its end on the worker, and its answer arrives through the callback.
TEST(CaretLocator, TheSearchAsksFromAWorkerAndAnAnswerAfterTheBudgetIsHandedOverAsLate)
{
    struct Case {
        const char* name;
        std::chrono::milliseconds budget;
        bool answersAtOnce;
    };
    // Whatever the clock: a generous budget with a peer that answers, none with one that has not yet.
    const Case cases[] = {{"in time", std::chrono::seconds(30), true}, {"late", std::chrono::milliseconds(0), false}};
    for (const Case& c : cases) {
        FakeTree tree;
        tree.systemWide = tree.textField();
        // A copy, so that one reader can be replaced while the others go on reading the tree.
        CaretLocator::Readers readers = tree.readers();
        // The peer answers the caret's range only once the test lets it.
        auto answer = std::make_shared<QSemaphore>(c.answersAtOnce ? 1 : 0);
        // Shared with the reader, which runs on another thread, and atomic because both threads
        // touch it.
        auto askedFrom = std::make_shared<std::atomic<QThread*>>(nullptr);
        // The original reader is copied into the lambda before the assignment replaces it, so the
        // last call reaches the tree and not this lambda again.
        readers.selectedTextRange = [range = readers.selectedTextRange, answer, askedFrom](const Element& e) {
            askedFrom->store(QThread::currentThread());
            // Blocks the worker until there is a permit: one from the start in the "in time" case,
            // none in the "late" case until the test releases it.
            answer->acquire();
            return range(e);
        };
        std::optional<QRectF> late;
        QThread* handedOverOn = nullptr;
        const std::optional<QRectF> caret = CaretLocator::saneCaretWithin(readers, c.budget, [&](QRectF rect) {
            late = rect;
            handedOverOn = QThread::currentThread();
        });
        if (c.answersAtOnce) {
            EXPECT_EQ(caret, QRectF(300, 780, 0, 20)) << c.name;
        } else {
            EXPECT_FALSE(caret) << c.name;
            // Released only after the empty result has been checked, so the answer cannot come
            // before the budget is over, however slow the machine is.
            answer->release();
            ASSERT_TRUE(testsupport::waitUntil([&] { return late.has_value(); })) << c.name;
            EXPECT_EQ(*late, QRectF(300, 780, 0, 20));
            // The search ran on a worker, but the late answer must come back on the thread that
            // asked, so the callback can use its state without a lock.
            EXPECT_EQ(handedOverOn, QThread::currentThread()) << "on the main thread";
        }
        ASSERT_TRUE(testsupport::waitUntil([&] { return askedFrom->load() != nullptr; })) << c.name;
        // A peer that does not answer would otherwise block the main thread for as long as it
        // stays silent.
        EXPECT_NE(askedFrom->load(), QThread::currentThread()) << c.name << ": the peer was asked from the main thread";
    }
}

TEST(CaretLocator, FailuresFallBackToTheMouse)
{
    struct Case {
        const char* name;
        std::function<void(FakeTree&)> arrange;
        // The log line just before the one about the mouse, which tells at which step the search
        // gave up.
        QString lastStepLine;
    };
    // "No focus anywhere" needs no change, as a new tree is already in that state. The button has
    // no text range and stops at step 4. The off-screen caret flips well (900 - 100 - 20 = 780)
    // but x = 5000 lies beyond the 1440-wide screen.
    const std::vector<Case> cases{
        {"not trusted", [](FakeTree& t) { t.trusted = false; }, "step 1: accessibility bus enabled = false"},
        {"no frontmost app", [](FakeTree& t) { t.front.reset(); }, "step 2: no frontmost app"},
        {"no focus anywhere", [](FakeTree&) {}, "step 3: no focused element via any path"},
        {"a button has focus",
         [](FakeTree& t) { t.systemWide = t.make({QStringLiteral("push button"), {}, std::nullopt, std::nullopt}); },
         "step 4: selected text range → none (element doesn't expose a text range — likely non-text focus or an app "
         "without text accessibility)"},
        {"no caret bounds",
         [](FakeTree& t) { t.systemWide = t.make({{}, {}, platform::TextRange{0, 0}, std::nullopt}); },
         "step 5b: focused element's frame → none"},
        {"caret off every screen",
         [](FakeTree& t) { t.systemWide = t.make({{}, {}, platform::TextRange{0, 0}, QRectF(5000, 100, 2, 20)}); },
         "caret search returned an insane rect (5000.0, 780.0, 2.0, 20.0) — treating as failure, falling back to mouse"},
    };
    for (const Case& c : cases) {
        FakeTree tree;
        c.arrange(tree);
        LogCapture log("com.marbletab.app.CaretLocator");
        // The mouse gives a rectangle without size at its flipped position, whichever step failed.
        EXPECT_EQ(CaretLocator::currentAnchorRect(tree.readers()), QRectF(700, 800, 0, 0)) << c.name;
        // Stops the test here if the log is too short for the second-to-last line to be read.
        ASSERT_GE(log.lines.size(), 2) << c.name;
        EXPECT_EQ(log.lines[log.lines.size() - 2], c.lastStepLine) << c.name;
        EXPECT_EQ(log.lines.last(), "falling back to mouse cursor at (700.0, 800.0)") << c.name;
    }
    FakeTree untrusted;
    untrusted.trusted = false;
    LogCapture log("com.marbletab.app.CaretLocator");
    // The search itself has no mouse fallback and answers with nothing. currentAnchorRect() is
    // what adds it.
    EXPECT_FALSE(CaretLocator::axCaretRect(untrusted.readers()));
    EXPECT_EQ(log.lines, QStringList{"step 1: accessibility bus enabled = false"}) << "only the trust line";
}

// Paths A to D are tried in order and the first element found wins. Each block fills in just
// enough of the tree for one path to succeed, so the log shows the earlier ones failing.
TEST(CaretLocator, FocusPathsInTurn)
{
    // B: the application's focused element.
    {
        FakeTree tree;
        // The application names its focused element itself, while the system-wide one stays empty
        // and path A fails.
        tree.app = tree.make({QStringLiteral("application"), tree.textField()});
        LogCapture log("com.marbletab.app.CaretLocator");
        EXPECT_TRUE(CaretLocator::findFocusedElement(42, tree.readers()));
        EXPECT_EQ(log.lines, (QStringList{"path A: no focus event from the app — trying per-app",
                                          "diag: app role=application title=Editor windowsCount=0",
                                          "path B: per-app focused element succeeded"}));
    }
    // C: through the focused window.
    {
        FakeTree tree;
        tree.app = tree.make({QStringLiteral("application")});
        // The application knows its window but not its focus, so the search has to go through the
        // window.
        tree.focusedWindow = tree.make({QStringLiteral("frame"), tree.textField()});
        LogCapture log("com.marbletab.app.CaretLocator");
        EXPECT_TRUE(CaretLocator::findFocusedElement(42, tree.readers()));
        EXPECT_EQ(log.lines.last(), "path C: focused window → focused element succeeded");
    }
    // D: only the third window knows its focused element.
    {
        FakeTree tree;
        tree.app = tree.make({QStringLiteral("application")});
        // The focused window exists but has no focused element, which is logged differently from
        // having no window at all.
        tree.focusedWindow = tree.make({QStringLiteral("frame")});
        const Element field = tree.textField();
        tree.windows = {tree.make({}), tree.make({}), tree.make({{}, field})};
        LogCapture log("com.marbletab.app.CaretLocator");
        const Element found = CaretLocator::findFocusedElement(42, tree.readers());
        // Comparing handles shows it is the very element from the third window and not just one
        // that looks like it.
        EXPECT_EQ(found.handle, field.handle);
        EXPECT_EQ(log.lines, (QStringList{"path A: no focus event from the app — trying per-app",
                                          "diag: app role=application title=Editor windowsCount=3",
                                          "path B: per-app focused element returned none — trying focused window chain",
                                          "path C: focused window → focused element returned none",
                                          "path D: windows[2] focused element succeeded"}));
        // Without the third window the search still goes through both others before giving up, and
        // logs how many it saw.
        tree.windows = {tree.make({}), tree.make({})};
        log.lines.clear();
        EXPECT_FALSE(CaretLocator::findFocusedElement(42, tree.readers()));
        EXPECT_EQ(log.lines.last(), "path D: enumerated 2 windows, none yielded a focused element");
    }
    // Not on the accessibility bus at all.
    {
        FakeTree tree;
        LogCapture log("com.marbletab.app.CaretLocator");
        EXPECT_FALSE(CaretLocator::findFocusedElement(42, tree.readers()));
        EXPECT_EQ(log.lines, (QStringList{"path A: no focus event from the app — trying per-app",
                                          "diag: app role=<none> title=<none> windowsCount=<none>",
                                          "path B: per-app focused element returned none — trying focused window chain",
                                          "path C: per-app focused window returned none",
                                          "path D: no windows to enumerate"}));
    }
}

// The flip measures from the first screen. With that screen at (100, 50) and 600 high, (110, 150)
// with height 20 becomes x = 110 - 100 = 10 and y = 600 - (150 - 50) - 20 = 480.
TEST(CaretLocator, FlipAndSanity)
{
    const QList<QRectF> screens{QRectF(0, 0, 1440, 900), QRectF(1440, 0, 1024, 768)};
    EXPECT_EQ(CaretLocator::flipFromAXToScreen(QRectF(10, 100, 5, 20), screens), QRectF(10, 780, 5, 20));
    // With no screens there is no height to flip by, and the rectangle comes back unchanged.
    EXPECT_EQ(CaretLocator::flipFromAXToScreen(QRectF(10, 100, 5, 20), {}), QRectF(10, 100, 5, 20));
    // A primary screen placed away from the root origin.
    EXPECT_EQ(CaretLocator::flipFromAXToScreen(QRectF(110, 150, 5, 20), {QRectF(100, 50, 800, 600)}),
              QRectF(10, 480, 5, 20));

    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(CaretLocator::isSaneCaretRect(QRectF(100, 100, 0, 18), screens)) << "a zero-width caret";
    // The second screen spans x from 1440 to 2464, so 2000 is on it although the first screen ends
    // before that.
    EXPECT_TRUE(CaretLocator::isSaneCaretRect(QRectF(2000, 500, 2, 18), screens)) << "on the second screen";
    EXPECT_TRUE(CaretLocator::isSaneCaretRect(QRectF(-0.5, 100, 0, 10), screens)) << "within the one-point margin";
    // The margin is one point: -0.5 passes above, -1.5 does not.
    EXPECT_FALSE(CaretLocator::isSaneCaretRect(QRectF(-1.5, 100, 0, 10), screens));
    // No height is refused although no width is fine, since a caret may be a bare line but must be
    // as tall as something.
    EXPECT_FALSE(CaretLocator::isSaneCaretRect(QRectF(100, 100, 2, 0), screens));
    EXPECT_FALSE(CaretLocator::isSaneCaretRect(QRectF(inf, 100, 2, 10), screens));
    EXPECT_FALSE(CaretLocator::isSaneCaretRect(QRectF(100, nan, 2, 10), screens));
    // With no screens there is nothing for the caret to lie on.
    EXPECT_FALSE(CaretLocator::isSaneCaretRect(QRectF(100, 100, 2, 10), {}));
    EXPECT_FALSE(CaretLocator::isSaneCaretRect(QRectF(-500, -500, 2, 10), screens));
}

TEST(CaretLocator, FocusedWindowFrame)
{
    FakeTree tree;
    tree.app = tree.make({QStringLiteral("application")});
    tree.focusedWindow = tree.make({QStringLiteral("frame"), {}, std::nullopt, std::nullopt, QRectF(200, 100, 400, 300)});
    // Flipped by the window's own height: 900 - 100 - 300 = 500.
    EXPECT_EQ(CaretLocator::focusedWindowRect(tree.readers()), QRectF(200, 500, 400, 300));
    tree.trusted = false;
    EXPECT_FALSE(CaretLocator::focusedWindowRect(tree.readers()));
    // Restored so that the missing frontmost application is the only reason left for the empty
    // answer.
    tree.trusted = true;
    tree.front.reset();
    EXPECT_FALSE(CaretLocator::focusedWindowRect(tree.readers()));
}
