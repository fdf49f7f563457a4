#include "Marbletab/Services/VolumeMonitor.h"

#include "Marbletab/Services/MountSnapshot.h"
#include "Platform/MountTable.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

VolumeMonitor::Dependencies VolumeMonitor::Dependencies::live()
{
    Dependencies d;
    d.mountedVolumePaths = [] { return platform::MountTable::mountPoints(); };
    d.observeVolumeChanges = [](QObject* receiver, std::function<void()> handler) {
        // One watcher for the process, created on the main thread and never destroyed.
        static platform::MountTable* table = new platform::MountTable;
        return QObject::connect(table, &platform::MountTable::changed, receiver, std::move(handler));
    };
    return d;
}

VolumeMonitor& VolumeMonitor::shared()
{
    static VolumeMonitor* instance = new VolumeMonitor(Dependencies::live());
    return *instance;
}

VolumeMonitor::VolumeMonitor(Dependencies dependencies, QObject* parent)
    : QObject(parent), dependencies_(std::move(dependencies))
{
    refresh();
}

VolumeMonitor::~VolumeMonitor()
{
    for (const QMetaObject::Connection& observer : observers_)
        QObject::disconnect(observer);
}

void VolumeMonitor::start()
{
    if (!observers_.empty())
        return;
    // One source of events stands for mount, unmount and rename: every event re-reads the
    // whole table, so a relabel shows as the old path leaving and the new one arriving.
    QPointer<VolumeMonitor> self(this);
    observers_.push_back(dependencies_.observeVolumeChanges(this, [self] {
        Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread());
        if (self)
            self->refresh();
    }));
    refresh();
}

void VolumeMonitor::refresh()
{
    QSet<QString> points = MountSnapshot::makeSet(
        dependencies_.mountedVolumePaths ? dependencies_.mountedVolumePaths() : std::nullopt);
    const bool differs = points != mountPoints_;
    mountPoints_ = points;
    // The snapshot is updated before anyone hears of the change, so a slot that reads it
    // sees the same set as mountPoints().
    MountSnapshot::store(points);
    if (differs)
        Q_EMIT mountPointsChanged();
}
