/*
 * Runs the pulse behind one control, driven by the router's deep-link request and by the control's
 * own events. run() lights the glow if the pending anchor is this one; the end of the rise starts
 * the hold timer, and that timer starts the fade. A separate timer, counted from run(), clears the
 * pending anchor. The glow is a child of the host rather than of the control, so an event filter
 * keeps its place and visibility in step with the control.
 */
#include "Marbletab/Views/Settings/SettingsHighlight.h"

#include "Marbletab/Views/Settings/SettingsRouter.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace {

// Dynamic properties let anchor() and isHost() work on a widget of any class.
const char* const kAnchorProperty = "tovanSettingsAnchor";
const char* const kHostProperty = "tovanSettingsHighlightHost";
// How far the glow reaches beyond the control.
const QMargins kReach(10, 4, 10, 4);

// The nearest widget around the control that leaves room for the glow on every side (a form
// section's card, a tab's own page), so a row that fits the control tightly does not cut it off.
QWidget* hostFor(QWidget* control)
{
    // The control must already have a parent. If no ancestor is marked as host, the walk ends at
    // the topmost one.
    QWidget* host = control->parentWidget();
    while (host->parentWidget() && !SettingsHighlight::isHost(host))
        host = host->parentWidget();
    return host;
}

} // namespace

// The host owns the returned glow, which is also deleted when the control goes.
SettingsHighlight* SettingsHighlight::attach(QWidget* control, const QString& id, SettingsRouter& router)
{
    return new SettingsHighlight(control, id, router);
}

void SettingsHighlight::makeHost(QWidget* widget)
{
    widget->setProperty(kHostProperty, true);
}

bool SettingsHighlight::isHost(const QWidget* widget)
{
    return widget->property(kHostProperty).toBool();
}

QString SettingsHighlight::anchor(const QWidget* control)
{
    return control ? control->property(kAnchorProperty).toString() : QString();
}

SettingsHighlight::SettingsHighlight(QWidget* control, QString id, SettingsRouter& router)
    : QWidget(hostFor(control))
    , control_(control)
    , id_(std::move(id))
    , router_(router)
    , animation_(new QVariantAnimation(this))
{
    control->setProperty(kAnchorProperty, id_);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    // Puts the glow beneath its siblings in the host, so it does not cover the control.
    lower();
    fade_.setSingleShot(true);
    clear_.setSingleShot(true);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) { setOpacity(value.toDouble()); });
    // The hold counts from the moment the glow is lit, so a busy moment that delays the rise does
    // not start the fade before the glow ever showed.
    connect(animation_, &QVariantAnimation::finished, this, [this] {
        // finished also comes at the end of the fade, when the opacity is 0, and must not start
        // another one. After the rise, the hold is 700 - 200 = 500 ms.
        if (opacity_ >= litOpacity)
            fade_.start(fadeStartMs - riseMs);
    });
    connect(&fade_, &QTimer::timeout, this, [this] { animateTo(0.0, fadeMs, false); });
    connect(&clear_, &QTimer::timeout, this, [this] {
        // A newer deep link has renewed the request since run() recorded it, and its anchor must
        // stay pending.
        if (router_.highlightRequest() == request_)
            router_.setPendingHighlight(std::nullopt);
    });
    // Listens to the request and not to the pending anchor, because a second link to the same
    // anchor leaves the anchor unchanged yet must pulse again.
    connect(&router_, &SettingsRouter::highlightRequestChanged, this, &SettingsHighlight::run);
    // Needed because the glow is not a child of the control and would otherwise outlive it.
    connect(control, &QObject::destroyed, this, &QObject::deleteLater);
    // The control and every widget between it and the host move it.
    for (QWidget* w = control; w && w != parentWidget(); w = w->parentWidget())
        w->installEventFilter(this);
    follow();
    // isVisibleTo() disregards whether the host itself is shown, so a glow built on a hidden page
    // is ready when the page appears. The pulse needs the control really on screen; otherwise it
    // waits for the Show event.
    setVisible(control->isVisibleTo(parentWidget()));
    if (control->isVisible())
        run();
}

void SettingsHighlight::run()
{
    // Comes before the test, so a link to another anchor also puts out this glow.
    cancel();
    if (!control_ || !control_->isVisible() || router_.pendingHighlight() != id_)
        return;
    request_ = router_.highlightRequest();
    animateTo(litOpacity, riseMs, true);
    clear_.start(clearMs);
}

void SettingsHighlight::cancel()
{
    animation_->stop();
    fade_.stop();
    clear_.stop();
    setOpacity(0.0);
}

void SettingsHighlight::animateTo(double opacity, int ms, bool easeOut)
{
    animation_->stop();
    // Starts from the current opacity, so a change of direction does not jump.
    animation_->setStartValue(opacity_);
    animation_->setEndValue(opacity);
    animation_->setDuration(ms);
    animation_->setEasingCurve(easeOut ? QEasingCurve::OutQuad : QEasingCurve::InQuad);
    animation_->start();
}

void SettingsHighlight::setOpacity(double opacity)
{
    // qFuzzyCompare() is of no use when a value is 0, so both are shifted by 1.
    if (qFuzzyCompare(opacity_ + 1.0, opacity + 1.0))
        return;
    opacity_ = opacity;
    update();
}

void SettingsHighlight::follow()
{
    // Works in the host's coordinates: a control of 100 by 20 at (50, 30) gives a glow of 120 by
    // 28 at (40, 26).
    if (control_)
        setGeometry(QRect(control_->mapTo(parentWidget(), QPoint()), control_->size()).marginsAdded(kReach));
}

bool SettingsHighlight::eventFilter(QObject* watched, QEvent* event)
{
    // When a widget between the control and the host moves, the control gets no Move event of its
    // own although its place in the host has changed.
    if (watched != control_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        follow();
    } else if (watched == control_) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize: follow(); break;
        case QEvent::Show:
            follow();
            show();
            // Siblings may have been restacked since, so the glow goes to the bottom again before
            // it pulses.
            lower();
            run();
            break;
        case QEvent::Hide:
            cancel();
            hide();
            break;
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SettingsHighlight::paintEvent(QPaintEvent*)
{
    if (opacity_ <= 0.0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor glow = palette().color(QPalette::Highlight);
    glow.setAlphaF(float(opacity_));
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 6, 6);
    painter.fillPath(path, glow);
}
