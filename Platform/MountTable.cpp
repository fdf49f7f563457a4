#include "Platform/MountTable.h"

#include <QFile>
#include <QSet>
#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

namespace platform {

QString MountEntry::subtype() const
{
    const qsizetype dot = fileSystemType.indexOf(u'.');
    return dot < 0 ? QString() : fileSystemType.mid(dot + 1);
}

QString MountTable::unescape(QByteArrayView field)
{
    QByteArray out;
    out.reserve(field.size());
    auto isOctal = [](char c) { return c >= '0' && c <= '7'; };
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field[i];
        if (c == '\\' && i + 3 < field.size() && isOctal(field[i + 1]) && isOctal(field[i + 2])
            && isOctal(field[i + 3])) {
            out.append(char(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) | (field[i + 3] - '0')));
            i += 3;
        } else {
            out.append(c);
        }
    }
    // Paths are bytes; decode them the way the rest of Qt decodes file names.
    return QFile::decodeName(out);
}

std::vector<MountEntry> MountTable::parse(const QByteArray& mountinfo)
{
    // "36 35 98:0 /mnt1 /mnt2 rw,noatime master:1 - ext3 /dev/root rw,errors=continue"
    //  id parent dev root mount-point options [optional fields…] - type source super-options
    std::vector<MountEntry> entries;
    for (const QByteArray& line : mountinfo.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        qsizetype separator = -1;
        for (qsizetype i = 6; i < fields.size(); ++i) {
            if (fields[i] == "-") {
                separator = i;
                break;
            }
        }
        if (separator < 0 || separator + 2 >= fields.size())
            continue;
        MountEntry entry;
        entry.root = unescape(fields[3]);
        entry.mountPoint = unescape(fields[4]);
        entry.options = QString::fromLatin1(fields[5]);
        entry.fileSystemType = unescape(fields[separator + 1]);
        entry.source = unescape(fields[separator + 2]);
        if (entry.mountPoint.isEmpty())
            continue;
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::optional<std::vector<MountEntry>> MountTable::read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // /proc files report size 0; readAll reads until end of file.
    return parse(file.readAll());
}

std::optional<QStringList> MountTable::mountPoints(const QString& path)
{
    const auto entries = read(path);
    if (!entries)
        return std::nullopt;
    QStringList points;
    points.reserve(qsizetype(entries->size()));
    for (const MountEntry& entry : *entries)
        points.append(entry.mountPoint);
    return points;
}

bool MountTable::isNetworkFileSystem(const QString& fileSystemType)
{
    static const QSet<QString> remote = {
        QStringLiteral("nfs"),   QStringLiteral("nfs4"),      QStringLiteral("cifs"),
        QStringLiteral("smb3"),  QStringLiteral("sshfs"),     QStringLiteral("davfs"),
        QStringLiteral("9p"),    QStringLiteral("ceph"),      QStringLiteral("glusterfs"),
        QStringLiteral("afs"),   QStringLiteral("rclone"),    QStringLiteral("gvfs"),
        QStringLiteral("gvfsd-fuse"),
    };
    QString type = fileSystemType.toLower();
    // FUSE file systems show as "fuse.<name>" (or "fuseblk.<name>"); the name tells what it is.
    for (const QString& prefix : {QStringLiteral("fuse."), QStringLiteral("fuseblk.")}) {
        if (type.startsWith(prefix)) {
            type = type.mid(prefix.size());
            break;
        }
    }
    return remote.contains(type);
}

MountTable::MountTable(const QString& path, QObject* parent) : QObject(parent)
{
    fd_ = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0)
        return;
    // The kernel raises POLLPRI on this open file whenever the mount namespace changes.
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Exception, this);
    connect(notifier_, &QSocketNotifier::activated, this, &MountTable::onNotified);
}

MountTable::~MountTable()
{
    delete notifier_;
    if (fd_ >= 0)
        ::close(fd_);
}

void MountTable::onNotified()
{
    // The event is re-armed once the table is read again through this file.
    char buffer[4096];
    ::lseek(fd_, 0, SEEK_SET);
    while (::read(fd_, buffer, sizeof buffer) > 0) {
    }
    Q_EMIT changed();
}

} // namespace platform
