/*
 * Answers preview requests from the cache, the set of fetches under way and the table of recent
 * failures, in that order, and calls the fetcher only when none of them settles the answer. A
 * record that comes back goes through keep(), then to the settings, then out by cacheChanged(),
 * and the caller gets it last. The constructor feeds the stored records through the same keep(),
 * so they meet the same size checks as new ones.
 */
#include "Marbletab/Services/LinkPreviewManager.h"

#include "Platform/Logging.h"
#include "Platform/UserDefaults.h"

#include <QDeadlineTimer>
#include <QPointer>

#include <limits>

namespace {
const QString cacheKey = QStringLiteral("linkPreviewCache");
}

LinkPreviewManager::Dependencies LinkPreviewManager::Dependencies::live()
{
    // Created once and never deleted, so the lambda below can use it however long a copy of these
    // dependencies lives.
    static auto* fetcher = new LinkMetadataFetcher();
    Dependencies d;
    d.fetch = [](const QUrl& url, LinkMetadataFetcher::Completion completion) {
        fetcher->fetch(url, std::move(completion));
    };
    d.defaults = &platform::UserDefaults::standard();
    return d;
}

LinkPreviewManager& LinkPreviewManager::shared()
{
    static auto* manager = new LinkPreviewManager(Dependencies::live());
    return *manager;
}

qint64 LinkPreviewManager::liveUptimeMs()
{
    // Monotonic, so setting the system clock neither shortens nor stretches the failure memory.
    return QDeadlineTimer::current().deadline();
}

LinkPreviewManager::LinkPreviewManager(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , d_(std::move(dependencies))
{
    loadCache();
}

void LinkPreviewManager::fetchMetadata(const QString& url, Completion completion)
{
    if (const auto cached = cache_.constFind(url); cached != cache_.constEnd())
        return completion(*cached);
    if (fetchingURLs_.contains(url))
        return completion(std::nullopt);
    if (const auto failed = failedUntil_.constFind(url); failed != failedUntil_.constEnd()) {
        if (d_.uptimeMs() < *failed)
            return completion(std::nullopt);
        // The wait is over and the URL gets a new try. A refused URL does not get here, as its
        // time is the largest qint64.
        failedUntil_.erase(failed);
    }
    // Strict parsing makes malformed text an invalid URL instead of repairing it into an address
    // nobody copied.
    const QUrl parsed(url, QUrl::StrictMode);
    // Only web addresses are fetched; anything else (ftp:, file:, javascript:, user-info, bare
    // words) has no preview and never reaches the network.
    if (url.isEmpty() || !LinkMetadataFetcher::isFetchable(parsed))
        return completion(std::nullopt);

    // Marked before the call: if the outcome arrived inside it, the callback's remove would run
    // first and the URL would stay marked as being fetched.
    fetchingURLs_.insert(url);
    // Turns null if the manager is destroyed during the fetch; the completion still runs then, but
    // nothing is stored.
    QPointer<LinkPreviewManager> self(this);
    d_.fetch(parsed, [self, url, completion = std::move(completion)](LinkMetadataFetcher::Outcome outcome) {
        if (self)
            self->fetchingURLs_.remove(url);
        if (outcome.error) {
            platform::printLine(QStringLiteral("LinkPreviewManager: Error fetching metadata: ") + *outcome.error);
            if (self)
                self->rememberFailure(url, outcome.refused);
            return completion(std::nullopt);
        }
        // Not counted as a failure, so the next request for this URL fetches again.
        if (!outcome.metadata)
            return completion(std::nullopt);
        LinkMetadata record;
        record.url = url;
        if (outcome.metadata->title)
            record.title = LinkMetadata::displayableTitle(*outcome.metadata->title);
        // The host of the address asked for, not of the page a redirect led to.
        if (const QString host = outcome.metadata->originalURL.host(); !host.isEmpty())
            record.siteName = host;
        if (self && self->keep(url, record)) {
            self->saveCache();
            Q_EMIT self->cacheChanged();
        }
        completion(record);
    });
}

// Remembered failures stay, so a link that failed shortly before still gets no new fetch.
void LinkPreviewManager::clearCache()
{
    cache_.clear();
    order_.clear();
    recordBytes_.clear();
    cacheBytes_ = 0;
    saveCache();
    Q_EMIT cacheChanged();
}

void LinkPreviewManager::pruneCache(const QSet<QString>& liveURLs)
{
    const auto before = cache_.size();
    // A copy, because forget() removes from order_ while the loop runs.
    const QList<QString> cached = order_;
    for (const QString& url : cached) {
        if (!liveURLs.contains(url))
            forget(url);
    }
    // The loop only removes, so an equal size means nothing changed and neither a save nor a
    // signal is due.
    if (cache_.size() == before)
        return;
    saveCache();
    Q_EMIT cacheChanged();
}

bool LinkPreviewManager::keep(const QString& url, const LinkMetadata& record)
{
    const qsizetype bytes = LinkMetadata::encodeCache({{url, record}}).size();
    const Bounds& bounds = d_.bounds;
    if (bytes > bounds.recordBytes)
        return false;
    // An older record of the same URL goes first, or order_ would list the URL twice and its bytes
    // would count twice.
    forget(url);
    cache_.insert(url, record);
    order_.append(url);
    recordBytes_.insert(url, bytes);
    cacheBytes_ += bytes;
    while (cache_.size() > bounds.entries || cacheBytes_ > bounds.bytes)
        forget(order_.constFirst());
    return true;
}

void LinkPreviewManager::forget(const QString& url)
{
    if (cache_.remove(url) == 0)
        return;
    order_.removeOne(url);
    cacheBytes_ -= recordBytes_.take(url);
}

void LinkPreviewManager::rememberFailure(const QString& url, bool refused)
{
    const qint64 now = d_.uptimeMs();
    // A full table first drops the entries whose time has passed; if it is still full, whichever
    // entry the hash yields first makes room.
    if (failedUntil_.size() >= maxRememberedFailures) {
        failedUntil_.removeIf([now](const auto& entry) { return entry.value() <= now; });
        if (failedUntil_.size() >= maxRememberedFailures)
            failedUntil_.erase(failedUntil_.begin());
    }
    // A failure at uptime 5,000,000 is held until 8,600,000, the first millisecond at which a
    // fetch may start again.
    failedUntil_.insert(url, refused ? std::numeric_limits<qint64>::max() : now + failureMemoryMs);
}

void LinkPreviewManager::loadCache()
{
    const std::optional<QByteArray> stored = d_.defaults->data(cacheKey);
    if (!stored)
        return;
    auto decoded = LinkMetadata::decodeCache(*stored);
    if (!decoded)
        return;
    // Kept by an earlier version, or edited: held to the same rules as a fetched record.
    const LinkMetadata::Cache records = std::move(decoded).value();
    for (auto it = records.constBegin(); it != records.constEnd(); ++it) {
        LinkMetadata record = it.value();
        if (record.title)
            record.title = LinkMetadata::displayableTitle(*record.title);
        // Nothing is written back here: a record too large to keep stays in the settings until the
        // next saveCache().
        keep(it.key(), record);
    }
}

void LinkPreviewManager::saveCache()
{
    d_.defaults->set(cacheKey, LinkMetadata::encodeCache(cache_));
}
