#pragma once

#include <QSet>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

// Whether the location of a file item is usable. Stateless; callable from any thread.
class FileReference {
public:
    struct Resolved {
        enum class Kind { ok, missing, volumeOffline };
        Kind kind = Kind::missing;
        QUrl url; // set for `ok`

        static Resolved ok(QUrl url) { return {Kind::ok, std::move(url)}; }
        static Resolved missing() { return {Kind::missing, {}}; }
        static Resolved volumeOffline() { return {Kind::volumeOffline, {}}; }
        bool operator==(const Resolved& other) const
        {
            return kind == other.kind && (kind != Kind::ok || url == other.url);
        }
    };

    // Whether anything is at a path (links followed). None: the file system's answer.
    using ExistenceTest = std::function<bool(const QString& path)>;

    // `path` is a plain path (relative ones count from the current directory) or "file://" URL
    // text; `mountedVolumes` the mounted volume paths (absolute, no trailing slash, "/" for the
    // boot volume). It costs one existence test.
    static Resolved resolve(const std::optional<QString>& path, const QSet<QString>& mountedVolumes,
                            const ExistenceTest& exists = {});

    // The removable root the path names ("/run/media/<user>/<name>",
    // "/media/<user>/<name>" or "/media/<name>", "/mnt/<name>"), whatever mounts lie above it,
    // unless a known mount at or below it holds the path; otherwise the innermost known mount
    // (other than "/") holding the path; otherwise none.
    static std::optional<QString> volumeRoot(const QString& path, const QSet<QString>& knownMounts);

    // Mount points of network and remote FUSE file systems, read from /proc/self/mountinfo.
    static QSet<QString> nonLocalVolumeRoots();
    // The same from mountinfo text (tests pass their own).
    static QSet<QString> nonLocalVolumeRoots(const QByteArray& mountinfo);
};
