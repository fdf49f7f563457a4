#pragma once

// Internal to Platform/: reads other applications' copies for the X11 pasteboard.

#include "Platform/ClipboardSnapshot.h"

#include <QByteArray>

#include <functional>
#include <memory>

namespace platform {

// Follows the CLIPBOARD selection on an X connection and a thread of its own. When another
// client takes the clipboard it reads the new state at once (the owner may quit right after
// copying): the owner's application, the target list, then only the formats capture keeps, in
// the order capture looks at them, and prepares an image off the main thread. Each finished
// state goes to `publish` (called on the reader's thread). A newer copy abandons the read of an
// older one; an owner that leaves changes nothing.
//
// Every read is bounded: `responseTimeoutMs` until the owner answers a request (and between the
// chunks of an incremental transfer), `stateBudgetMs` for all reads of one state, and byte caps.
// Target lists are cut to `maxTargets` before anything is done per target, and replies of a
// type or format that does not fit the target are refused.
//
// It is also the desktop's clipboard manager whenever no other program is (X11ClipboardManagerSelection):
// a program that owns the clipboard and quits hands its copy over. The reader then makes sure it
// holds that copy, read as any other and published once, answers within `handOverBudgetMs`, and
// gives the copy to `handedOver` (called on the reader's thread) once the program has gone, unless
// a newer copy came first.
class X11ClipboardReader {
public:
    struct Limits {
        int responseTimeoutMs = 5000;
        // Generous: a newer copy ends the read at once, so a long read holds up nothing else,
        // and a large copy from a working owner on a busy machine is still kept.
        int stateBudgetMs = 60000;
        // Within the time a quitting Qt program waits for the answer (5 s; GTK waits 10 s).
        int handOverBudgetMs = 4000;
        qint64 maxBytes = qint64(512) * 1024 * 1024;
        qint64 richDataCap = 2'000'000; // PDF, RTF and HTML: capture keeps none larger
        qint64 fileListCap = 16 * 1024 * 1024;
        int maxTargets = 4096;
    };
    using Publish = std::function<void(std::shared_ptr<const ClipboardSnapshot>)>;

    // Windows in [ownBase, ownBase | ownMask] are this program's (Qt's connection): its own
    // copies are not read.
    X11ClipboardReader(QByteArray display, quint32 ownBase, quint32 ownMask, Publish publish, Publish handedOver,
                       Limits limits);
    ~X11ClipboardReader();
    X11ClipboardReader(const X11ClipboardReader&) = delete;
    X11ClipboardReader& operator=(const X11ClipboardReader&) = delete;

    // Connects, takes the clipboard-manager role when it is free (else once it is), and starts
    // following the clipboard; returns once change notices are selected, false when that is not
    // possible (no display, no XFixes). Destroying the reader gives the role up.
    bool start();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace platform
