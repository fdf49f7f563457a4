#pragma once

#include "Platform/PasteboardImage.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace platform {

struct PasteboardContent;

// One clipboard state, complete: what another application copied, read off the main thread
// (only the formats capture keeps), or what we wrote ourselves.
struct ClipboardSnapshot {
    quint32 ownerSince = 0;           // X server time at which the owner took the clipboard
    QStringList formats;              // the formats offered, as MIME names, in the owner's order
    QHash<QString, QByteArray> data;  // the formats read, by MIME name
    std::optional<QString> text;      // the plain text, decoded
    std::optional<PasteboardImage> image;
    std::optional<QString> ownerClass; // the window class of the owner's application, when known

    // What our own write offers, in the order it offers it.
    static ClipboardSnapshot of(const PasteboardContent& content);
    // What of this state can be offered again once its owner has gone: the forms read.
    PasteboardContent toContent() const;
};

} // namespace platform
