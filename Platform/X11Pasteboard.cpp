#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QScreen>
#include <qpa/qplatformnativeinterface.h>

#include "Platform/X11Pasteboard.h"

#include "Platform/Logging.h"
#include "Platform/Workspace.h"
#include "Platform/X11ClipboardReader.h"
#include "Platform/X11Connection.h"

#include <xcb/xcb.h>

TOVAN_LOGGING_CATEGORY(lcPasteboard, "Pasteboard")

namespace platform {
namespace {

// Qt takes the selection with the newest event time it has seen, which is older than another
// client's copy it has not heard of yet; the server then ignores the request. Handing Qt a fresh
// timestamp first makes the request count.
void setQtTime(quint32 time)
{
    using SetAppTime = void (*)(QScreen*, quint32);
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    if (!native || !QGuiApplication::primaryScreen())
        return;
    // Looked up by name: the platform plugin hands it out untyped.
    const auto function = reinterpret_cast<void (*)()>(native->nativeResourceFunctionForScreen("setapptime"));
    if (function)
        reinterpret_cast<SetAppTime>(function)(QGuiApplication::primaryScreen(), time);
}

X11Pasteboard* live = nullptr;

} // namespace

X11Pasteboard* X11Pasteboard::create()
{
    x11::Connection* connection = x11::Connection::shared();
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!connection || !x11 || !x11->connection())
        return nullptr;
    // Every window Qt creates lies in its connection's resource-id range: that is how the
    // clipboard's owner is recognised as us.
    const xcb_setup_t* setup = xcb_get_setup(x11->connection());
    auto* pasteboard = new X11Pasteboard(setup->resource_id_base, setup->resource_id_mask);
    if (!pasteboard->start(DisplayString(connection->display()))) {
        qCWarning(lcPasteboard) << "cannot follow the clipboard on this X server";
        delete pasteboard;
        return nullptr;
    }
    // The reader hands snapshots to the main thread's event loop: it stops before the
    // application object goes.
    live = pasteboard;
    qAddPostRoutine([] { live->reader_.reset(); });
    return pasteboard;
}

X11Pasteboard::X11Pasteboard(quint32 ownBase, quint32 ownMask) : ownBase_(ownBase), ownMask_(ownMask) {}

X11Pasteboard::~X11Pasteboard() = default;

bool X11Pasteboard::start(const QByteArray& display)
{
    reader_ = std::make_unique<X11ClipboardReader>(
        display, ownBase_, ownMask_, [this](std::shared_ptr<const ClipboardSnapshot> snapshot) {
            int dropped = 0;
            {
                QMutexLocker lock(&publishedMutex_);
                dropped = published_.push(std::move(snapshot));
            }
            if (dropped)
                qCWarning(lcPasteboard) << "dropped" << dropped << "copies the main thread did not take in time";
            QMetaObject::invokeMethod(this, [this] { acceptPublished(); }, Qt::QueuedConnection);
        },
        [this](std::shared_ptr<const ClipboardSnapshot> copy) {
            QMetaObject::invokeMethod(
                this, [this, copy = std::move(copy)] { offerHandedOver(*copy); }, Qt::QueuedConnection);
        },
        X11ClipboardReader::Limits{});
    return reader_->start();
}

void X11Pasteboard::acceptPublished()
{
    bool accepted = false;
    for (;;) {
        std::shared_ptr<const ClipboardSnapshot> next;
        {
            QMutexLocker lock(&publishedMutex_);
            next = published_.pop();
        }
        if (!next)
            break;
        // A copy read while our own write took over (or just before it) is not the clipboard's
        // state any more. Server times wrap after 49 days; compare them as such.
        if (ownSince_ && qint32(next->ownerSince - *ownSince_) <= 0)
            continue;
        if (const int dropped = uncaptured_.push(next))
            qCWarning(lcPasteboard) << "dropped" << dropped << "copies capture did not take in time";
        current_ = std::move(next);
        currentIsOurs_ = false;
        ++count_;
        accepted = true;
    }
    if (accepted)
        Q_EMIT changed();
}

