#pragma once

#include <QUuid>

#include <optional>

// The overlay's memory of the last plain click, which makes a second plain click on the same row
// within the double-click interval a double click. It outlives each showing: only the time check
// keeps a click from pairing with one made while the overlay was last open.
class PlainTapMemory {
public:
    // A plain click on the item at `nowMs` (a monotonic clock): true when it completes a double
    // click, which is then forgotten so a third click starts a new pair; otherwise the click is
    // remembered.
    bool registerPlainTap(const QUuid& itemID, qint64 nowMs, int doubleClickIntervalMs);
    // Modifier clicks and single-click pastes.
    void forget()
    {
        lastPlainTapID_.reset();
        lastPlainTapAt_.reset();
    }

private:
    std::optional<QUuid> lastPlainTapID_;
    std::optional<qint64> lastPlainTapAt_;
};
