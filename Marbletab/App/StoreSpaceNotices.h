#pragma once

#include <QString>

#include <functional>

class PersistenceSaveRecovery;

// Tells the user when the history cannot be saved because its disk is full (copies are kept in
// memory, and lost if Tovan stops before there is room), once for each such run of failed saves,
// and again when saving works again. Main thread only.
class StoreSpaceNotices {
public:
    using Post = std::function<void(const QString& title, const QString& body)>;

    // Listens to the saves of `recovery` for as long as this lives.
    StoreSpaceNotices(PersistenceSaveRecovery& recovery, Post post);
    ~StoreSpaceNotices();
    StoreSpaceNotices(const StoreSpaceNotices&) = delete;
    StoreSpaceNotices& operator=(const StoreSpaceNotices&) = delete;

    static QString diskFullTitle();
    static QString diskFullBody();
    static QString savedAgainTitle();
    static QString savedAgainBody();

private:
    PersistenceSaveRecovery& recovery_;
    Post post_;
    bool toldDiskFull_ = false;
};
