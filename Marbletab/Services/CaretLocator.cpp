/*
 * Finds where the text caret of the frontmost application is on screen, so that something can be
 * placed beside it. Readers::live() gathers the screens, mouse and focus on the calling thread,
 * and axCaretRect() then asks the accessibility bus through those readers, normally on a pool
 * thread. Rectangles arrive with a top-left origin and leave with a bottom-left one, measured
 * against the primary screen. The caller waits for a limited time; after that it gets no caret, or
 * the mouse position as an anchor, and a caret found later goes to its callback on the main
 * thread.
 */
#include "Marbletab/Services/CaretLocator.h"

#include "Platform/Logging.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QThreadPool>

#include <cmath>
#include <condition_variable>
#include <mutex>

#include <unistd.h>

TOVAN_LOGGING_CATEGORY(lcCaretLocator, "CaretLocator")

namespace {

// The message is passed as an argument and not as the format, so a percent sign in a window title
// is printed as it is.
void log(const QString& message)
{
    qCInfo(lcCaretLocator, "%s", qUtf8Printable(message));
}

QString number(double value)
{
    return QString::number(value, 'f', 1);
}

using platform::AccessibleElement;

// A null element becomes an empty handle, so callers can test any Element as a condition.
// Otherwise the handle owns a copy, which lets it travel between threads and outlive the original.
CaretLocator::Element wrap(const AccessibleElement& element)
{
    if (element.isNull())
        return {};
    return {std::make_shared<const AccessibleElement>(element)};
}

// The cast holds only for handles made by wrap(), so elements from other readers must not be
// passed to the live ones. The reference is valid as long as the Element keeps its handle; an
// empty one gives the shared null element.
const AccessibleElement& unwrap(const CaretLocator::Element& element)
{
    static const AccessibleElement none;
    return element ? *static_cast<const AccessibleElement*>(element.handle.get()) : none;
}

// AT-SPI reports device pixels; Qt's screen geometry is in device-independent pixels.
std::optional<QRectF> toLogical(std::optional<QRectF> rect, double ratio)
{
    // With a ratio of 2, (200, 100, 4, 40) becomes (100, 50, 2, 20). A ratio of zero or less
    // leaves the rectangle alone instead of dividing by it.
    if (rect && ratio > 0 && ratio != 1.0)
        rect = QRectF(rect->x() / ratio, rect->y() / ratio, rect->width() / ratio, rect->height() / ratio);
    return rect;
}

// Primary first, as the flip measures against it.
QList<QRectF> screenFrames()
{
    QList<QRectF> frames;
    if (const QScreen* primary = QGuiApplication::primaryScreen())
        frames.append(primary->geometry());
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen != QGuiApplication::primaryScreen())
            frames.append(screen->geometry());
    return frames;
}

// Caret searches wait here: a hung application holds one of these threads for a call's timeout,
// never a thread of the shared pool.
QThreadPool& searchThreads()
{
    // Created on first use and never deleted, because the destructor of a QThreadPool waits for
    // its running work and a hung search would hold up the exit. With two threads busy, a third
    // search waits its turn, and that wait counts against its caller's budget.
    static QThreadPool* pool = [] {
        auto* threads = new QThreadPool;
        threads->setMaxThreadCount(2);
        return threads;
    }();
    return *pool;
}

} // namespace

// Call this on the main thread: it reads the screens, the cursor and the frontmost application
// through Qt and the platform. Those values are captured by copy, so the readers can later run on
// a search thread without touching the GUI classes, and one search sees the same screens
// throughout. The accessibility calls are made only when a reader is invoked.
CaretLocator::Readers CaretLocator::Readers::live()
{
    auto& a11y = platform::Accessibility::shared();
    std::optional<platform::RunningApp> front = platform::Workspace::shared().frontmostApplication();
    // This application would have to answer on the thread that waits for the answer.
    if (front && front->pid == qint64(::getpid())) {
        log(QStringLiteral("frontmost is this application: no caret search"));
        front.reset();
    }
    const AccessibleElement focused = front ? a11y.lastFocusedElement(front->pid) : AccessibleElement();
    const QList<QRectF> screens = screenFrames();
    const QPointF mouse(QCursor::pos());
    const QScreen* primary = QGuiApplication::primaryScreen();
    const double ratio = primary ? primary->devicePixelRatio() : 1.0;

    Readers r;
    r.isTrusted = [&a11y] { return a11y.isTrusted(); };
    r.frontmost = [front] { return front; };
    // The remembered element answers only for the process it belongs to; for another pid the
    // search goes on to the slower paths.
    r.systemWideFocused = [focused](qint64 pid) { return focused.pid() == pid ? wrap(focused) : Element{}; };
    r.application = [&a11y](qint64 pid) { return wrap(a11y.application(pid)); };
    r.windows = [&a11y](const Element& app) {
        std::vector<Element> result;
        for (const AccessibleElement& window : a11y.windows(unwrap(app)))
            result.push_back(wrap(window));
        return result;
    };
    // The root may be an application or one of its windows; findFocusedElement() uses this reader
    // for both.
    r.focusedElement = [&a11y](const Element& root) { return wrap(a11y.focusedDescendant(unwrap(root))); };
    r.focusedWindow = [&a11y](const Element& app) { return wrap(a11y.activeWindow(unwrap(app))); };
    r.role = [&a11y](const Element& e) { return a11y.role(unwrap(e)); };
    r.title = [&a11y](const Element& e) { return a11y.name(unwrap(e)); };
    r.selectedTextRange = [&a11y](const Element& e) { return a11y.selectedTextRange(unwrap(e)); };
    // Bounds and frames are converted here, so everything after the readers works in the units of
    // screenFrames().
    r.boundsForRange = [&a11y, ratio](const Element& e, platform::TextRange range) {
        return toLogical(a11y.boundsForRange(unwrap(e), range), ratio);
    };
    r.frame = [&a11y, ratio](const Element& e) { return toLogical(a11y.extents(unwrap(e)), ratio); };
    r.screens = [screens] { return screens; };
    r.mouseLocation = [mouse] { return mouse; };
    return r;
}

