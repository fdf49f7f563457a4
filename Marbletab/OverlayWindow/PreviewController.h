#pragma once

#include "Marbletab/OverlayWindow/PreviewItem.h"
#include "Marbletab/Utilities/LocalKeyMonitor.h"

#include <QList>
#include <QObject>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class ClipboardItem;
class OverlayPanel;
class PreviewPanel;
struct OverlayDependencies;
struct OverlayEnvironment;

// Previews the overlay's items in the preview window: hides the overlay, shows the selected
// item, steps through its neighbours with the arrow keys (telling the overlay, so its selection
// follows), and brings the overlay back, floating and key, when the preview closes. Files are
// read on a worker; a preview of a file that stopped answering never stalls the main thread.
class PreviewController : public QObject {
    Q_OBJECT
public:
    PreviewController(const OverlayEnvironment& environment, OverlayDependencies& dependencies,
                      std::function<OverlayPanel*()> overlay);
    ~PreviewController() override;

    // Starts a preview of `items` at `index`; an empty list or an index outside it does nothing.
    void showPreview(int index, const QList<std::shared_ptr<ClipboardItem>>& items);

    // The preview window's controller and data source.
    bool acceptsPreviewPanelControl();
    void beginPreviewPanelControl();
    void endPreviewPanelControl();
    int numberOfPreviewItems() const;
    // A new item for the index; none outside the snapshot.
    std::unique_ptr<PreviewItem> previewItem(int index) const;

    // The one preview window, made on first use.
    PreviewPanel* panel();
    const QList<std::shared_ptr<ClipboardItem>>& previewSnapshot() const { return previewSnapshot_; }
    int currentPreviewIndex() const { return currentPreviewIndex_; }
    bool hasKeyMonitor() const { return previewKeyMonitor_ != nullptr; }

Q_SIGNALS:
    // The arrow keys moved the preview to another item: `index` into the previewed list.
    void previewIndexChanged(int index);

private:
    void present();
    // Sizes the window to what it shows, within the main screen.
    void fitWindow();
    void showItem(int index);
    // A text that stays in the store: its head at once, then its beginning read off the main thread.
    void showLongText(const ClipboardItem& item, const QString& title, quint64 generation, bool monospaced);
    bool handleKey(const QKeyEvent& event);
    void installPreviewKeyMonitor();
    void removePreviewKeyMonitor();
    // Removes the copy written for the item last shown: a preview leaves no copy behind.
    void discardShownFile();

    const OverlayEnvironment& env_;
    OverlayDependencies& deps_;
    std::function<OverlayPanel*()> overlay_;
    std::unique_ptr<PreviewPanel> panel_;
    bool isDataSource_ = false;
    QList<std::shared_ptr<ClipboardItem>> previewSnapshot_;
    int currentPreviewIndex_ = 0;
    std::unique_ptr<LocalKeyMonitor> previewKeyMonitor_;
    // Renewed for every item shown: a read that finishes for an earlier one is dropped.
    quint64 showGeneration_ = 0;
    // The item whose copy the preview may have written, until it is removed.
    std::optional<QUuid> shownItemID_;
};
