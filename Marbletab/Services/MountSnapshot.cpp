/*
 * Keeps one process-wide set of mount points behind a mutex: the first read fills it from the
 * provider, and a store replaces it whole.
 */
#include "Marbletab/Services/MountSnapshot.h"

#include "Platform/MountTable.h"

#include <QMutex>
#include <QMutexLocker>

namespace {
struct State {
    QMutex lock;
    // No value means "not read yet". An empty set is an answer too and stays cached, so the
    // provider is not asked again.
    std::optional<QSet<QString>> value;
    MountSnapshot::Provider provider = [] { return platform::MountTable::mountPoints(); };
};

State& state()
{
    static State* s = new State; // lives for the process, like the monitor
    return *s;
}
} // namespace

QSet<QString> MountSnapshot::makeSet(const std::optional<QStringList>& paths)
{
    return paths ? QSet<QString>(paths->begin(), paths->end()) : QSet<QString>();
}

QSet<QString> MountSnapshot::current()
{
    State& s = state();
    QMutexLocker locker(&s.lock);
    // The slow path reads the table under the lock, so two first readers compute it once.
    if (!s.value)
        s.value = makeSet(s.provider());
    // The copy is made while the lock is held, so a later store() cannot change what the caller
    // got.
    return *s.value;
}

void MountSnapshot::store(const QSet<QString>& mountPoints)
{
    State& s = state();
    QMutexLocker locker(&s.lock);
    s.value = mountPoints;
}

void MountSnapshot::setProviderForTesting(Provider provider)
{
    State& s = state();
    QMutexLocker locker(&s.lock);
    s.provider = std::move(provider);
    // Without this, current() would go on returning the old set and not call the new provider.
    s.value.reset();
}

void MountSnapshot::resetForTesting()
{
    State& s = state();
    QMutexLocker locker(&s.lock);
    s.provider = [] { return platform::MountTable::mountPoints(); };
    s.value.reset();
}
