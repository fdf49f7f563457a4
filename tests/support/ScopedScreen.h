#pragma once

// Qt's offscreen platform given one screen of another size and scale while a ScopedScreen lives,
// so that a window made meanwhile sizes, places and paints itself as it would there. Windows made
// meanwhile have no frame of the platform's: what a window manager adds is for the app and the
// checks to allow for.
#include <QJsonObject>
#include <QSize>

class ScopedScreen {
public:
    // `size` in device-independent pixels; `scale` the device pixel ratio.
    ScopedScreen(QSize size, qreal scale);
    ~ScopedScreen();
    ScopedScreen(const ScopedScreen&) = delete;
    ScopedScreen& operator=(const ScopedScreen&) = delete;

private:
    QJsonObject previous_;
};
