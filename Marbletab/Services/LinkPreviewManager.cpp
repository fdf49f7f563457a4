#include "Marbletab/Services/LinkPreviewManager.h"

#include "Platform/Logging.h"
#include "Platform/UserDefaults.h"

#include <QPointer>

namespace {
const QString cacheKey = QStringLiteral("linkPreviewCache");
}

LinkPreviewManager::Dependencies LinkPreviewManager::Dependencies::live()
{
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
    const QUrl parsed(url, QUrl::StrictMode);
    // Only web addresses are fetched; anything else (ftp:, file:, javascript:, user-info, bare
    // words) has no preview and never reaches the network.
    if (url.isEmpty() || !LinkMetadataFetcher::isFetchable(parsed))
        return completion(std::nullopt);

    fetchingURLs_.insert(url);
    QPointer<LinkPreviewManager> self(this);
    d_.fetch(parsed, [self, url, completion = std::move(completion)](LinkMetadataFetcher::Outcome outcome) {
        if (self)
            self->fetchingURLs_.remove(url);
        if (outcome.error) {
            platform::printLine(QStringLiteral("LinkPreviewManager: Error fetching metadata: ") + *outcome.error);
            return completion(std::nullopt);
        }
        if (!outcome.metadata)
            return completion(std::nullopt);
        LinkMetadata record;
        record.url = url;
        record.title = outcome.metadata->title;
        if (const QString host = outcome.metadata->originalURL.host(); !host.isEmpty())
            record.siteName = host;
        if (self) {
            self->cache_.insert(url, record);
            self->saveCache();
            Q_EMIT self->cacheChanged();
        }
        completion(record);
    });
}

void LinkPreviewManager::clearCache()
{
    cache_.clear();
    saveCache();
    Q_EMIT cacheChanged();
}

void LinkPreviewManager::pruneCache(const QSet<QString>& liveURLs)
{
    const auto before = cache_.size();
    cache_.removeIf([&](const auto& entry) { return !liveURLs.contains(entry.key()); });
    if (cache_.size() == before)
        return;
    saveCache();
    Q_EMIT cacheChanged();
}

void LinkPreviewManager::loadCache()
{
    const std::optional<QByteArray> stored = d_.defaults->data(cacheKey);
    if (!stored)
        return;
    if (auto decoded = LinkMetadata::decodeCache(*stored))
        cache_ = std::move(decoded).value();
}

void LinkPreviewManager::saveCache()
{
    d_.defaults->set(cacheKey, LinkMetadata::encodeCache(cache_));
}
