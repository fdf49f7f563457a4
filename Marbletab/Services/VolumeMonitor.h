#pragma once

#include <QMetaObject>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// Keeps the set of mount points current on the main thread, and MountSnapshot in step with it,
// so a file on an unmounted volume can be told from a file that is gone.
class VolumeMonitor : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        // The mount points of the mounted volumes; nullopt when the table cannot be read.
        std::function<std::optional<QStringList>()> mountedVolumePaths;
        // Calls `handler` on the main thread after every mount, unmount or relabel, for as long
        // as `receiver` lives; returns the connection (the observer token).
        std::function<QMetaObject::Connection(QObject* receiver, std::function<void()> handler)> observeVolumeChanges;

        // The process's mount table, watched through its POLLPRI notification.
        static Dependencies live();
    };

    static VolumeMonitor& shared();

    explicit VolumeMonitor(Dependencies dependencies, QObject* parent = nullptr);
    ~VolumeMonitor() override;

    // Registers for volume events once and refreshes; later calls do nothing.
    void start();

    const QSet<QString>& mountPoints() const { return mountPoints_; }

Q_SIGNALS:
    // Emitted after mountPoints() took a different set.
    void mountPointsChanged();

private:
    void refresh();

    Dependencies dependencies_;
    QSet<QString> mountPoints_;
    std::vector<QMetaObject::Connection> observers_;
};
