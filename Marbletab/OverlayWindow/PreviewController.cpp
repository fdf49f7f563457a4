/*
 * Runs a preview over a fixed list of clipboard items in one reused window. A request stores the
 * list and index, hides the overlay and queues the showing; the window is then filled, sized,
 * raised and given the arrow keys. Item fields are read on the main thread, files on a worker, and
 * a queued call brings the content back to the window. Each item shown, and the close, raises a
 * shared generation number, so a result that comes back late no longer matches and is dropped.
 * Closing releases the keys, discards the shown item's copy and floats the overlay again.
 */
#include "Marbletab/OverlayWindow/PreviewController.h"

#include "Marbletab/Models/ClipboardItem.h"
#include "Marbletab/OverlayWindow/OverlayDependencies.h"
#include "Marbletab/OverlayWindow/OverlayEnvironment.h"
#include "Marbletab/OverlayWindow/OverlayPanel.h"
#include "Marbletab/OverlayWindow/PreviewFileReader.h"
#include "Marbletab/OverlayWindow/PreviewPanel.h"
#include "Marbletab/Services/MountSnapshot.h"
#include "Marbletab/Services/TempFileWriter.h"
#include "Marbletab/Utilities/FileWorkers.h"
#include "Platform/Logging.h"
#include "Platform/WindowSystem.h"

#include <QCoreApplication>
#include <QPointer>

#include <utility>

TOVAN_LOGGING_CATEGORY(lcPreview, "AppDelegate")

namespace {

const char* yesNo(bool value)
{
    return value ? "true" : "false";
}

} // namespace

// Both references are kept, not copied, so they must outlive the controller. The overlay is asked
// for through the function at each use and may be null.
PreviewController::PreviewController(const OverlayEnvironment& environment, OverlayDependencies& dependencies,
                                     std::function<OverlayPanel*()> overlay)
    : env_(environment), deps_(dependencies), overlay_(std::move(overlay))
{
}

// Defined here because the header only forward-declares PreviewPanel, and destroying the
// unique_ptr needs the complete type.
PreviewController::~PreviewController() = default;

PreviewPanel* PreviewController::panel()
{
    if (!panel_) {
        panel_ = std::make_unique<PreviewPanel>();
        // The second connection refits the window when content arrives, since present() has sized
        // it before a worker's read is done.
        connect(panel_.get(), &PreviewPanel::closed, this, &PreviewController::endPreviewPanelControl);
        connect(panel_.get(), &PreviewPanel::contentShown, this, &PreviewController::fitWindow);
    }
    return panel_.get();
}

void PreviewController::showPreview(int index, const QList<std::shared_ptr<ClipboardItem>>& items)
{
    qCInfo(lcPreview, "preview requested: index=%d items=%lld", index, static_cast<long long>(items.size()));
    // Refused before any state changes, so a preview already open keeps its list and the overlay
    // stays as it is.
    if (items.isEmpty() || index < 0 || index >= items.size()) {
        qCInfo(lcPreview, "preview refused: empty or out-of-range");
        return;
    }
    // The copied list shares ownership of its items, so the arrow keys keep stepping through the
    // same ones if the caller's list changes meanwhile.
    previewSnapshot_ = items;
    currentPreviewIndex_ = index;

    // Hidden, not closed: the paste session stays as it is.
    if (OverlayPanel* overlay = overlay_()) {
        qCInfo(lcPreview, "preview: overlay before hide isVisible=%s isKey=%s level=%d",
               yesNo(overlay->isVisible()), yesNo(overlay->isKeyWindow()), overlay->level());
        overlay->setLevel(FloatingPanel::kNormalLevel);
        if (QWidget* focused = overlay->focusWidget())
            focused->clearFocus();
        overlay->orderOut();
        qCInfo(lcPreview, "preview: overlay after hide isVisible=%s", yesNo(overlay->isVisible()));
    }

    panel();
    QPointer<PreviewController> self(this);
    // present() takes no arguments and reads the stored list and index when it runs, so it shows
    // the latest request.
    deps_.enqueue([self] {
        if (self)
            self->present();
    });
}

void PreviewController::present()
{
    // Comes before show(), so the window already has its title and loading state, or its text,
    // when it is sized and appears.
    if (acceptsPreviewPanelControl())
        beginPreviewPanelControl();
    PreviewPanel* window = panel();
    fitWindow();
    window->show();
    window->raise();
    window->activateWindow();
    // windowHandle() is null until the native window exists, so this has to follow show().
    platform::WindowSystem::activate(window->windowHandle());
    installPreviewKeyMonitor();
    qCInfo(lcPreview, "preview window shown; isVisible=%s isKey=%s", yesNo(window->isVisible()),
           yesNo(window->isActiveWindow()));
}

