/*
 * Shows a window on the small screen currently in place, judges its fit and its looks, and saves
 * its picture under a name that carries the screen's tag. The screen has to be set before the
 * window is made, because the fit is measured against the screen the window reports.
 */
#include "support/SmallScreens.h"

#include "support/ScreenshotChecks.h"
#include "Platform/ScreenFit.h"

#include <QCoreApplication>
#include <QDir>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

// The local variable hides the member of the same name, hence the explicit access through this.
QString SmallScreen::tag() const
{
    const QString size = QStringLiteral("%1x%2").arg(this->size.width()).arg(this->size.height());
    return scale == 1.0 ? size : size + QStringLiteral("@%1x").arg(scale);
}

void expectFitsScreen(const QWidget& window, const QString& shot)
{
    const QScreen* screen = window.screen();
    // A failure here leaves only this function; the caller goes on with its other checks.
    ASSERT_NE(screen, nullptr) << shot.toStdString();
    const QRect available = screen->availableGeometry();
    QRect frame = window.frameGeometry();
    const Qt::WindowType type = window.windowType();
    const bool framed = !window.windowFlags().testFlag(Qt::FramelessWindowHint) &&
                        (type == Qt::Window || type == Qt::Dialog || type == Qt::Sheet || type == Qt::Tool);
    // Equal rectangles mean that the platform added no frame, so the assumed one is added by hand.
    if (framed && frame == window.geometry()) {
        // Placed by its inside (setGeometry()) the frame goes around it; placed by its frame
        // (move(), as a dialog centres itself) the frame starts where the window does.
        const QMargins assumed = platform::ScreenFit::assumedFrame();
        const QRect byFrame(frame.topLeft(), frame.marginsAdded(assumed).size());
        // If the window fits neither way, the frame placed around it is what gets reported.
        frame = available.contains(byFrame) ? byFrame : frame.marginsAdded(assumed);
    }
    EXPECT_TRUE(available.contains(frame))
        << shot.toStdString() << ": the window's frame " << frame.x() << ',' << frame.y() << ' ' << frame.width()
        << "×" << frame.height() << " is not inside the screen's available area " << available.width() << "×"
        << available.height();
}

void shootOnSmallScreen(QWidget& window, const SmallScreen& screen, const QString& directory, const QString& name)
{
    const QString shot = name + u'-' + screen.tag();
    window.show();
    // Handling one event can post others, such as layout requests, so several passes let sizes
    // settle before measuring.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    if (window.isWindow()) {
        expectFitsScreen(window, shot);
        // A panel without a frame shows no title and no buttons.
        if (!window.windowFlags().testFlag(Qt::FramelessWindowHint)) {
            const QStringList faults = screenshotchecks::windowFrameFaults(window);
            EXPECT_TRUE(faults.isEmpty()) << shot.toStdString() << ": " << faults.join(u'\n').toStdString();
        }
    }
    screenshotchecks::expectShowsWell(window, shot);
    QDir().mkpath(directory);
    const QString path = directory + u'/' + shot + QStringLiteral(".png");
    EXPECT_TRUE(window.grab().toImage().save(path)) << path.toStdString();
}