bool X11Pasteboard::takeNextCopy()
{
    std::shared_ptr<const ClipboardSnapshot> next = uncaptured_.pop();
    if (!next)
        return false;
    // The last one taken is the newest: the reads end on the clipboard's current state.
    current_ = std::move(next);
    currentIsOurs_ = false;
    return true;
}

QStringList X11Pasteboard::types()
{
    return current_ ? current_->formats : QStringList();
}

std::optional<QByteArray> X11Pasteboard::data(const QString& mimeType)
{
    if (!current_)
        return std::nullopt;
    const auto it = current_->data.constFind(mimeType);
    if (it == current_->data.constEnd())
        return std::nullopt;
    return *it;
}

std::optional<QString> X11Pasteboard::string()
{
    return current_ ? current_->text : std::nullopt;
}

std::optional<PasteboardImage> X11Pasteboard::image()
{
    if (current_ && current_->image)
        return current_->image;
    return Pasteboard::image(); // our own content keeps its image bytes as formats
}

std::optional<QString> X11Pasteboard::sourceApplicationName()
{
    if (!current_ || !current_->ownerClass)
        return std::nullopt;
    return Workspace::desktopEntryName(*current_->ownerClass).value_or(*current_->ownerClass);
}

void X11Pasteboard::releaseReadContents()
{
    if (!current_ || currentIsOurs_)
        return;
    auto kept = std::make_shared<ClipboardSnapshot>();
    kept->ownerSince = current_->ownerSince;
    kept->formats = current_->formats;
    kept->ownerClass = current_->ownerClass;
    current_ = std::move(kept);
}

void X11Pasteboard::clearContents()
{
    takeClipboard(PasteboardContent{});
}

bool X11Pasteboard::write(const PasteboardContent& content)
{
    return takeClipboard(content);
}

bool X11Pasteboard::offer(const PasteboardContent& content, std::optional<quint32>& time)
{
    time.reset();
    if (const std::optional<Time> now = x11::Connection::shared()->serverTime()) {
        time = quint32(*now);
        setQtTime(*time);
    }
    QGuiApplication::clipboard()->setMimeData(content.toMimeData(), QClipboard::Clipboard);
    return serverSaysWeOwn("CLIPBOARD");
}

bool X11Pasteboard::takeClipboard(const PasteboardContent& content)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::optional<quint32> time;
        if (offer(content, time)) {
            if (time)
                ownSince_ = *time;
            current_ = std::make_shared<const ClipboardSnapshot>(ClipboardSnapshot::of(content));
            // Copies that came before ours and were not captured are past states now.
            uncaptured_.clear();
            currentIsOurs_ = true;
            ++count_;
            Q_EMIT changed();
            return true;
        }
    }
    qCWarning(lcPasteboard) << "could not take the clipboard: another application holds it";
    return false;
}

void X11Pasteboard::offerHandedOver(const ClipboardSnapshot& copy)
{
    // The program that handed its copy over has gone; a copy made since is newer and stays.
    x11::Connection& connection = *x11::Connection::shared();
    if (XGetSelectionOwner(connection.display(), connection.atom("CLIPBOARD")) != None)
        return;
    std::optional<quint32> time;
    if (!offer(copy.toContent(), time))
        qCInfo(lcPasteboard) << "another application took the clipboard before the copy of one that quit was offered";
}

bool X11Pasteboard::copyOwnWriteToPrimarySelection()
{
    // From what we wrote, never from Qt's view of the clipboard: that would ask its owner,
    // which may already be another program.
    if (!currentIsOurs_ || !current_)
        return false;
    auto* copy = new QMimeData;
    for (const QString& format : current_->formats)
        copy->setData(format, current_->data.value(format));
    if (const std::optional<Time> time = x11::Connection::shared()->serverTime())
        setQtTime(quint32(*time));
    QGuiApplication::clipboard()->setMimeData(copy, QClipboard::Selection);
    return serverSaysWeOwn("PRIMARY");
}

bool X11Pasteboard::serverSaysWeOwn(const char* selection) const
{
    x11::Connection& connection = *x11::Connection::shared();
    const Window owner = XGetSelectionOwner(connection.display(), connection.atom(selection));
    return owner != None && (quint32(owner) & ~ownMask_) == ownBase_;
}

} // namespace platform
