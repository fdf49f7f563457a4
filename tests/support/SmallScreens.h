#pragma once

// The small screens every window is shot on besides its six themes: a 1280×720 laptop screen and an
// 800×500 one, each at scale 1 and at scale 2 (2560×1440 and 1600×1000 pixels, as a desktop set
// to scale 2 has it), given to Qt's offscreen platform by a ScopedScreen. Sizes are logical pixels:
// what a window has to fit in.
#include "support/ScopedAppearance.h"
#include "support/ScopedScreen.h"

#include <QSize>
#include <QString>

#include <functional>

class QWidget;

struct SmallScreen {
    QSize size;
    qreal scale;
    // Shot dark, so that between them the screens see both schemes at each size and scale.
    bool dark;
    // "1280x720" or "800x500@2x", as screenshot files are named.
    QString tag() const;
};

// Runs `body` once per small screen, with that screen in place and the system theme selected in
// the screen's scheme.
inline void forEachSmallScreen(const std::function<void(const SmallScreen& screen)>& body)
{
    for (const SmallScreen& screen : {SmallScreen{QSize(1280, 720), 1.0, false}, SmallScreen{QSize(1280, 720), 2.0, true},
                                      SmallScreen{QSize(800, 500), 1.0, true}, SmallScreen{QSize(800, 500), 2.0, false}}) {
        ScopedScreen scoped(screen.size, screen.scale);
        ScopedAppearance appearance(Theme::system(), screen.dark);
        body(screen);
    }
}

// The window's frame (title bar included, as the window manager draws it) lies inside the
// screen's available area. Qt's offscreen platform draws no frames: a framed window is measured
// with the frame a window manager would add (platform::ScreenFit::assumedFrame()), so that a window
// exactly as tall as the screen does not pass here and lose its title bar, or its bottom edge, on
// a desktop.
void expectFitsScreen(const QWidget& window, const QString& shot);

// Shows `window`, made as the app makes it while the small screen is in place, checks that it
// fits the screen and shows well there (see ScreenshotChecks.h; a framed window's frame too),
// and writes <directory>/<name>-<screen tag>.png.
void shootOnSmallScreen(QWidget& window, const SmallScreen& screen, const QString& directory, const QString& name);