QString CaretLocator::describe(const QRectF& rect)
{
    return u'(' + number(rect.x()) + u", " + number(rect.y()) + u", " + number(rect.width()) + u", " +
           number(rect.height()) + u')';
}

QString CaretLocator::describe(const QPointF& point)
{
    return u'(' + number(point.x()) + u", " + number(point.y()) + u')';
}

// Each step needs the result of the one before, and the first that fails ends the search with no
// value. The calls can block on the other application, hence the search thread. The result is not
// yet checked against the screens; callers do that with isSaneCaretRect().
std::optional<QRectF> CaretLocator::axCaretRect(const Readers& r)
{
    const bool trusted = r.isTrusted();
    log(trusted ? QStringLiteral("step 1: accessibility bus enabled = true")
                : QStringLiteral("step 1: accessibility bus enabled = false"));
    if (!trusted)
        return std::nullopt;

    const std::optional<platform::RunningApp> app = r.frontmost();
    if (!app) {
        log(QStringLiteral("step 2: no frontmost app"));
        return std::nullopt;
    }
    log(QStringLiteral("step 2: frontmost = ") + app->appId.value_or(QStringLiteral("<no window class>")) +
        QStringLiteral(" (pid ") + QString::number(app->pid) + u')');

    const Element element = findFocusedElement(app->pid, r);
    if (!element) {
        log(QStringLiteral("step 3: no focused element via any path"));
        return std::nullopt;
    }
    log(QStringLiteral("step 3: focused element role = ") + r.role(element).value_or(QStringLiteral("<no role>")));

    const std::optional<platform::TextRange> range = r.selectedTextRange(element);
    if (!range) {
        log(QStringLiteral("step 4: selected text range → none (element doesn't expose a text range — "
                           "likely non-text focus or an app without text accessibility)"));
        return std::nullopt;
    }
    log(QStringLiteral("step 4: got selected text range"));

    // Only missing bounds lead to the element's frame. Bounds that are present but have no height
    // are passed on and left for isSaneCaretRect() to reject.
    std::optional<QRectF> bounds = r.boundsForRange(element, *range);
    if (!bounds) {
        log(QStringLiteral("step 5: bounds of the text range → none (element doesn't expose caret bounds)"));
        // Some toolkits (Qt 5) have a caret but no bounds for it: the field itself is still
        // nearer than the mouse.
        bounds = r.frame(element);
        // Written as a negated comparison so that a height of NaN is refused along with zero and
        // negative ones.
        if (!bounds || !(bounds->height() > 0)) {
            log(QStringLiteral("step 5b: focused element's frame → none"));
            return std::nullopt;
        }
        log(QStringLiteral("step 5b: using the focused element's frame"));
    }
    log(QStringLiteral("step 5: AT-SPI rect (top-left origin) = ") + describe(*bounds));
    const QRectF flipped = flipFromAXToScreen(*bounds, r.screens());
    log(QStringLiteral("step 6: flipped to bottom-left screen coords = ") + describe(flipped));
    return flipped;
}