void PreviewController::fitWindow()
{
    // As large as its content asks, at most 0.7 of the main screen each way, centred on it.
    const ScreenSpace space = env_.screens();
    const std::optional<ScreenFrame> main = space.mainScreen();
    if (!main || !panel_)
        return;
    const QRectF v = main->visibleFrame;
    const QSizeF room(v.width() * 0.7, v.height() * 0.7);
    // The screen limit is applied last and wins over the minimum size. With a visible frame of
    // 1000 x 800 at 0,0 the room is 700 x 560: content of 900 x 500, if above the minimum, becomes
    // 700 x 500 with its origin at 150,150.
    const QSizeF size =
        QSizeF(panel_->contentSize()).expandedTo(QSizeF(PreviewPanel::kMinimumSize)).boundedTo(room);
    space.setFrame(*panel_, QRectF(QPointF(v.center().x() - size.width() / 2, v.center().y() - size.height() / 2), size));
}

bool PreviewController::acceptsPreviewPanelControl()
{
    qCInfo(lcPreview, "preview window: taking control");
    return true;
}

void PreviewController::beginPreviewPanelControl()
{
    qCInfo(lcPreview, "preview window: showing the item");
    // Set before showItem(), which does nothing while this is false.
    isDataSource_ = true;
    showItem(currentPreviewIndex_);
}

void PreviewController::endPreviewPanelControl()
{
    qCInfo(lcPreview, "preview window closed: overlay back");
    removePreviewKeyMonitor();
    isDataSource_ = false;
    // A read still under way now carries an old number and cannot fill the closed window.
    ++showGeneration_;
    discardShownFile();
    if (OverlayPanel* overlay = overlay_()) {
        overlay->setLevel(FloatingPanel::kFloatingLevel);
        overlay->orderFront(true);
    }
}

int PreviewController::numberOfPreviewItems() const
{
    return int(previewSnapshot_.size());
}

std::unique_ptr<PreviewItem> PreviewController::previewItem(int index) const
{
    if (index < 0 || index >= previewSnapshot_.size())
        return nullptr;
    return std::make_unique<PreviewItem>(previewSnapshot_[index]);
}

void PreviewController::showItem(int index)
{
    // Null when control has ended or the index is outside the list; the item on show then stays.
    std::unique_ptr<PreviewItem> item = isDataSource_ ? previewItem(index) : nullptr;
    if (!item)
        return;
    PreviewPanel* window = panel();
    const quint64 generation = ++showGeneration_;
    const ClipboardItem& source = *item->item();
    // Must run before shownItemID_ is replaced, or the earlier item's id would be lost and its
    // copy left behind.
    discardShownFile();
    shownItemID_ = source.id();
    // An unknown type gives no value, which equals neither code nor image, so the item is treated
    // as plain text unless it has a file lookup.
    const std::optional<ContentType> type = fromString<ContentType>(source.contentTypeRaw());
    const bool monospaced = type == ContentType::code;
    // The screen's visible size in device pixels: 1920 x 1080 at a ratio of 2 gives 3840 x 2160.
    const QSize bound = [&] {
        const std::optional<ScreenFrame> main = env_.screens().mainScreen();
        const QSizeF size = main ? main->visibleFrame.size() : QSizeF(1920, 1080);
        return (size * window->devicePixelRatioF()).toSize();
    }();

    // What the worker writes and reads, and the title it shows with. Only the item's fields are
    // read here; its file is written and read on the worker.
    std::optional<PreviewItem::FileLookup> lookup = PreviewItem::fileLookup(source);
    // Images are left out even when not resident, as they are read from a file on the worker
    // below.
    if (!lookup && type != ContentType::image && !source.isContentResident()) {
        showLongText(source, item->previewItemTitle(), generation, monospaced);
        return;
    }
    // Exactly one of `lookup` and `stored` is set by the time the worker starts, which lets it
    // dereference `stored` whenever `lookup` is empty.
    std::optional<TempFileWriter::Source> stored;
    QString title;
    if (lookup) {
        title = lookup->displayName.value_or(lookup->content);
    } else {
        title = item->previewItemTitle();
        stored = item->previewSource();
    }
    // A file-backed item shows its file as an image or a text when it holds one, else as a file.
    const PreviewFileReader::Mode mode = lookup || type == ContentType::image ? PreviewFileReader::Mode::file
                                                                              : PreviewFileReader::Mode::text;
    window->showLoading(title);

    QPointer<PreviewController> self(this);
    // Captures copies only, as `item` and `source` may be gone when this runs. `self` is just
    // passed through here and tested on the main thread.
    FileWorkers::shared().start([self, generation, lookup, stored, title, mode, bound, monospaced] {
        QString shownTitle = title;
        PreviewFileReader::Content content;
        if (lookup) {
            const FileReference::Resolved resolved = FileReference::resolve(lookup->path, MountSnapshot::current());
            shownTitle = PreviewItem::fileTitle(*lookup, resolved);
            if (resolved.kind == FileReference::Resolved::Kind::ok) {
                content = PreviewFileReader::read(resolved.url.toLocalFile(), mode, bound);
            } else {
                // A reference that does not resolve is not read: the window gets only its path and
                // name.
                content.path = lookup->path.value_or(QString());
                content.fileName = shownTitle;
            }
        } else if (stored->rtfData) {
            // Qt reads no rich text format: the item's plain text stands in, cut like any text.
            content = PreviewFileReader::fromText(stored->text);
        } else if (const std::optional<QUrl> url = TempFileWriter::url(*stored, TempFileWriter::Use::preview)) {
            content = PreviewFileReader::read(url->toLocalFile(), mode, bound);
        }
        // Posted to the application object, which does not depend on the controller still
        // existing. Content left empty by a failed write is posted too, so the loading state ends.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, generation, shownTitle, content, monospaced] {
                if (self && self->showGeneration_ == generation && self->panel_)
                    self->panel_->showContent(shownTitle, content, monospaced);
            },
            Qt::QueuedConnection);
    });
}

