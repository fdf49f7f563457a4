#include "Marbletab/Services/CaretLocator.h"

#include "Platform/Logging.h"
#include "Platform/Paths.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include <cmath>

TOVAN_LOGGING_CATEGORY(lcCaretLocator, "CaretLocator")

namespace {

void log(const QString& message)
{
    qCInfo(lcCaretLocator, "%s", qUtf8Printable(message));
}

QString number(double value)
{
    return QString::number(value, 'f', 1);
}

using platform::AccessibleElement;

CaretLocator::Element wrap(const AccessibleElement& element)
{
    if (element.isNull())
        return {};
    return {std::make_shared<const AccessibleElement>(element)};
}

const AccessibleElement& unwrap(const CaretLocator::Element& element)
{
    static const AccessibleElement none;
    return element ? *static_cast<const AccessibleElement*>(element.handle.get()) : none;
}

// AT-SPI reports device pixels; Qt's screen geometry is in device-independent pixels.
std::optional<QRectF> toLogical(std::optional<QRectF> rect)
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    const double ratio = primary ? primary->devicePixelRatio() : 1.0;
    if (rect && ratio > 0 && ratio != 1.0)
        rect = QRectF(rect->x() / ratio, rect->y() / ratio, rect->width() / ratio, rect->height() / ratio);
    return rect;
}

} // namespace

