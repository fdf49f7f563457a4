#pragma once

#include <QObject>
#include <QString>

class PersistenceSaveRecovery;

// Whether the history cannot be saved because its disk is full: from a save that fails for that
// reason until the next save that works. Copies made meanwhile are kept in memory only, and lost
// if Tovan stops before there is room, so whoever shows it says so (a desktop notice, the tray
// icon's tooltip, a banner in the overlay). Listens to the saves of `recovery` for as long as it
// lives. Main thread only.
class StoreSpaceWarning : public QObject {
    Q_OBJECT
public:
    explicit StoreSpaceWarning(PersistenceSaveRecovery& recovery, QObject* parent = nullptr);
    ~StoreSpaceWarning() override;

    bool isDiskFull() const { return diskFull_; }

    // The warning, while it lasts.
    static QString title();
    static QString body();

Q_SIGNALS:
    void diskFullChanged(bool diskFull);

private:
    void setDiskFull(bool diskFull);

    PersistenceSaveRecovery& recovery_;
    bool diskFull_ = false;
};
