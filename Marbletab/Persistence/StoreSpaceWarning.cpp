/*
 * Turns two callbacks of the save recovery into one flag, and signals only when that flag changes.
 */
#include "Marbletab/Persistence/StoreSpaceWarning.h"

#include "Marbletab/Persistence/PersistenceSaveRecovery.h"

StoreSpaceWarning::StoreSpaceWarning(PersistenceSaveRecovery& recovery, QObject* parent)
    : QObject(parent)
    , recovery_(recovery)
{
    // Assigning replaces any callback set before, so one recovery serves one warning at a time.
    recovery_.diskWasFull = [this](platform::ModelContext&) { setDiskFull(true); };
    recovery_.savedAgain = [this](platform::ModelContext&) { setDiskFull(false); };
}

StoreSpaceWarning::~StoreSpaceWarning()
{
    // Both callbacks capture `this`, so they must go before the object does; the recovery has to
    // outlive it.
    recovery_.diskWasFull = nullptr;
    recovery_.savedAgain = nullptr;
}

QString StoreSpaceWarning::title()
{
    return QStringLiteral("Tovan can’t save your history: the disk is full");
}

QString StoreSpaceWarning::body()
{
    return QStringLiteral("New copies are kept in memory and saved once there is room again. Until then they are lost "
                          "if Tovan quits or the computer stops, so free up some disk space.");
}

void StoreSpaceWarning::setDiskFull(bool diskFull)
{
    // Full, full, saved gives two signals, not three.
    if (diskFull_ == diskFull)
        return;
    diskFull_ = diskFull;
    Q_EMIT diskFullChanged(diskFull_);
}
