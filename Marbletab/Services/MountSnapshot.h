#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The set of mount points, readable from any thread. The volume monitor keeps it current; a read
// before the monitor has run computes it once from the mount table and caches it.
class MountSnapshot {
public:
    MountSnapshot() = delete;

    using Provider = std::function<std::optional<QStringList>()>;

    static QSet<QString> current();

    // Replaces the cached set (the volume monitor's refresh).
    static void store(const QSet<QString>& mountPoints);

    // The set a provider's answer stands for: its paths, or empty when it gave nothing.
    static QSet<QString> makeSet(const std::optional<QStringList>& paths);

    // Tests: swap the mount-table provider of the slow path and forget the cached set.
    static void setProviderForTesting(Provider provider);
    static void resetForTesting();
};
