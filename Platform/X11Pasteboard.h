#pragma once

// Internal to Platform/: the general pasteboard on X11.

#include "Platform/ClipboardSnapshot.h"
#include "Platform/ClipboardSnapshotQueue.h"
#include "Platform/Pasteboard.h"

#include <QMutex>

#include <memory>

namespace platform {

class X11ClipboardReader;

// Another application's copies come from the clipboard reader, which reads each one in full on
// its own connection and thread; this side only takes finished snapshots on the main thread,
// every one of them in the order they were made, and keeps them for capture (takeNextCopy()).
// Our own writes go through Qt, which serves them, after taking the clipboard for real: with a
// fresh server timestamp, confirmed by the server, retried once.
class X11Pasteboard final : public Pasteboard {
public:
    // nullptr when the app does not run on X11 or the reader cannot follow the clipboard.
    static X11Pasteboard* create();
    ~X11Pasteboard() override;

    qint64 changeCount() const override { return count_; }
    bool announcesChanges() const override { return true; }
    QStringList types() override;
    std::optional<QByteArray> data(const QString& mimeType) override;
    std::optional<QString> string() override;
    std::optional<PasteboardImage> image() override;
    std::optional<QString> sourceApplicationName() override;
    void releaseReadContents() override;
    void clearContents() override;
    bool write(const PasteboardContent& content) override;
    bool takeNextCopy() override;

    // Offers our own latest write as the PRIMARY selection too, taken like the clipboard (with a
    // fresh server time, confirmed); false while the clipboard holds another application's copy.
    bool copyOwnWriteToPrimarySelection();

private:
    X11Pasteboard(quint32 ownBase, quint32 ownMask);
    bool start(const QByteArray& display);
    bool takeClipboard(const PasteboardContent& content);
    bool serverSaysWeOwn(const char* selection) const;
    void acceptPublished();

    const quint32 ownBase_;
    const quint32 ownMask_;
    std::unique_ptr<X11ClipboardReader> reader_;
    QMutex publishedMutex_;
    ClipboardSnapshotQueue published_; // from the reader; guarded by publishedMutex_
    ClipboardSnapshotQueue uncaptured_; // counted, not yet taken by capture
    std::shared_ptr<const ClipboardSnapshot> current_;
    bool currentIsOurs_ = false;
    qint64 count_ = 0;
    // The server time of our latest write; snapshots of owners that came before it are stale.
    std::optional<quint32> ownSince_;
};

} // namespace platform
