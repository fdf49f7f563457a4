#pragma once

#include "Marbletab/Models/ClipboardItem.h"
#include "Marbletab/Services/LinkPreviewManager.h"
#include "Marbletab/Views/Rows/ClipboardItemRow.h"
#include "Marbletab/Views/Rows/RowStateStore.h"
#include "Marbletab/Views/Rows/RowThumbnailCache.h"
#include "Platform/ObjectStore/ModelContainer.h"
#include "Platform/UserDefaults.h"

#include <QImage>
#include <QTemporaryDir>

#include <memory>

namespace rowtest {

// A store whose context items can be inserted into ("still in the store"), in a temporary folder.
class TestStore {
public:
    TestStore();
    ~TestStore();
    std::shared_ptr<ClipboardItem> insert(std::shared_ptr<ClipboardItem> item);
    platform::ModelContext& context();

private:
    QTemporaryDir dir_;
    std::unique_ptr<platform::ModelContainer> container_;
};

// What the rows' delegate stands on, with "/" as the only mount, background work on the thread
// pool and link previews answered by `fetch` (never the network).
struct RowServices {
    explicit RowServices(std::function<void(const QUrl&, LinkMetadataFetcher::Completion)> fetch);
    ~RowServices();

    QTemporaryDir settingsDir;
    platform::UserDefaults defaults;
    std::unique_ptr<LinkPreviewManager> links;
    std::unique_ptr<RowThumbnailCache> thumbnails;
    std::unique_ptr<RowStateStore> states;
};

std::shared_ptr<ClipboardItem> makeItem(ContentType type, const QString& content = {});
// A row record for an item with the system theme in light mode.
ClipboardItemRow makeRow(const std::shared_ptr<ClipboardItem>& item, PanelDensity density = PanelDensity::full);
// PNG bytes of a plain image.
QByteArray png(int width, int height, QColor color = QColor(0x3a, 0x7b, 0xd5));

} // namespace rowtest
