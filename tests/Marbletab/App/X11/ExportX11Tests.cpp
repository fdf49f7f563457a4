// The overlay's Export in the real tovan under the private X server: chosen with the pointer from
// the More menu, it writes the file, says in the overlay where the file went (notifications are
// off), shows it in the file manager only through org.freedesktop.FileManager1 when a file
// manager serves that name, and never starts whatever program opens folders (stand-ins for the
// usual openers on PATH record any start).
#include "Platform/Paths.h"
#include "Platform/UserDefaults.h"
#include "DesktopDriver.h"
#include "X11TestSupport.h"
#include "support/TovanProcess.h"

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

using namespace desktop;
using namespace x11test;

namespace {

class FileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QList<QStringList> shown;

public Q_SLOTS:
    void ShowItems(const QStringList& uris, const QString&) { shown << uris; }
};

const QString kFileManagerName = QStringLiteral("org.freedesktop.FileManager1");
const QString kFileManagerPath = QStringLiteral("/org/freedesktop/FileManager1");

class OverlayExport : public AppOnTheDesktop {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(freshProfile());
        platform::UserDefaults(platform::Paths::settingsFile()).set(QStringLiteral("enableNotifications"), false);
        QDir documents(platform::Paths::documentsDirectory());
        for (const QString& earlier : documents.entryList({QStringLiteral("Tovan_Export_*")}, QDir::Files))
            documents.remove(earlier);
        // Every usual opener of folders, recording that it was started.
        ASSERT_TRUE(openers_.isValid());
        for (const char* name : {"xdg-open", "gio", "kde-open", "kde-open5", "exo-open", "gnome-open", "gvfs-open"}) {
            QFile script(openers_.filePath(QString::fromLatin1(name)));
            ASSERT_TRUE(script.open(QIODevice::WriteOnly));
            script.write("#!/bin/sh\necho \"$0 $*\" >> '" + QFile::encodeName(startedLog()) + "'\n");
            script.close();
            script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
        path_ = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(openers_.path()) + ':' + path_);
    }

    void TearDown() override
    {
        AppOnTheDesktop::TearDown();
        qputenv("PATH", path_);
        QDBusConnection::sessionBus().unregisterObject(kFileManagerPath);
        QDBusConnection::sessionBus().unregisterService(kFileManagerName);
    }

    QString startedLog() const { return openers_.filePath(QStringLiteral("started.log")); }

    void launchWithHistory()
    {
        ASSERT_NO_FATAL_FAILURE(launch());
        ASSERT_TRUE(copyIntoHistory({"first line to export", "second line to export"}, xclip_));
    }

    // More actions ▸ Export ▸ JSON, the button clicked, the menu walked with the keys (menus have
    // no place in the accessibility tree); returns the file written.
    QString exportFromTheOverlay()
    {
        if (!openOverlay(*tovan_))
            return {};
        AccessibilityTree tree;
        std::optional<QRect> more;
        if (!waitUntil([&] { return (more = tree.findInActiveWindow(tovan_->pid(), QStringLiteral("More actions"))).has_value(); }))
            return {};
        clickAt(more->center());
        // Single-click to paste, Tovan Help, Settings…, Welcome to Tovan, Check for Updates…,
        // then Export, whose first entry is JSON.
        key(QStringLiteral("Down Down Down Down Down Down Right Return"));
        QString written;
        waitUntil([&] {
            const QStringList files = QDir(platform::Paths::documentsDirectory())
                                          .entryList({QStringLiteral("Tovan_Export_*.json")}, QDir::Files);
            if (!files.isEmpty())
                written = QDir(platform::Paths::documentsDirectory()).filePath(files.front());
            return !written.isEmpty();
        });
        return written;
    }

    // The overlay's toast, named by its text, while the overlay is on screen.
    bool overlaySays(const QString& text)
    {
        AccessibilityTree tree;
        return waitUntil([&] { return tree.findInActiveWindow(tovan_->pid(), text).has_value(); });
    }

    QTemporaryDir openers_;
    QByteArray path_;
};

} // namespace

TEST_F(OverlayExport, WithoutAFileManagerTheOverlaySaysWhereTheFileWentAndStartsNothing)
{
    launchWithHistory();
    ASSERT_FALSE(HasFatalFailure());
    const QString file = exportFromTheOverlay();
    ASSERT_FALSE(file.isEmpty()) << log();
    EXPECT_TRUE(overlaySays(QStringLiteral("Exported to ") + file)) << log();
    // A started opener would also have taken the keyboard from the overlay.
    letTimePass(1500);
    EXPECT_FALSE(QFile::exists(startedLog())) << "started: " << [&] {
        QFile started(startedLog());
        return started.open(QIODevice::ReadOnly) ? started.readAll().toStdString() : std::string();
    }();
    EXPECT_EQ(activeWindowPid(), tovan_->pid()) << "the overlay lost the keyboard";
}

TEST_F(OverlayExport, AFileManagerOnTheBusIsAskedToShowTheFile)
{
    FileManager fileManager;
    QDBusConnection bus = QDBusConnection::sessionBus();
    ASSERT_TRUE(bus.registerService(kFileManagerName));
    ASSERT_TRUE(bus.registerObject(kFileManagerPath, &fileManager, QDBusConnection::ExportAllSlots));
    launchWithHistory();
    ASSERT_FALSE(HasFatalFailure());
    const QString file = exportFromTheOverlay();
    ASSERT_FALSE(file.isEmpty()) << log();
    ASSERT_TRUE(waitUntil([&] { return !fileManager.shown.isEmpty(); })) << log();
    EXPECT_EQ(fileManager.shown.front(), QStringList{QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded)});
    EXPECT_TRUE(overlaySays(QStringLiteral("Exported to ") + file)) << log();
    EXPECT_FALSE(QFile::exists(startedLog()));
}

#include "ExportX11Tests.moc"
