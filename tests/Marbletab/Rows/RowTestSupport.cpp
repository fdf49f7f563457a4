/*
 * Supplies row tests with a temporary store, unattached items, ready-made rows and PNG bytes. The
 * store saves nothing by itself, and an inserted item is handed back so that it can go straight
 * into a row. Rows get fixed light-mode settings, so differences come from the item and the
 * density.
 */
#include "RowTestSupport.h"

#include "Marbletab/Models/Theme.h"
#include "Marbletab/Persistence/ModelContainerProvider.h"
#include "Platform/ObjectStore/ModelContext.h"

#include <QApplication>
#include <QBuffer>

namespace rowtest {

// The store lies inside `dir_`, so that member has to be initialised before `container_`.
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
    row.density = density;
    // Derived from the same density as the row, so the two can't disagree.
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
