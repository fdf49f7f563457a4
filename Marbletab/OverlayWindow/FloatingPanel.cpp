#include "Marbletab/OverlayWindow/FloatingPanel.h"

#include "Marbletab/Utilities/RoundedWindowMask.h"
#include "Platform/WindowSystem.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QWindow>

// Draws the hairline above the content, as a layer border would; transparent to the mouse.
class FloatingPanel::BorderLayer : public QWidget {
public:
    explicit BorderLayer(FloatingPanel* panel)
        : QWidget(panel), panel_(panel)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!panel_->borderColor_.isValid())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(panel_->borderColor_, 1));
        const qreal r = panel_->cornerRadius_;
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), r, r);
    }

private:
    FloatingPanel* panel_;
};

FloatingPanel::FloatingPanel(qreal cornerRadius, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , cornerRadius_(cornerRadius)
    , border_(new BorderLayer(this))
{
    // An ARGB window, so corners and glass can be translucent wherever a compositor runs.
    setAttribute(Qt::WA_TranslucentBackground);
    // Shown without taking the focus; showing with the keyboard asks for it explicitly.
    setAttribute(Qt::WA_ShowWithoutActivating);
    keyRetry_.setInterval(kKeyRetryInterval);
    connect(&keyRetry_, &QTimer::timeout, this, &FloatingPanel::retryKey);
    updateMask();
}

void FloatingPanel::setLevel(int level)
{
    level_ = level;
    const bool floating = level >= kFloatingLevel;
    // Changing a created window's widget flags would re-create it; the window's own flag is
    // changed in place.
    if (QWindow* window = windowHandle())
        window->setFlag(Qt::WindowStaysOnTopHint, floating);
    else
        setWindowFlag(Qt::WindowStaysOnTopHint, floating);
}

void FloatingPanel::setBorderColor(const QColor& color)
{
    if (borderColor_ == color)
        return;
    borderColor_ = color;
    border_->update();
}

void FloatingPanel::setBackdrop(const QColor& opaqueFill, const QColor& glassFill)
{
    opaqueFill_ = opaqueFill;
    glassFill_ = glassFill;
    update();
}

void FloatingPanel::setGlass(bool on)
{
    if (glass_ == on)
        return;
    glass_ = on;
    update();
}

void FloatingPanel::setCompositing(bool on)
{
    if (compositing_ == on)
        return;
    compositing_ = on;
    updateMask();
    update();
}

void FloatingPanel::setClipsContent(bool on)
{
    clipsContent_ = on;
    updateMask();
}

void FloatingPanel::orderFront(bool makeKey)
{
    show();
    raise();
    platform::WindowSystem::keepOnAllDesktops(windowHandle());
    keyRequests_ = 0;
    if (!makeKey) {
        keyRetry_.stop();
        return;
    }
    activateWindow();
    platform::WindowSystem::activate(windowHandle());
    // The window manager can lose the request, for example while the hot key's grab ends just as
    // it maps the window: asked again until the focus arrives.
    keyRetry_.start();
}

void FloatingPanel::retryKey()
{
    if (!isVisible() || isActiveWindow() || ++keyRequests_ > kKeyRequestLimit) {
        keyRetry_.stop();
        return;
    }
    // Shown again soon after it was hidden, the window can get the focus while Qt still counts it
    // as the focus window from before: Qt then never activates its widget.
    if (QGuiApplication::focusWindow() == windowHandle()) {
        QApplication::setActiveWindow(this);
        return;
    }
    platform::WindowSystem::activate(windowHandle());
}

void FloatingPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const QColor fill = glass_ ? glassFill_ : opaqueFill_;
    const QColor shown = fill.isValid() ? fill : palette().color(QPalette::Window);
    if (isMasked()) {
        // The mask cuts the corners; every pixel inside it is opaque, the rounded edge included
        // (without a compositor a translucent pixel shows black).
        painter.fillRect(rect(), shown);
        return;
    }
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), cornerRadius_, cornerRadius_);
    painter.fillPath(shape, shown);
}

void FloatingPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    border_->setGeometry(rect());
    updateMask();
}

void FloatingPanel::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange) {
        // Once it has the focus the retries are over: wherever the user takes it next is theirs.
        if (isActiveWindow())
            keyRetry_.stop();
        Q_EMIT keyStatusChanged(isActiveWindow());
    }
}

void FloatingPanel::raiseChrome()
{
    border_->raise();
}

void FloatingPanel::updateMask()
{
    if (!isMasked()) {
        clearMask();
        return;
    }
    setMask(RoundedWindowMask::region(rect(), cornerRadius_));
}
