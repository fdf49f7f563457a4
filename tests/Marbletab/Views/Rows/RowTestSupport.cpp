/*
 * Builds what row tests stand on: a throwaway item store, the services a row draws from, and
 * ready-made items, row records and PNG bytes. Two stages matter in the services: the link and
 * thumbnail objects are made first, because the state store keeps their raw pointers, and pool
 * work is drained before they go away.
 */
#include "RowTestSupport.h"

#include "Marbletab/Persistence/ModelContainerProvider.h"
#include "Marbletab/Themes/Theme.h"
#include "Platform/ObjectStore/ModelContext.h"

#include <QApplication>
#include <QBuffer>
#include <QThreadPool>

namespace rowtest {

// The container opens its file inside dir_, so dir_ has to stay declared before container_; that
// order also destroys the container before its folder.
TestStore::TestStore()
    : container_(std::make_unique<platform::ModelContainer>(ModelContainerProvider::schema(),
                                                            dir_.filePath(QStringLiteral("rows.store"))))
{
    container_->mainContext().setAutosaveEnabled(false);
}

TestStore::~TestStore() = default;

platform::ModelContext& TestStore::context()
{
    return container_->mainContext();
}

std::shared_ptr<ClipboardItem> TestStore::insert(std::shared_ptr<ClipboardItem> item)
{
    container_->mainContext().insert(item);
    return item;
}

RowServices::RowServices(std::function<void(const QUrl&, LinkMetadataFetcher::Completion)> fetch)
    : defaults(settingsDir.filePath(QStringLiteral("defaults.json")))
{
    LinkPreviewManager::Dependencies l;
    l.defaults = &defaults;
    l.fetch = std::move(fetch);
    links = std::make_unique<LinkPreviewManager>(l);
    RowThumbnailCache::Dependencies t;
    t.mountedVolumes = [] { return QSet<QString>{QStringLiteral("/")}; };
    t.runInBackground = [](std::function<void()> work) { QThreadPool::globalInstance()->start(std::move(work)); };
    thumbnails = std::make_unique<RowThumbnailCache>(t);
    RowStateStore::Dependencies d;
    // The thumbnail cache got t as an lvalue, so its callbacks are still intact here and both
    // services share one mount list and one way of running work.
    d.mountSnapshot = t.mountedVolumes;
    d.runInBackground = t.runInBackground;
    d.isInStore = [](const ClipboardItem& item) { return item.modelContext() && !item.isDeleted(); };
    d.thumbnails = thumbnails.get();
    d.linkPreviews = links.get();
    states = std::make_unique<RowStateStore>(d);
}

RowServices::~RowServices()
{
    // Runs before the members are destroyed, so queued work cannot outlive the services it may
    // use. It waits for the whole global pool.
    QThreadPool::globalInstance()->waitForDone();
}

std::shared_ptr<ClipboardItem> makeItem(ContentType type, const QString& content)
{
    return std::make_shared<ClipboardItem>(QUuid::createUuid(), content, type);
}

ClipboardItemRow makeRow(const std::shared_ptr<ClipboardItem>& item, PanelDensity density)
{
    ClipboardItemRow row;
    row.theme = &Theme::system();
    row.dark = false;
    row.palette = QApplication::palette();
    row.item = item;
    row.appearance.density = density;
    row.maxImageHeight = ClipboardItemRow::maxImageHeightFor(density);
    row.imageWidth = ClipboardItemRow::imageWidthFor(420);
    return row;
}

QByteArray png(int width, int height, QColor color)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace rowtest