void PreviewController::showLongText(const ClipboardItem& item, const QString& title, quint64 generation,
                                     bool monospaced)
{
    // The head the row keeps shows at once; the text's first kTextByteLimit bytes follow from the
    // store's reading thread. The rest is never read: a text of 100 MB would hold the main thread
    // for seconds and take three times its size in memory.
    const qsizetype length = item.contentLength();
    PreviewFileReader::Content head = PreviewFileReader::fromText(item.contentHead());
    // Set whatever fromText() found, because the head is only the start of the text.
    head.truncated = true;
    panel()->showContent(title, head, monospaced);
    QPointer<PreviewController> self(this);
    item.readContentHeadInBackground(PreviewFileReader::kTextByteLimit, [self, generation, title, monospaced,
                                                                         length](std::optional<QString> text) {
        if (!text)
            return; // the head stays
        PreviewFileReader::Content content = PreviewFileReader::fromText(*text);
        // Compared with the full length taken before the read: 2000 read of 5000 counts as cut,
        // 5000 of 5000 does not.
        content.truncated = text->size() < length;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, generation, title, content = std::move(content), monospaced] {
                if (self && self->showGeneration_ == generation && self->panel_)
                    self->panel_->showContent(title, content, monospaced);
            },
            Qt::QueuedConnection);
    });
}

void PreviewController::discardShownFile()
{
    // The exchange empties the id as it is used, so a second call discards nothing.
    if (shownItemID_)
        TempFileWriter::discardPreview(*std::exchange(shownItemID_, std::nullopt));
}

void PreviewController::installPreviewKeyMonitor()
{
    QPointer<PreviewController> self(this);
    LocalKeyMonitor::install(previewKeyMonitor_, [self](QWindow*, const QKeyEvent& event) {
        return self && self->handleKey(event);
    });
}

void PreviewController::removePreviewKeyMonitor()
{
    LocalKeyMonitor::remove(previewKeyMonitor_);
}

bool PreviewController::handleKey(const QKeyEvent& event)
{
    int step = 0;
    switch (event.key()) {
    case Qt::Key_Left:
    case Qt::Key_Up: step = -1; break;
    case Qt::Key_Right:
    case Qt::Key_Down: step = 1; break;
    default: return false; // Space, Escape and the rest reach the preview window
    }
    // With three items, Right at 0 goes to 1, while Left at 0 gives -1 and Right at 2 gives 3,
    // both of which change nothing.
    const int index = currentPreviewIndex_ + step;
    // The ends are hard stops; the key is consumed there too.
    if (index < 0 || index >= previewSnapshot_.size())
        return true;
    // Stored before the signal goes out, so a listener that asks for currentPreviewIndex() gets
    // the new one.
    currentPreviewIndex_ = index;
    showItem(index);
    Q_EMIT previewIndexChanged(index);
    return true;
}
