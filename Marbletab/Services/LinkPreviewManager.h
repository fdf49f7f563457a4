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

// Turns the URL of a link item into its preview record. Every successful fetch is kept for good,
// in memory and in the settings under "linkPreviewCache", so a cached link is never fetched
// again; a failed fetch is not kept, so the next request tries again. One fetch per URL text at
// a time. Main thread only.
class LinkPreviewManager : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        // Fetches a URL's title; the outcome comes back on the main thread.
        std::function<void(const QUrl& url, LinkMetadataFetcher::Completion completion)> fetch;
        platform::UserDefaults* defaults = nullptr;

        // The network fetcher with its standard limits, and the user's settings.
        static Dependencies live();
    };

    using Completion = std::function<void(std::optional<LinkMetadata>)>;

    static LinkPreviewManager& shared();
    // Starts with the stored cache (an unreadable one reads as empty).
    explicit LinkPreviewManager(Dependencies dependencies, QObject* parent = nullptr);

    // URL text (exactly as asked for) → record.
    const LinkMetadata::Cache& cache() const { return cache_; }
    bool isFetching(const QString& url) const { return fetchingURLs_.contains(url); }

    // Answers once: at once from the cache; at once with no value while the same text is being
    // fetched, or when it is not an http or https address; otherwise when the fetch ends.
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

    Dependencies d_;
    LinkMetadata::Cache cache_;
    QSet<QString> fetchingURLs_;
};