// Tries four paths and returns the first element found: the last focus event, the application's
// own focused element, that of its active window, then that of each window in turn. The first
// needs no search through the application, which is why it comes before the others.
CaretLocator::Element CaretLocator::findFocusedElement(qint64 pid, const Readers& r)
{
    if (Element focused = r.systemWideFocused(pid)) {
        log(QStringLiteral("path A: last focus event's element succeeded"));
        return focused;
    }
    log(QStringLiteral("path A: no focus event from the app — trying per-app"));

    const Element app = r.application(pid);
    std::optional<QString> role, title;
    // No value means there was no application to ask, while an empty list means it reported no
    // windows. The log tells them apart, and path D reuses the list without asking again.
    std::optional<std::vector<Element>> windows;
    if (app) {
        role = r.role(app);
        title = r.title(app);
        windows = r.windows(app);
    }
    const QString none = QStringLiteral("<none>");
    log(QStringLiteral("diag: app role=") + role.value_or(none) + QStringLiteral(" title=") + title.value_or(none) +
        QStringLiteral(" windowsCount=") + (windows ? QString::number(windows->size()) : none));

    if (Element focused = app ? r.focusedElement(app) : Element{}) {
        log(QStringLiteral("path B: per-app focused element succeeded"));
        return focused;
    }
    log(QStringLiteral("path B: per-app focused element returned none — trying focused window chain"));

    if (const Element window = app ? r.focusedWindow(app) : Element{}) {
        if (Element focused = r.focusedElement(window)) {
            log(QStringLiteral("path C: focused window → focused element succeeded"));
            return focused;
        }
        log(QStringLiteral("path C: focused window → focused element returned none"));
    } else {
        log(QStringLiteral("path C: per-app focused window returned none"));
    }

    // Also the way out when the application element was empty, since paths B and C are then
    // skipped and the list was never read.
    if (!windows || windows->empty()) {
        log(QStringLiteral("path D: no windows to enumerate"));
        return {};
    }
    for (size_t i = 0; i < windows->size(); ++i) {
        if (Element focused = r.focusedElement((*windows)[i])) {
            log(QStringLiteral("path D: windows[") + QString::number(i) + QStringLiteral("] focused element succeeded"));
            return focused;
        }
    }
    log(QStringLiteral("path D: enumerated ") + QString::number(windows->size()) +
        QStringLiteral(" windows, none yielded a focused element"));
    return {};
}

QRectF CaretLocator::flipFromAXToScreen(const QRectF& rect)
{
    return flipFromAXToScreen(rect, screenFrames());
}

// Turns a top-left origin into a bottom-left one; `screens` must have the primary screen first. On
// a 1920x1080 primary at (0, 0), a caret at (100, 200) sized 2x20 gets y = 1080 - 200 - 20 = 860,
// its lower edge counted from the bottom. With the primary at (0, 0), flipping a second time gives
// the first rectangle back.
QRectF CaretLocator::flipFromAXToScreen(const QRectF& rect, const QList<QRectF>& screens)
{
    // Without a screen there is no height to measure against, so the rectangle comes back
    // unflipped.
    if (screens.isEmpty())
        return rect;
    // Root coordinates count from the primary screen's top-left corner once translated.
    const QRectF& primary = screens.first();
    const double width = std::abs(rect.width());
    const double height = std::abs(rect.height());
    return QRectF(rect.x() - primary.x(), primary.height() - (rect.y() - primary.y()) - height, width, height);
}

bool CaretLocator::isSaneCaretRect(const QRectF& rect)
{
    return isSaneCaretRect(rect, screenFrames());
}

// Expects a rectangle that is already flipped. It passes if it touches at least one screen, so
// with no screens nothing passes.
bool CaretLocator::isSaneCaretRect(const QRectF& rect, const QList<QRectF>& screens)
{
    // Infinite or NaN values are refused before the geometry below, where comparisons with them
    // would mean nothing. A width of zero is allowed, as a caret may be reported as a bare line.
    if (!std::isfinite(rect.x()) || !std::isfinite(rect.y()) || !std::isfinite(rect.width()) ||
        !std::isfinite(rect.height()) || !(rect.height() > 0))
        return false;
    // QRectF::intersects() is false for a rectangle without width, so a thin caret needs this
    // margin to count. It also admits a caret lying just on a screen's edge.
    const QRectF grown = rect.adjusted(-1, -1, 1, 1);
    // The screens are in top-left coordinates and have to be flipped like the caret. A 1280x720
    // screen directly below a 1080-high primary starts at y = 1080 and flips to 1080 - 1080 - 720
    // = -720.
    for (const QRectF& screen : screens)
        if (grown.intersects(flipFromAXToScreen(screen, screens)))
            return true;
    return false;
}

// Blocks the calling thread for up to `budget`. No value can mean that no caret was found or that
// the search is still running; only in the second case may `lateCaret` follow.
std::optional<QRectF> CaretLocator::currentCaretRect(std::chrono::milliseconds budget,
                                                     std::function<void(QRectF caret)> lateCaret)
{
    Readers readers = Readers::live();
    // No application to ask: no search, no wait.
    if (!readers.frontmost())
        return std::nullopt;
    return saneCaretWithin(std::move(readers), budget, std::move(lateCaret));
}

