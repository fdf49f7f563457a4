#include "Marbletab/App/StoreSpaceNotices.h"

#include "Marbletab/Persistence/PersistenceSaveRecovery.h"

#include <utility>

StoreSpaceNotices::StoreSpaceNotices(PersistenceSaveRecovery& recovery, Post post)
    : recovery_(recovery), post_(std::move(post))
{
    recovery_.diskWasFull = [this](platform::ModelContext&) {
        if (std::exchange(toldDiskFull_, true))
            return;
        post_(diskFullTitle(), diskFullBody());
    };
    recovery_.savedAgain = [this](platform::ModelContext&) {
        if (std::exchange(toldDiskFull_, false))
            post_(savedAgainTitle(), savedAgainBody());
    };
}

StoreSpaceNotices::~StoreSpaceNotices()
{
    recovery_.diskWasFull = nullptr;
    recovery_.savedAgain = nullptr;
}

QString StoreSpaceNotices::diskFullTitle()
{
    return QStringLiteral("Tovan can’t save your history: the disk is full");
}

QString StoreSpaceNotices::diskFullBody()
{
    return QStringLiteral("New copies are kept in memory and saved once there is room again. Until then they are lost "
                          "if Tovan quits or the computer stops, so free up some disk space.");
}

QString StoreSpaceNotices::savedAgainTitle()
{
    return QStringLiteral("Tovan is saving your history again");
}

QString StoreSpaceNotices::savedAgainBody()
{
    return QStringLiteral("There is room on the disk again, and the copies kept in memory have been saved.");
}
