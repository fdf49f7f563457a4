/*
 * Places the toast, shows it and hides it after a delay. show() picks the screen, measures the
 * message, lets layout() work out the frames in y-up space and flips the panel's frame back before
 * the window appears. Each showing gets a fresh id, which its scheduled dismissal compares with
 * the current one. Screens, mouse position, compositing state and the timer come in as functions,
 * so a caller can supply its own.
 */
#include "Marbletab/Services/PasteFeedbackPresenter.h"

#include "Marbletab/Themes/SymbolImage.h"
#include "Marbletab/Themes/SystemColor.h"
#include "Platform/DesktopEventMonitor.h"

#include <QApplication>
#include <QCursor>
#include <QFontMetricsF>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <cmath>

PasteFeedbackPresenter::Environment PasteFeedbackPresenter::Environment::live()
{
    Environment e;
    e.screens = [] {
        QList<Screen> result;
        const QScreen* primary = QGuiApplication::primaryScreen();
        // The primary screen has to come first: show() uses the first entry both as its fallback
        // and as the reference for flipping coordinates. The loop below skips it so that it is not
        // listed twice.
        if (primary)
            result.append({primary->geometry(), primary->availableGeometry()});
        for (const QScreen* screen : QGuiApplication::screens())
            if (screen != primary)
                result.append({screen->geometry(), screen->availableGeometry()});
        return result;
    };
    e.mouseLocation = [] { return QPointF(QCursor::pos()); };
    e.isCompositing = [] { return platform::DesktopEventMonitor::shared().isCompositorRunning(); };
    return e;
}

PasteFeedbackPresenter::Layout PasteFeedbackPresenter::layout(const QRectF& v,
                                                              const std::function<qreal(qreal)>& measure)
{
    // On a screen 1920 wide with a measured text height of 16.2, the panel is 420 wide, the text
    // 356 wide and 17 + 4 = 21 high, and the panel takes the minimum height of 52. On one 400 wide
    // the panel shrinks to 368, leaving 16 on each side.
    const qreal width = std::min(v.width() - 32, qreal(420));
    const qreal textWidth = width - 64;
    const qreal textHeight = std::ceil(measure(textWidth)) + 4;
    const qreal height = std::max(textHeight + 28, qreal(52));
    Layout l;
    // With y pointing up, top() is the smallest y and so the lower edge: the panel sits 40 above
    // the bottom of the visible frame.
    l.panel = QRectF(v.center().x() - width / 2, v.top() + 40, width, height);
    l.label = QRectF(46, (height - textHeight) / 2, textWidth, textHeight);
    l.icon = QRectF(16, (height - 18) / 2, 18, 18);
    return l;
}

PasteFeedbackPresenter& PasteFeedbackPresenter::shared()
{
    // Never deleted, so its widgets are not destroyed during static destruction, when the
    // application object may be gone.
    static auto* presenter = new PasteFeedbackPresenter();
    return *presenter;
}

PasteFeedbackPresenter::PasteFeedbackPresenter(ScheduleDismissal scheduleDismissal, Environment environment)
    : panel_(new PasteFeedbackPanel())
    , messageField_(new QLabel(panel_))
    , iconView_(new QLabel(panel_))
    , scheduleDismissal_(std::move(scheduleDismissal))
    , environment_(std::move(environment))
{
    if (!scheduleDismissal_)
        scheduleDismissal_ = [](double seconds, std::function<void()> action) {
            QTimer::singleShot(static_cast<int>(std::lround(seconds * 1000)), QCoreApplication::instance(),
                               std::move(action));
        };
    QFont font = QApplication::font();
    font.setPixelSize(13);
    font.setWeight(QFont::Medium);
    messageField_->setFont(font);
    messageField_->setWordWrap(true);
    messageField_->setTextInteractionFlags(Qt::NoTextInteraction);
    // Keeps markup in a message from being read as rich text; it appears as typed.
    messageField_->setTextFormat(Qt::PlainText);
    messageField_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void PasteFeedbackPresenter::show(const QString& message, bool isFailure)
{
    const QList<Screen> screens = environment_.screens();
    // With no screen the call changes nothing: a message already showing keeps its id and its
    // dismissal.
    if (screens.isEmpty())
        return;
    const QPointF mouse = environment_.mouseLocation();
    Screen screen = screens.first(); // the primary screen stands in when the mouse is on none
    // Tests the full frame, not the visible one, so a mouse over a taskbar still selects that
    // screen.
    for (const Screen& candidate : screens)
        if (candidate.frame.contains(mouse)) {
            screen = candidate;
            break;
        }

    // Placement is worked out in bottom-left space, then moved once into root coordinates.
    const QRectF primary = screens.first().frame;
    // With a primary screen of 1920 x 1080 at the origin, a visible frame from y 0 with height
    // 1040 gets y = 40. A panel 52 high then lands at y 80 and flips back to 1080 - 80 - 52 = 948,
    // so its lower edge is at 1000, 40 above the visible bottom.
    const auto toBottomLeft = [&](const QRectF& r) {
        return QRectF(r.x() - primary.x(), primary.height() - (r.y() - primary.y()) - r.height(), r.width(),
                      r.height());
    };
    messageField_->setText(message);
    const QFontMetricsF metrics(messageField_->font());
    const Layout l = layout(toBottomLeft(screen.visibleFrame), [&](qreal width) {
        return metrics.boundingRect(QRectF(0, 0, width, INT_MAX), Qt::TextWordWrap, message).height();
    });
    const QRectF rootFrame = toBottomLeft(l.panel); // the flip is its own inverse
    // Asked at every showing, because a compositor can start or stop between messages.
    panel_->setCompositing(environment_.isCompositing && environment_.isCompositing());
    panel_->setGeometry(rootFrame.toRect());
    messageField_->setGeometry(l.label.toRect());
    iconView_->setGeometry(l.icon.toRect());

    const QString symbol = isFailure ? QStringLiteral("exclamationmark.triangle.fill") : QStringLiteral("info.circle.fill");
    // The desktop's accent colour is the palette's highlight.
    const QColor tint = isFailure ? systemColor(SystemColor::orange).resolved()
                                  : QApplication::palette().color(QPalette::Highlight);
    iconView_->setPixmap(SymbolImage::tinted(symbol, QSize(18, 18), tint, panel_->devicePixelRatioF()));
    iconView_->setAccessibleName(QString());

    const QUuid presentation = QUuid::createUuid();
    presentationID_ = presentation;
    panel_->show();
    panel_->raise();

    QPointer<PasteFeedbackPresenter> self(this);
    scheduleDismissal_(isFailure ? kFailureDuration : kInfoDuration, [self, presentation] {
        // If a failure follows an info message after 1 s, the info's dismissal at 2 s finds
        // another id and does nothing; the panel hides at 7 s.
        if (!self || self->presentationID_ != presentation)
            return;
        self->presentationID_.reset();
        self->panel_->hide();
    });
}
