/*
 * Turns changes of the disk-full state into user notices: a change to full posts the warning's own
 * texts, a change back posts the ones defined here. Constructing it posts nothing, even when the
 * disk is already full.
 */
#include "Marbletab/App/StoreSpaceNotices.h"

#include "Marbletab/Persistence/StoreSpaceWarning.h"

#include <utility>

StoreSpaceNotices::StoreSpaceNotices(const StoreSpaceWarning& warning, Post post, QObject* parent)
    : QObject(parent)
    , post_(std::move(post))
{
    connect(&warning, &StoreSpaceWarning::diskFullChanged, this, [this](bool diskFull) {
        if (diskFull)
            post_(StoreSpaceWarning::title(), StoreSpaceWarning::body());
        else
            post_(savedAgainTitle(), savedAgainBody());
    });
}

QString StoreSpaceNotices::savedAgainTitle()
{
    return QStringLiteral("Tovan is saving your history again");
}

QString StoreSpaceNotices::savedAgainBody()
{
    return QStringLiteral("There is room on the disk again, and the copies kept in memory have been saved.");
}
