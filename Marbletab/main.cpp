#include "Marbletab/AppDelegate.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char** argv)
{
    // Tovan talks to X11 (EWMH, XTest, key grabs); on Wayland it runs through XWayland.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tovan"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tovan"));
    QApplication::setDesktopFileName(QStringLiteral("com.marbletab.app"));
    QApplication::setQuitOnLastWindowClosed(false);

    AppDelegate delegate;
    QTimer::singleShot(0, &delegate, &AppDelegate::applicationDidFinishLaunching);
    return QApplication::exec();
}
