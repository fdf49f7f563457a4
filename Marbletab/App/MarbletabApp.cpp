#include "Marbletab/App/MarbletabApp.h"

#include "Marbletab/App/AppDelegate.h"
#include "Marbletab/App/SingleInstance.h"
#include "Marbletab/Persistence/ModelContainerProvider.h"
#include "Marbletab/Themes/TovanMark.h"
#include "Platform/EventLoopSliceLog.h"
#include "Platform/Logging.h"
#include "Platform/TerminationSignal.h"
#include "Platform/TimingLog.h"

#include <QApplication>
#include <QSessionManager>
#include <QTimer>

#ifdef __GLIBC__
#include <malloc.h>
#endif

TOVAN_LOGGING_CATEGORY(lcApp, "App")

void MarbletabApp::configureAllocator()
{
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 8 * 1024 * 1024);
    mallopt(M_MXFAST, 0);
#endif
}

int MarbletabApp::run(int argc, char** argv)
{
    platform::TimingLog::processStarted();
    configureAllocator();
    // Tovan talks to X11 (EWMH, XTest, key grabs); on Wayland it runs through XWayland.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");

    QApplication app(argc, argv);
    // The product's name, set once; window titles carry it themselves (productWindowTitle()), so no
    // display name is set for Qt to append to them a second time.
    QApplication::setApplicationName(QStringLiteral("Tovan"));
    QApplication::setDesktopFileName(QStringLiteral("com.marbletab.app"));
    // Every window carries the app icon (_NET_WM_ICON), not the toolkit's generic one.
    QApplication::setWindowIcon(TovanMark::appIcon());
    // Closing a window never ends Tovan; only a termination request does.
    QApplication::setQuitOnLastWindowClosed(false);
    platform::EventLoopSliceLog::startIfRequested();
    platform::TimingLog::launchStep("application object");

    SingleInstance instance;
    if (instance.claim() == SingleInstance::Role::secondary) {
        if (instance.handOver())
            return 0;
        qCWarning(lcApp) << "Another Tovan holds the instance lock but did not answer";
        return 1;
    }

    AppDelegate delegate;
    QObject::connect(&instance, &SingleInstance::reopenRequested, &delegate, &AppDelegate::applicationShouldHandleReopen);
    platform::TerminationSignal terminationSignal;
    QObject::connect(&terminationSignal, &platform::TerminationSignal::received, &delegate,
                     &AppDelegate::terminateFromSignal);
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &delegate, [&delegate](QSessionManager& manager) {
        if (delegate.applicationShouldTerminate() == AppDelegate::TerminateReply::terminateCancel)
            manager.cancel();
    });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate, &AppDelegate::applicationWillTerminate);

    // The store opens first. While its failure alert is up, the launch below finds it still
    // opening and parks until it opens; quitting from the alert ends the process.
    platform::TimingLog::launchStep("single instance and delegate");
    QTimer::singleShot(0, &app, [] {
        ModelContainerProvider::shared();
        platform::TimingLog::launchStep("store opened");
    });
    QTimer::singleShot(0, &delegate, &AppDelegate::applicationDidFinishLaunching);
    QApplication::exec();
    return 0;
}