CaretLocator::Readers CaretLocator::Readers::live()
{
    auto& a11y = platform::Accessibility::shared();
    Readers r;
    r.isTrusted = [&a11y] { return a11y.isTrusted(); };
    r.frontmost = [] { return platform::Workspace::shared().frontmostApplication(); };
    r.systemWideFocused = [&a11y](qint64 pid) { return wrap(a11y.lastFocusedElement(pid)); };
    r.application = [&a11y](qint64 pid) { return wrap(a11y.application(pid)); };
    r.windows = [&a11y](const Element& app) {
        std::vector<Element> result;
        for (const AccessibleElement& window : a11y.windows(unwrap(app)))
            result.push_back(wrap(window));
        return result;
    };
    r.focusedElement = [&a11y](const Element& root) { return wrap(a11y.focusedDescendant(unwrap(root))); };
    r.focusedWindow = [&a11y](const Element& app) { return wrap(a11y.activeWindow(unwrap(app))); };
    r.role = [&a11y](const Element& e) { return a11y.role(unwrap(e)); };
    r.title = [&a11y](const Element& e) { return a11y.name(unwrap(e)); };
    r.selectedTextRange = [&a11y](const Element& e) { return a11y.selectedTextRange(unwrap(e)); };
    r.boundsForRange = [&a11y](const Element& e, platform::TextRange range) {
        return toLogical(a11y.boundsForRange(unwrap(e), range));
    };
    r.frame = [&a11y](const Element& e) { return toLogical(a11y.extents(unwrap(e))); };
    r.screens = [] {
        QList<QRectF> frames;
        // Primary first, as the flip measures against it.
        if (const QScreen* primary = QGuiApplication::primaryScreen())
            frames.append(primary->geometry());
        for (const QScreen* screen : QGuiApplication::screens())
            if (screen != QGuiApplication::primaryScreen())
                frames.append(screen->geometry());
        return frames;
    };
    r.mouseLocation = [] { return QPointF(QCursor::pos()); };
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

std::optional<QRectF> CaretLocator::axCaretRect()
{
    return axCaretRect(Readers::live());
}

std::optional<QRectF> CaretLocator::axCaretRect(const Readers& r)
{
    const bool trusted = r.isTrusted();
    log(QStringLiteral("step 1: AXIsProcessTrusted = ") + (trusted ? u"true" : u"false"));
    if (!trusted)
        return std::nullopt;

    const std::optional<platform::RunningApp> app = r.frontmost();
    if (!app) {
        log(QStringLiteral("step 2: no frontmost app"));
        return std::nullopt;
    }
    log(QStringLiteral("step 2: frontmost = ") + app->appId.value_or(QStringLiteral("<no bundle id>")) +
        QStringLiteral(" (pid ") + QString::number(app->pid) + u')');

    const Element element = findFocusedElement(app->pid, r);
    if (!element) {
        log(QStringLiteral("step 3: no focused element via any path"));
        return std::nullopt;
    }
    log(QStringLiteral("step 3: focused element role = ") + r.role(element).value_or(QStringLiteral("<no role>")));

    const std::optional<platform::TextRange> range = r.selectedTextRange(element);
    if (!range) {
        log(QStringLiteral("step 4: kAXSelectedTextRangeAttribute → nil (element doesn't expose a text range — "
                           "likely non-text focus or Electron)"));
        return std::nullopt;
    }
    log(QStringLiteral("step 4: got selected text range"));

    const std::optional<QRectF> bounds = r.boundsForRange(element, *range);
    if (!bounds) {
        log(QStringLiteral("step 5: kAXBoundsForRangeParameterizedAttribute → nil (element doesn't expose caret bounds)"));
        return std::nullopt;
    }
    log(QStringLiteral("step 5: AX rect (top-left origin) = ") + describe(*bounds));
    const QRectF flipped = flipFromAXToScreen(*bounds, r.screens());
    log(QStringLiteral("step 6: flipped to AppKit coords = ") + describe(flipped));
    return flipped;
}

CaretLocator::Element CaretLocator::findFocusedElement(qint64 pid, const Readers& r)
{
    if (Element focused = r.systemWideFocused(pid)) {
        log(QStringLiteral("path A: systemWide kAXFocusedUIElementAttribute succeeded"));
        return focused;
    }
    log(QStringLiteral("path A: systemWide returned nil — trying per-app"));

    const Element app = r.application(pid);
    std::optional<QString> role, title;
    std::optional<std::vector<Element>> windows;
    if (app) {
        role = r.role(app);
        title = r.title(app);
        windows = r.windows(app);
    }
    const QString nil = QStringLiteral("<nil>");
    log(QStringLiteral("diag: app role=") + role.value_or(nil) + QStringLiteral(" title=") + title.value_or(nil) +
        QStringLiteral(" windowsCount=") + (windows ? QString::number(windows->size()) : nil));

    if (Element focused = app ? r.focusedElement(app) : Element{}) {
        log(QStringLiteral("path B: per-app kAXFocusedUIElementAttribute succeeded"));
        return focused;
    }
    log(QStringLiteral("path B: per-app focusedUIElement returned nil — trying focused window chain"));

    if (const Element window = app ? r.focusedWindow(app) : Element{}) {
        if (Element focused = r.focusedElement(window)) {
            log(QStringLiteral("path C: focusedWindow → focusedUIElement succeeded"));
            return focused;
        }
        log(QStringLiteral("path C: focusedWindow → focusedUIElement returned nil"));
    } else {
        log(QStringLiteral("path C: per-app focusedWindow returned nil"));
    }

    if (!windows || windows->empty()) {
        log(QStringLiteral("path D: no windows array to enumerate"));
        return {};
    }
    for (size_t i = 0; i < windows->size(); ++i) {
        if (Element focused = r.focusedElement((*windows)[i])) {
            log(QStringLiteral("path D: windows[") + QString::number(i) + QStringLiteral("].focusedUIElement succeeded"));
            return focused;
        }
    }
    log(QStringLiteral("path D: enumerated ") + QString::number(windows->size()) +
        QStringLiteral(" windows, none yielded a focused element"));
    return {};
}

QRectF CaretLocator::flipFromAXToScreen(const QRectF& rect)
{
    return flipFromAXToScreen(rect, Readers::live().screens());
}

QRectF CaretLocator::flipFromAXToScreen(const QRectF& rect, const QList<QRectF>& screens)
{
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
    return isSaneCaretRect(rect, Readers::live().screens());
}

bool CaretLocator::isSaneCaretRect(const QRectF& rect, const QList<QRectF>& screens)
{
    if (!std::isfinite(rect.x()) || !std::isfinite(rect.y()) || !std::isfinite(rect.width()) ||
        !std::isfinite(rect.height()) || !(rect.height() > 0))
        return false;
    const QRectF grown = rect.adjusted(-1, -1, 1, 1);
    for (const QRectF& screen : screens)
        if (grown.intersects(flipFromAXToScreen(screen, screens)))
            return true;
    return false;
}

QRectF CaretLocator::currentAnchorRect()
{
    return currentAnchorRect(Readers::live());
}

QRectF CaretLocator::currentAnchorRect(const Readers& r)
{
    const std::optional<QRectF> caret = axCaretRect(r);
    const QList<QRectF> screens = r.screens();
    if (caret) {
        if (isSaneCaretRect(*caret, screens)) {
            log(QStringLiteral("axCaretRect succeeded → ") + describe(*caret));
            return *caret;
        }
        log(QStringLiteral("axCaretRect returned an insane rect ") + describe(*caret) +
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

bool CaretLocator::isRunningUnderXCTest()
{
    return platform::isTestRun();
}
