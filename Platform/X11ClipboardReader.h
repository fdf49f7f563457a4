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
// Every read is bounded by its progress, not by its length: `responseTimeoutMs` until the owner
// answers a request, and an incremental transfer goes on while it brings `minProgressBytes` within
// each `responseTimeoutMs` (an owner that sends a byte now and then is given up as one that
// stopped). A newer copy ends a read at once, so a long one holds up nothing else. Byte caps bound
// what is kept. Target lists are cut to `maxTargets` before anything is done per target, and
// replies of a type or format that does not fit the target are refused.
//
// It is also the desktop's clipboard manager whenever no other program is (X11ClipboardManagerSelection):
// a program that owns the clipboard and quits hands its copy over. The reader then makes sure it
// holds that copy, read as any other and published once, and answers once it has it: a transfer
// that keeps coming is waited for, one that stalls for `handOverBudgetMs` is given up and
// answered. It gives the copy to `handedOver` (called on the reader's thread) once the program has
// gone, unless a newer copy came first.
class X11ClipboardReader {
public:
    struct Limits {
        int responseTimeoutMs = 5000;
        // Far below what any working owner sends (GTK and Qt send 256 KB and more at a time).
        qint64 minProgressBytes = 64 * 1024;
        // While a program that quits waits for the answer (Qt 5 s, GTK 10 s): a read that stalls
        // this long is answered within the wait.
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
