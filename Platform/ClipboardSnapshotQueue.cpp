/*
 * A first-in, first-out queue that keeps a running byte total, raised in push() and lowered in
 * pop() by the same measure, so a snapshot must not change size while queued.
 */
#include "Platform/ClipboardSnapshotQueue.h"

namespace platform {

int ClipboardSnapshotQueue::push(Snapshot snapshot)
{
    bytes_ += bytesOf(*snapshot);
    snapshots_.push_back(std::move(snapshot));
    int dropped = 0;
    // A single 300 MiB snapshot exceeds the byte limit yet stays, because the loop stops at one
    // entry.
    while (snapshots_.size() > 1 && (size() > maxCount || bytes_ > maxBytes)) {
        pop();
        ++dropped;
    }
    return dropped;
}

ClipboardSnapshotQueue::Snapshot ClipboardSnapshotQueue::pop()
{
    if (snapshots_.empty())
        return nullptr;
    Snapshot oldest = std::move(snapshots_.front());
    snapshots_.pop_front();
    bytes_ -= bytesOf(*oldest);
    return oldest;
}

void ClipboardSnapshotQueue::clear()
{
    snapshots_.clear();
    bytes_ = 0;
}

qint64 ClipboardSnapshotQueue::bytesOf(const ClipboardSnapshot& snapshot)
{
    // UTF-16 text takes two bytes a unit, so 3 units count as 6.
    qint64 bytes = snapshot.text ? snapshot.text->size() * qint64(sizeof(QChar)) : 0;
    for (const QByteArray& value : snapshot.data)
        bytes += value.size();
    if (snapshot.image)
        bytes += snapshot.image->bytes.size();
    return bytes;
}

} // namespace platform
