#pragma once

#include <QString>

#include <stdexcept>

namespace platform {

// Every failure of the object store: opening, reading, writing. Callers show `message()`.
class StoreError : public std::runtime_error {
public:
    enum class Kind {
        open,          // the store file cannot be opened or created
        corrupt,       // the file at the store path is a damaged store
        notAStore,     // the file at the store path is no store at all (another program's file)
        newerVersion,  // the store was written by a newer schema version: it is neither read nor changed
        read,          // a fetch failed
        write,         // a save failed (nothing of it was written)
        injected,      // a failure injected by a test through the container options
        misuse,        // the API was used against its contract (e.g. a model of another context)
    };

    // `systemError`: the errno behind the failure, when the system refused something.
    StoreError(Kind kind, const QString& message, int sqliteCode = 0, int systemError = 0);

    Kind kind() const { return kind_; }
    QString message() const { return message_; }
    // The SQLite result code behind the failure, 0 when there is none.
    int sqliteCode() const { return sqliteCode_; }
    // The errno behind the failure, 0 when there is none.
    int systemError() const { return systemError_; }
    // Another connection (another process, or this store's own writer) held the lock the
    // operation needed: nothing is wrong with the store, and the same operation can succeed later.
    bool isBusy() const;
    // Busy because this store's own writer thread held the lock (copying the log into the store
    // file, writing an entry of the search index after its save), not another program.
    bool isHeldByOwnWriter() const { return heldByOwnWriter_; }
    void setHeldByOwnWriter() { heldByOwnWriter_ = true; }
    // The disk (or the store's own size limit, or the user's quota) had no room for what was
    // written.
    bool isDiskFull() const;
    // The system refused access to the store's files or folder (permissions, a read-only disk).
    bool isAccessDenied() const;
    // The disk could not read or write what was asked of it.
    bool isInputOutputError() const;

private:
    Kind kind_;
    QString message_;
    int sqliteCode_;
    int systemError_;
    bool heldByOwnWriter_ = false;
};

} // namespace platform
