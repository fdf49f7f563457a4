#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class QSocketNotifier;

namespace platform {

// One line of /proc/self/mountinfo, with the kernel's octal escapes decoded.
struct MountEntry {
    QString mountPoint;
    QString root;            // the mounted sub-tree of the source file system
    QString fileSystemType;  // as the kernel names it, e.g. "ext4", "fuse.sshfs"
    QString source;
    QString options;         // per-mount options, e.g. "rw,nosuid"

    // "fuse.sshfs" → "sshfs"; empty when the type has no subtype.
    QString subtype() const;

    friend bool operator==(const MountEntry&, const MountEntry&) = default;
};

// The mount table of this process, and a watcher that tells when it changes.
class MountTable : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kDefaultPath = "/proc/self/mountinfo";

    // Decodes the "\ooo" escapes the kernel writes for space, tab, newline and backslash.
    static QString unescape(QByteArrayView field);
    // Parses the text of a mountinfo file; malformed lines are skipped.
    static std::vector<MountEntry> parse(const QByteArray& mountinfo);
    // Reads and parses the file; nullopt when it cannot be read.
    static std::optional<std::vector<MountEntry>> read(const QString& path = QString::fromLatin1(kDefaultPath));
    // The mount points of read(), in table order.
    static std::optional<QStringList> mountPoints(const QString& path = QString::fromLatin1(kDefaultPath));

    // True for network and FUSE-remote file systems (nfs, cifs, sshfs, gvfs, …), also in their
    // "fuse.<name>" form: their files may vanish while the volume is merely unreachable.
    static bool isNetworkFileSystem(const QString& fileSystemType);

    // Watches `path` for mount and unmount events (the kernel flags the open file with POLLPRI).
    explicit MountTable(const QString& path = QString::fromLatin1(kDefaultPath), QObject* parent = nullptr);
    ~MountTable() override;

    bool isWatching() const { return notifier_ != nullptr; }

Q_SIGNALS:
    // The table changed (a mount, an unmount, a move or a relabel); re-read it.
    void changed();

private:
    void onNotified();

    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace platform
