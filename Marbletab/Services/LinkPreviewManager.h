#pragma once

#include "Marbletab/Models/LinkMetadata.h"
#include "Marbletab/Services/LinkMetadataFetcher.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace platform {
class UserDefaults;
}

// Turns the URL of a link item into its preview record. Successful fetches are kept, in memory
// and in the settings under "linkPreviewCache", within the bounds below (the oldest go first), so
// a cached link is not fetched again. A failed fetch
// is remembered for failureMemoryMs, and an address the fetcher refuses (not public, a redirect
// it may not follow) until the app quits: showing the link again answers at once, without the
// network. One fetch per URL text at a time. Main thread only.
class LinkPreviewManager : public QObject {
    Q_OBJECT
public:
    // Milliseconds of a monotonic clock.
    static qint64 liveUptimeMs();

    // What the cache keeps at most: records, and bytes of their stored form. A record larger than
    // `recordBytes` (a link of tens of thousands of characters) is answered, not kept.
    struct Bounds {
        qsizetype entries = 500;
        qsizetype bytes = 512 * 1024;
        qsizetype recordBytes = 64 * 1024;
    };

    struct Dependencies {
        // Fetches a URL's title; the outcome comes back on the main thread.
        std::function<void(const QUrl& url, LinkMetadataFetcher::Completion completion)> fetch;
        platform::UserDefaults* defaults = nullptr;
        // A monotonic clock, in milliseconds.
        std::function<qint64()> uptimeMs = &liveUptimeMs;
        Bounds bounds;

        // The network fetcher with its standard limits, and the user's settings.
        static Dependencies live();
    };

    using Completion = std::function<void(std::optional<LinkMetadata>)>;

    static constexpr qint64 failureMemoryMs = 60 * 60 * 1000;
    static constexpr qsizetype maxRememberedFailures = 1000;

    static LinkPreviewManager& shared();
    // Starts with the stored cache (an unreadable one reads as empty).
    explicit LinkPreviewManager(Dependencies dependencies, QObject* parent = nullptr);

    // URL text (exactly as asked for) → record.
    const LinkMetadata::Cache& cache() const { return cache_; }
    bool isFetching(const QString& url) const { return fetchingURLs_.contains(url); }

    // Answers once: at once from the cache; at once with no value while the same text is being
    // fetched, when its last fetch failed (within the times above), or when it is not an http or
    // https address; otherwise when the fetch ends.
    void fetchMetadata(const QString& url, Completion completion);

    // Forgets every record and stores the empty cache. Fetches under way still add theirs.
    void clearCache();
    // Forgets the records of URL texts not in `liveURLs` (after history was cleared).
    void pruneCache(const QSet<QString>& liveURLs);

Q_SIGNALS:
    void cacheChanged();

private:
    void loadCache();
    void saveCache();
    // Keeps the record, dropping the oldest ones beyond the bounds; false when it is too large.
    bool keep(const QString& url, const LinkMetadata& record);
    void forget(const QString& url);
    void rememberFailure(const QString& url, bool refused);

    Dependencies d_;
    LinkMetadata::Cache cache_;
    // The cached URL texts, oldest first, and the bytes of their stored records.
    QList<QString> order_;
    QHash<QString, qsizetype> recordBytes_;
    qsizetype cacheBytes_ = 0;
    QSet<QString> fetchingURLs_;
    // URL text → when it may be fetched again (uptime; never again for a refused address).
    QHash<QString, qint64> failedUntil_;
};
