#include "Marbletab/OverlayWindow/OverlayWindowStacking.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

// The window's own flag, changed in place: a widget's flags changed after creation would
// re-create its window.
void setFloating(QWidget* window, bool floating)
{
    if (QWindow* handle = window->windowHandle())
        handle->setFlag(Qt::WindowStaysOnTopHint, floating);
}

} // namespace

OverlayWindowStacking::OverlayWindowStacking(QWidget* overlay, std::function<void()> takeKeyboard,
                                             std::function<void()> keyboardLeft,
                                             WindowManagerHandOver::Dependencies handOver, QObject* parent)
    : QObject(parent)
    , overlay_(overlay)
    , takeKeyboard_(std::move(takeKeyboard))
    , keyboardLeft_(std::move(keyboardLeft))
    , handOver_(std::move(handOver))
{
    qApp->installEventFilter(this);
    // The application without the keyboard a moment later, not just between two of its windows.
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* focus) {
        if (focus || !handOver_.isRunning())
            return;
        QTimer::singleShot(kFocusSettleMs, this, [this] {
            if (!QGuiApplication::focusWindow())
                takeKeyboardBack();
        });
    });
}

OverlayWindowStacking::~OverlayWindowStacking()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

bool OverlayWindowStacking::floatsAboveOverlay(const QWidget& window, const QWidget& overlay)
{
    if (&window == &overlay || !window.isWindow())
        return false;
    const Qt::WindowType type = window.windowType();
    return type == Qt::Window || type == Qt::Dialog || type == Qt::Sheet;
}

QList<QWidget*> OverlayWindowStacking::floatingWindows() const
{
    QList<QWidget*> windows;
    for (const QPointer<QWidget>& window : lifted_)
        if (window && window->isVisible())
            windows.push_back(window);
    return windows;
}

bool OverlayWindowStacking::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if ((type != QEvent::Show && type != QEvent::Hide && type != QEvent::WindowActivate) || !watched->isWidgetType()
        || !overlay_)
        return false;
    auto* window = static_cast<QWidget*>(watched);
    if (window == overlay_) {
        if (type == QEvent::Hide)
            settleAll();
        return false;
    }
    if (!floatsAboveOverlay(*window, *overlay_))
        return false;
    if (type == QEvent::Hide)
        windowHidden(window);
    else if (!overlay_->isVisible())
        return false;
    else if (type == QEvent::WindowActivate && handOver_.isRunning() && !isLifted(window))
        activatedAfterClose(window);
    else
        lift(window);
    return false;
}

void OverlayWindowStacking::activatedAfterClose(QWidget* window)
{
    // Answered on the next turn, outside the event: the answer reads the desktop's news first.
    QTimer::singleShot(0, this, [this, window = QPointer<QWidget>(window)] {
        if (handOver_.keyboardComesBack())
            takeKeyboardBack(); // the window manager handing the keyboard on
        else if (window && window->isVisible() && overlay_ && overlay_->isVisible())
            lift(window); // the user's choice
    });
}

void OverlayWindowStacking::lift(QWidget* window)
{
    // Shown, the window is mapped floating; brought forward, it moves up to the floating
    // windows. Raised after that, it lies above the overlay.
    // Another window comes up over the overlay: the keyboard is its now.
    handOver_.end();
    window->winId();
    setFloating(window, true);
    window->raise();
    if (!isLifted(window))
        lifted_.push_back(window);
}

bool OverlayWindowStacking::isLifted(const QWidget* window) const
{
    for (const QPointer<QWidget>& known : lifted_)
        if (known == window)
            return true;
    return false;
}

void OverlayWindowStacking::windowHidden(QWidget* window)
{
    if (!isLifted(window))
        return;
    // Once the window is gone: the window manager gives the keyboard to whatever lies below,
    // which is not the overlay (it takes no focus it is not asked to take), and may do so after
    // the overlay took it: taken back for a moment after, too, unless the user went elsewhere.
    handOver_.windowClosed();
    QTimer::singleShot(0, this, &OverlayWindowStacking::takeKeyboardBack);
}

void OverlayWindowStacking::takeKeyboardBack()
{
    if (!overlay_ || !overlay_->isVisible() || !floatingWindows().isEmpty())
        return;
    if (handOver_.keyboardComesBack()) {
        if (takeKeyboard_)
            takeKeyboard_();
    } else if (handOver_.isRunning() && keyboardLeft_) {
        // Also when the overlay never had the keyboard again after the close.
        keyboardLeft_();
    }
}

void OverlayWindowStacking::settleAll()
{
    handOver_.end();
    for (const QPointer<QWidget>& window : std::exchange(lifted_, {}))
        if (window)
            setFloating(window, window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}
