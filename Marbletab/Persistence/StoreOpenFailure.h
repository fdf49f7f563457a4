#pragma once

#include <QString>

#include <exception>
#include <stdexcept>

// Why an attempt to open the store failed, as the opening alert tells the user: what was found
// where the store should be, and the path of the file or folder it is about.
struct StoreOpenFailure {
    enum class Cause {
        notAStore,     // another program's file (or a file where the store's folder should be)
        unreadable,    // a damaged store, a disk that fails to read it, or an interrupted save that cannot be finished
        noSpace,       // the disk or quota is full
        noPermission,  // the system refused access, or the file or folder is not this user's alone
        newerVersion,  // made by a newer version of Tovan: left exactly as it is
        inUse,         // another program held the store's lock for the whole wait
        unknown,
    };

    Cause cause = Cause::unknown;
    QString path;

    // The failure behind what an attempt to open the store at `storePath` threw.
    static StoreOpenFailure of(const std::exception_ptr& error, const QString& storePath);

    // "Tovan couldn’t open your saved data", for every cause.
    static QString messageText();
    // What was found, that nothing was reset or replaced, and what the user can do about it.
    QString informativeText() const;
};

// The store's folder cannot be used; thrown by an attempt before it opens anything.
class StoreFolderError : public std::runtime_error {
public:
    explicit StoreFolderError(StoreOpenFailure failure);
    const StoreOpenFailure& failure() const { return failure_; }

private:
    StoreOpenFailure failure_;
};
