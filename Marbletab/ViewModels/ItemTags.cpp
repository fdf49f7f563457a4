/*
 * Collects the distinct tags of the mirrored history and edits the tags of one item. Tags with the
 * same TagTokens::key() count as one, shown in the first written form met in history order. Both
 * lists are made on demand and kept with the mirror revision they were made at. add() looks
 * through the sorted one for a form to reuse, and both edits end in write().
 */
#include "Marbletab/ViewModels/ItemTags.h"

#include "Marbletab/Persistence/StorageManager.h"
#include "Marbletab/ViewModels/TagTokens.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <vector>

ItemTags::ItemTags(const HistoryMirror& history, StorageManager& storageManager, QObject* parent)
    : QObject(parent), history_(history), storageManager_(storageManager)
{
}

const QStringList& ItemTags::all() const
{
    // The reference returned is to the cache itself: a call at a later revision rewrites the list
    // in place, so whoever needs the old one must copy it.
    if (allRevision_ == history_.revision())
        return all_;
    QSet<QString> seen;
    all_.clear();
    for (const auto& item : history_.items()) {
        if (!item->modelContext() || item->isDeleted())
            continue;
        for (const QString& tag : item->tags()) {
            const QString key = TagTokens::key(tag);
            if (!seen.contains(key)) {
                seen.insert(key);
                all_.append(tag);
            }
        }
    }
    std::stable_sort(all_.begin(), all_.end(), TagTokens::sortsBefore);
    allRevision_ = history_.revision();
    return all_;
}

const QStringList& ItemTags::byFrequency() const
{
    if (byFrequencyRevision_ == history_.revision())
        return byFrequency_;
    struct Entry {
        QString display;
        int count = 0;
    };
    std::vector<Entry> entries;
    QHash<QString, size_t> indexOf;
    for (const auto& item : history_.items()) {
        if (!item->modelContext() || item->isDeleted())
            continue;
        for (const QString& tag : item->tags()) {
            const QString key = TagTokens::key(tag);
            auto found = indexOf.constFind(key);
            if (found == indexOf.constEnd()) {
                // The index is stored rather than an address, since `entries` may move as it
                // grows. The count starts at 0 because the increment below also counts this first
                // use: a tag met three times ends at 3.
                found = indexOf.insert(key, entries.size());
                entries.push_back({tag, 0});
            }
            ++entries[*found].count;
        }
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.count != b.count)
            return a.count > b.count;
        return TagTokens::sortsBefore(a.display, b.display);
    });
    byFrequency_.clear();
    for (const auto& entry : entries)
        byFrequency_.append(entry.display);
    byFrequencyRevision_ = history_.revision();
    return byFrequency_;
}

void ItemTags::add(const ItemPtr& item, const QString& tag)
{
    const auto normalized = TagTokens::normalize(tag);
    if (!normalized)
        return;
    const QString key = TagTokens::key(*normalized);
    QString chosen = *normalized;
    for (const QString& inUse : all())
        if (TagTokens::key(inUse) == key) {
            chosen = inUse;
            break;
        }
    QStringList tags = item->tags();
    // Compared by key, so an item that holds the tag in another written form stays as it is, with
    // no save and no signals.
    if (std::any_of(tags.begin(), tags.end(), [&](const QString& held) { return TagTokens::key(held) == key; }))
        return;
    tags.append(chosen);
    write(item, tags);
}

void ItemTags::remove(const ItemPtr& item, const QString& tag)
{
    QStringList tags = item->tags();
    // Takes out the exact written form only, where add() compares keys.
    tags.removeAll(tag);
    write(item, tags);
}

void ItemTags::write(const ItemPtr& item, const QStringList& tags)
{
    Q_EMIT willChange();
    item->setTags(tags);
    storageManager_.flush();
    Q_EMIT changed();
}
