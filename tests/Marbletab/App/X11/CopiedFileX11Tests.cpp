// Picture files copied in another program (a file list, as file managers copy) that cannot be
// read as pictures, pasted from the real tovan's overlay into another process's field: a link to
// /dev/zero and a named pipe are never read, and a file on a volume that stopped answering (a FUSE
// file system whose reads never return) is given up at the deadline. Each time the overlay closes,
// nothing reaches the field, and the feedback toast says why. The app runs on two cores, as on a
// small machine, where Qt's shared thread pool has two threads.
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

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>

using namespace desktop;
using namespace x11test;

namespace {

// While alive, the calling thread (and every process it starts) runs on two of its cores.
class TwoCores {
public:
    TwoCores()
    {
        if (::sched_getaffinity(0, sizeof saved_, &saved_) != 0)
            return;
        cpu_set_t two;
        CPU_ZERO(&two);
        for (int cpu = 0, kept = 0; cpu < CPU_SETSIZE && kept < 2; ++cpu) {
            if (CPU_ISSET(cpu, &saved_)) {
                CPU_SET(cpu, &two);
                ++kept;
            }
        }
        limited_ = ::sched_setaffinity(0, sizeof two, &two) == 0;
    }
    ~TwoCores()
    {
        if (limited_)
            ::sched_setaffinity(0, sizeof saved_, &saved_);
    }
    TwoCores(const TwoCores&) = delete;
    TwoCores& operator=(const TwoCores&) = delete;

    bool limited() const { return limited_; }

private:
    cpu_set_t saved_{};
    bool limited_ = false;
};

class CopiedPictureFiles : public AppOnTheDesktop {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(freshProfile());
        ASSERT_TRUE(dir_.isValid());
        {
            const TwoCores cores;
            ASSERT_TRUE(cores.limited());
            ASSERT_NO_FATAL_FAILURE(launch());
        }
        target_ = startTarget(QStringLiteral("PictureTarget"));
        ASSERT_TRUE(waitUntil([&] { return activeWindowPid() == target_->pid(); }));
        ASSERT_TRUE(moveTo(QPoint(640, 200)));
    }

    void TearDown() override
    {
        // The volume first: a read it holds keeps the app from ending until it is gone.
        if (volume_) {
            volume_->process().terminate();
            volume_->process().waitForFinished(10000);
            volume_.reset();
            ::umount2(QFile::encodeName(mountPoint()).constData(), MNT_DETACH);
        }
        AppOnTheDesktop::TearDown();
    }

    QString mountPoint() const { return dir_.filePath(QStringLiteral("volume")); }

    // The file copied as a file manager copies it; captured as a picture item.
    void copyFile(const QString& path)
    {
        const int before = historyCount();
        xclip_ = xclipOffer(QUrl::fromLocalFile(path).toEncoded() + "\r\n", QStringLiteral("text/uri-list"));
        ASSERT_TRUE(waitUntil([&] { return historyCount() == before + 1; })) << "not captured: " << path.toStdString();
    }

    // Return on the newest row: the overlay closes, the field stays empty, and the toast says
    // `why`.
    void pasteAndExpectRefusal(const QString& why)
    {
        AccessibilityTree tree;
        ASSERT_TRUE(waitUntil([&] { return !tree.find(tovan_->pid(), why).has_value(); })) << "the last toast stays";
        ASSERT_TRUE(openOverlay(*tovan_));
        ASSERT_TRUE(key(QStringLiteral("Return")));
        EXPECT_TRUE(waitUntil([&] { return tree.find(tovan_->pid(), why).has_value(); }))
            << "no toast saying: " << why.toStdString() << "\n" << log();
        EXPECT_TRUE(waitUntil([&] { return activeWindowPid() == target_->pid(); })) << "the overlay stayed open";
        letTimePass(500);
        EXPECT_TRUE(target_->lastLine(QStringLiteral("text:")).isEmpty())
            << target_->lastLine(QStringLiteral("text:")).toStdString();
    }

    QTemporaryDir dir_;
    std::unique_ptr<Helper> volume_;
};

} // namespace

TEST_F(CopiedPictureFiles, ALinkToADeviceAndAPipeAreNeverReadAndThePasteSaysWhy)
{
    const QString link = dir_.filePath(QStringLiteral("zero.png"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), link));
    const QString pipe = dir_.filePath(QStringLiteral("pipe.jpg"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    for (const QString& path : {link, pipe}) {
        SCOPED_TRACE(path.toStdString());
        copyFile(path);
        ASSERT_FALSE(HasFatalFailure());
        pasteAndExpectRefusal(QStringLiteral("Not a regular file (a device, a pipe or a folder) — can’t paste"));
    }
}

TEST_F(CopiedPictureFiles, APictureOnAVolumeThatStoppedAnsweringIsGivenUpAndThePasteSaysSo)
{
    ASSERT_TRUE(QDir().mkpath(mountPoint()));
    volume_ = std::make_unique<Helper>(QStringLiteral(TOVAN_TEST_STALLED_VOLUME),
                                       QStringList{mountPoint(), QStringLiteral("holiday.png"), QStringLiteral("250000")});
    const QString state = volume_->waitForLine(QString());
    if (!state.startsWith(QStringLiteral("ready"))) {
        volume_.reset();
        GTEST_SKIP() << "a FUSE volume cannot be mounted here: " << state.toStdString();
    }
    copyFile(QDir(mountPoint()).filePath(QStringLiteral("holiday.png")));
    ASSERT_FALSE(HasFatalFailure());
    // Twice: each paste leaves one more read of the file waiting, beside its thumbnail's.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        pasteAndExpectRefusal(QStringLiteral("Its file did not answer in time — can’t paste. Retry once its drive responds"));
        ASSERT_FALSE(HasFatalFailure());
    }

    // The app goes on: a text copied next is pasted into the field.
    ASSERT_TRUE(copyIntoHistory({"copied after the stalled picture"}, xclip_));
    ASSERT_TRUE(openOverlay(*tovan_));
    ASSERT_TRUE(key(QStringLiteral("Return")));
    EXPECT_TRUE(waitUntil([&] { return target_->lastLine(QStringLiteral("text:")) == QStringLiteral("text:copied after the stalled picture"); }))
        << target_->lastLine(QStringLiteral("text:")).toStdString() << "\n" << log();
}
