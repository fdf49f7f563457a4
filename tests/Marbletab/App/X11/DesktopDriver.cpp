#include "DesktopDriver.h"

#include "Marbletab/Models/ClipboardItem.h"
#include "Marbletab/Persistence/ModelContainerProvider.h"
#include "Platform/ObjectStore/ModelContext.h"
#include "Platform/Paths.h"
#include "X11TestSupport.h"
#include "support/TovanProcess.h"

#include <QFile>
#include <QProcess>

namespace desktop {

namespace {
constexpr int kCommandMs = 15000;
}

bool run(const QStringList& command, QByteArray* output)
{
    QProcess process;
    process.start(command.first(), command.mid(1));
    if (!x11test::waitUntil([&] { return process.state() == QProcess::NotRunning; }, kCommandMs)) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    if (output)
        *output = process.readAllStandardOutput().trimmed();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool key(const QString& keys)
{
    return run(QStringList{QStringLiteral("xdotool"), QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("40")}
               + keys.split(u' '));
}

bool typeText(const QString& text)
{
    return run({QStringLiteral("xdotool"), QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text});
}

bool moveTo(const QPoint& point)
{
    return run({QStringLiteral("xdotool"), QStringLiteral("mousemove"), QString::number(point.x()),
                QString::number(point.y())});
}

bool clickAt(const QPoint& point, int button)
{
    return run({QStringLiteral("xdotool"), QStringLiteral("mousemove"), QString::number(point.x()),
                QString::number(point.y()), QStringLiteral("click"), QString::number(button)});
}

QString activeWindowName()
{
    QByteArray name;
    run({QStringLiteral("xdotool"), QStringLiteral("getactivewindow"), QStringLiteral("getwindowname")}, &name);
    return QString::fromUtf8(name);
}

qint64 activeWindowPid()
{
    QByteArray pid;
    return run({QStringLiteral("xdotool"), QStringLiteral("getactivewindow"), QStringLiteral("getwindowpid")}, &pid)
               ? pid.toLongLong()
               : 0;
}

::testing::AssertionResult openOverlay(const TovanProcess& tovan, const QString& hotKey)
{
    const QString shownLine = QStringLiteral("overlay shown:");
    const int shown = tovan.count(shownLine);
    if (!key(hotKey))
        return ::testing::AssertionFailure() << "xdotool could not press the hot key";
    if (!testsupport::waitUntil([&] { return tovan.count(shownLine) > shown; }))
        return ::testing::AssertionFailure() << "the overlay was not shown:\n" << tovan.log().toStdString();
    if (!testsupport::waitUntil([&] { return activeWindowPid() == tovan.pid(); }))
        return ::testing::AssertionFailure() << "the overlay has no keyboard; active: " << activeWindowName().toStdString();
    return ::testing::AssertionSuccess();
}

void removeStoreAndSettings()
{
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(ModelContainerProvider::storeURL() + QLatin1String(suffix));
    QFile::remove(platform::Paths::settingsFile());
}

int historyCount()
{
    platform::ModelContainer container(ModelContainerProvider::schema(), ModelContainerProvider::storeURL());
    return container.mainContext().fetchCount<ClipboardItem>();
}

::testing::AssertionResult copyIntoHistory(std::initializer_list<const char*> texts,
                                           std::unique_ptr<x11test::Helper>& owner)
{
    const int before = historyCount();
    int copied = 0;
    for (const char* text : texts) {
        owner = x11test::xclipOffer(QByteArray(text), QStringLiteral("UTF8_STRING"));
        ++copied;
        if (!testsupport::waitUntil([&] { return historyCount() == before + copied; }))
            return ::testing::AssertionFailure() << "not captured: " << text;
    }
    return ::testing::AssertionSuccess();
}

} // namespace desktop