// Gives a rectangle in every case: the caret, or an empty one at the mouse. After the mouse was
// returned, `lateCaret` may still bring the real caret, so a caller can move what it placed.
QRectF CaretLocator::currentAnchorRect(std::chrono::milliseconds budget, std::function<void(QRectF caret)> lateCaret)
{
    if (const std::optional<QRectF> caret = currentCaretRect(budget, std::move(lateCaret)))
        return *caret;
    // A size of zero makes the flip act on the point alone: on a 1080-high primary at (0, 0), a
    // mouse at y = 300 gives 780.
    const QPointF mouse = flipFromAXToScreen(QRectF(QCursor::pos(), QSizeF(0, 0))).topLeft();
    log(QStringLiteral("falling back to mouse cursor at ") + describe(mouse));
    return QRectF(mouse, QSizeF(0, 0));
}

// Must run on the main thread, because waitedInVain has no lock and relies on being written here
// and read in a call queued to that same thread.
std::optional<QRectF> CaretLocator::saneCaretWithin(Readers readers, std::chrono::milliseconds budget,
                                                    std::function<void(QRectF caret)> lateCaret)
{
    // Shared by the waiting caller and the search, so it stays alive when the caller gives up
    // first. The mutex guards `done` and `caret`.
    struct Search {
        std::mutex mutex;
        std::condition_variable answered;
        bool done = false;
        bool waitedInVain = false; // main thread only
        std::optional<QRectF> caret;
    };
    auto search = std::make_shared<Search>();
    searchThreads().start([search, readers = std::move(readers), lateCaret = std::move(lateCaret)] {
        std::optional<QRectF> caret = axCaretRect(readers);
        if (caret && !isSaneCaretRect(*caret, readers.screens())) {
            log(QStringLiteral("caret search returned an insane rect ") + describe(*caret) +
                QStringLiteral(" — treating as failure"));
            caret.reset();
        } else if (caret) {
            log(QStringLiteral("caret search succeeded → ") + describe(*caret));
        }
        {
            const std::lock_guard lock(search->mutex);
            search->caret = caret;
            search->done = true;
        }
        search->answered.notify_all();
        // Posted even when the answer was in time, since this thread cannot tell whether the
        // caller is still waiting. The queued call runs only after the caller has returned to the
        // event loop, when waitedInVain is settled, so a caret already returned is not delivered
        // twice.
        if (caret && lateCaret)
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [search, lateCaret, caret] {
                    if (search->waitedInVain)
                        lateCaret(*caret);
                },
                Qt::QueuedConnection);
    });
    std::unique_lock lock(search->mutex);
    // The predicate covers a search that finished before the wait began, as well as a wake-up
    // without an answer. A search that ended without a usable caret also ends the wait at once,
    // with no value.
    if (search->answered.wait_for(lock, budget, [&search] { return search->done; }))
        return search->caret;
    log(QStringLiteral("no caret within ") + QString::number(budget.count()) + QStringLiteral(" ms"));
    search->waitedInVain = true;
    return std::nullopt;
}

// Runs the search on the calling thread with the readers given and sets no time limit, unlike the
// overload with a budget. The screens are read once, so the check and the mouse's flip use the
// same layout.
QRectF CaretLocator::currentAnchorRect(const Readers& r)
{
    const std::optional<QRectF> caret = axCaretRect(r);
    const QList<QRectF> screens = r.screens();
    if (caret) {
        if (isSaneCaretRect(*caret, screens)) {
            log(QStringLiteral("caret search succeeded → ") + describe(*caret));
            return *caret;
        }
        log(QStringLiteral("caret search returned an insane rect ") + describe(*caret) +
            QStringLiteral(" — treating as failure, falling back to mouse"));
    }
    const QPointF mouse = flipFromAXToScreen(QRectF(r.mouseLocation(), QSizeF(0, 0)), screens).topLeft();
    log(QStringLiteral("falling back to mouse cursor at ") + describe(mouse));
    return QRectF(mouse, QSizeF(0, 0));
}

std::optional<QRectF> CaretLocator::focusedWindowRect()
{
    return focusedWindowRect(Readers::live());
}

// Gives the active window's frame in bottom-left coordinates, or no value as soon as a step has no
// answer. It asks the application directly on the calling thread, with no budget, and does not
// check that the frame lies on a screen.
std::optional<QRectF> CaretLocator::focusedWindowRect(const Readers& r)
{
    if (!r.isTrusted())
        return std::nullopt;
    const std::optional<platform::RunningApp> app = r.frontmost();
    if (!app)
        return std::nullopt;
    const Element application = r.application(app->pid);
    const Element window = application ? r.focusedWindow(application) : Element{};
    if (!window)
        return std::nullopt;
    const std::optional<QRectF> frame = r.frame(window);
    if (!frame)
        return std::nullopt;
    return flipFromAXToScreen(*frame, r.screens());
}
