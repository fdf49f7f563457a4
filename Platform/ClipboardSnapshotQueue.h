#pragma once

// Internal to Platform/: the X11 pasteboard's hand-over of finished copies.

#include "Platform/ClipboardSnapshot.h"

#include <deque>
#include <memory>

namespace platform {

// Finished clipboard states, oldest first. Bounded by count and by the bytes they hold: when a
// flood of copies meets a main thread that does not take them, the oldest go first, and the
// newest is always kept. Not thread-safe: the owner guards it.
class ClipboardSnapshotQueue {
public:
    using Snapshot = std::shared_ptr<const ClipboardSnapshot>;

    static constexpr qsizetype maxCount = 256;
    static constexpr qint64 maxBytes = qint64(256) * 1024 * 1024;

    // Appends `snapshot`; the number of older ones dropped to stay within the bounds.
    int push(Snapshot snapshot);
    // The oldest, or nullptr when empty.
    Snapshot pop();
    void clear();
    bool isEmpty() const { return snapshots_.empty(); }
    qsizetype size() const { return qsizetype(snapshots_.size()); }

    // What a snapshot holds in memory (texts, formats read, image bytes).
    static qint64 bytesOf(const ClipboardSnapshot& snapshot);

private:
    std::deque<Snapshot> snapshots_;
    qint64 bytes_ = 0;
};

} // namespace platform
