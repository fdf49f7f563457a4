#pragma once

// A small file system that can be filled up, for tests of what a full disk does: a tmpfs (64 KiB
// unless told) mounted in a mount namespace of the calling thread's own, so that nothing outside
// the test sees it and nothing is left mounted if the test dies. Threads the calling thread starts
// afterwards share its namespace; those started before do not, so a test mounts before it starts
// anything that uses the folder. Needs the right to mount (root, as in CI); `available()` is false
// elsewhere, and the test skips.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <sched.h>
#include <sys/mount.h>

class SmallFullDisk {
public:
    // `bytes` of room, mounted over `folder` (made when missing), else over a temporary folder.
    explicit SmallFullDisk(qint64 bytes = 64 * 1024, const QString& folder = {})
        : path_(folder.isEmpty() ? dir_.path() : folder)
    {
        if (!dir_.isValid() || !QDir().mkpath(path_) || ::unshare(CLONE_NEWNS) != 0)
            return;
        // Our mounts stay ours, even where the root is shared with the rest of the machine.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return;
        const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0700";
        mounted_ = ::mount("tmpfs", QFile::encodeName(path_).constData(), "tmpfs", 0, options.constData()) == 0;
    }
    ~SmallFullDisk()
    {
        if (mounted_)
            ::umount2(QFile::encodeName(path_).constData(), MNT_DETACH);
    }
    SmallFullDisk(const SmallFullDisk&) = delete;
    SmallFullDisk& operator=(const SmallFullDisk&) = delete;

    bool available() const { return mounted_; }
    QString filePath(const QString& name) const { return QDir(path_).filePath(name); }

    // Takes every free byte left, so that the next write fails.
    void fill()
    {
        QFile filler(filePath(QStringLiteral(".filler")));
        if (!filler.open(QIODevice::Append | QIODevice::Unbuffered))
            return;
        const QByteArray block(4096, 'x');
        while (filler.write(block) > 0) {
        }
        while (filler.write(block.left(1)) > 0) {
        }
    }
    // Gives back the room fill() took.
    void makeRoom() { QFile::remove(filePath(QStringLiteral(".filler"))); }

private:
    QTemporaryDir dir_;
    QString path_;
    bool mounted_ = false;
};
