/*
 * Opens a path without blocking, judges the open descriptor with fstat() and hands it to a QFile,
 * which from then on closes it.
 */
#include "Marbletab/Utilities/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

RegularFile::Probe probeOf(const struct stat& info)
{
    RegularFile::Probe probe;
    probe.exists = true;
    probe.isFolder = S_ISDIR(info.st_mode);
    probe.isRegular = S_ISREG(info.st_mode);
    if (probe.isRegular)
        probe.size = qint64(info.st_size);
    return probe;
}

} // namespace

std::unique_ptr<QFile> RegularFile::open(const QString& path, Probe* probe)
{
    Probe ignored;
    Probe& result = probe ? *probe : ignored;
    // Cleared first, so a reused probe keeps nothing from an earlier call.
    result = Probe{};
    if (path.isEmpty())
        return nullptr;
    const QByteArray encoded = QFile::encodeName(path);
    struct stat info {};
    const int fd = ::open(encoded.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // A path that cannot be opened, such as a file without read permission, can still be
        // described.
        if (::stat(encoded.constData(), &info) == 0)
            result = probeOf(info);
        return nullptr;
    }
    if (::fstat(fd, &info) != 0) {
        ::close(fd);
        return nullptr;
    }
    result = probeOf(info);
    // A folder also opens read-only, so it is turned away only here.
    if (!result.isRegular) {
        ::close(fd);
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    auto file = std::make_unique<QFile>();
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return nullptr;
    }
    return file;
}
