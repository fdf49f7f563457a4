#include "support/ScopedScreen.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QScreen>
#include <qpa/qplatformnativeinterface.h>
#include <qpa/qwindowsysteminterface.h>

namespace {

// The offscreen platform's own configuration hooks: its screens, as JSON.
using Configuration = QJsonObject (*)(QPlatformNativeInterface*);
using SetConfiguration = void (*)(const QJsonObject&, QPlatformNativeInterface*);

QPlatformNativeInterface* offscreen()
{
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    if (QGuiApplication::platformName() != QLatin1String("offscreen") || !native)
        qFatal("Small-screen shots need Qt's offscreen platform");
    return native;
}

template <typename Function>
Function hook(const char* name)
{
    auto function = reinterpret_cast<Function>(offscreen()->nativeResourceForIntegration(name));
    if (!function)
        qFatal("The offscreen platform offers no \"%s\"", name);
    return function;
}

void configure(const QJsonObject& configuration)
{
    hook<SetConfiguration>("setConfiguration")(configuration, offscreen());
    // The platform posts the screen's new geometry; QScreen takes it when that is delivered.
    QWindowSystemInterface::flushWindowSystemEvents();
}

} // namespace

ScopedScreen::ScopedScreen(QSize size, qreal scale)
    : previous_(hook<Configuration>("configuration")(offscreen()))
{
    // The same screen, so that windows made before keep theirs; only its size and scale change.
    QJsonArray screens = previous_.value(QStringLiteral("screens")).toArray();
    QJsonObject screen = screens.isEmpty() ? QJsonObject() : screens.first().toObject();
    screen.insert(QStringLiteral("x"), 0);
    screen.insert(QStringLiteral("y"), 0);
    screen.insert(QStringLiteral("width"), size.width());
    screen.insert(QStringLiteral("height"), size.height());
    screen.insert(QStringLiteral("dpr"), scale);
    if (!screen.contains(QStringLiteral("name")))
        screen.insert(QStringLiteral("name"), QString());
    QJsonObject configuration = previous_;
    configuration.insert(QStringLiteral("screens"), QJsonArray{screen});
    // No frames of the platform's own (a thin line): a window made meanwhile does not know its
    // frame, as on a desktop before the window manager frames it, so that it and the checks count
    // on the frame a window manager draws.
    configuration.insert(QStringLiteral("windowFrameMargins"), false);
    configure(configuration);
    QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary || primary->geometry().size() != size || primary->devicePixelRatio() != scale)
        qFatal("The offscreen screen did not take its new size and scale");
}

ScopedScreen::~ScopedScreen()
{
    configure(previous_);
}

