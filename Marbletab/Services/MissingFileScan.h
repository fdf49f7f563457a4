#pragma once

#include "Marbletab/Models/ClipboardItem.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <vector>

class HistoryList;
class StorageManager;

// Finds the unpinned items whose file is gone, looking at the files off the main thread. Items
// on a drive that is not mounted, or not local, are not taken for gone.
class MissingFileScan : public QObject {
    Q_OBJECT

public:
    using ItemPtr = std::shared_ptr<ClipboardItem>;

    struct Parts {
        StorageManager& storage;
        const HistoryList& list;
        // Called off the main thread.
        std::function<QSet<QString>()> mountedVolumes;
        std::function<QSet<QString>()> nonLocalVolumes;
    };
    explicit MissingFileScan(Parts parts, QObject* parent = nullptr);

    struct FileRefSnapshot {
        QUuid id;
        QString path;
        bool isImage = false;
        friend bool operator==(const FileRefSnapshot&, const FileRefSnapshot&) = default;
    };
    // `completion` gets the ids on the main thread, in list order.
    void scan(std::function<void(QList<QUuid>)> completion);
    static std::vector<FileRefSnapshot> fileRefSnapshots(const std::vector<ItemPtr>& items);
    static QList<QUuid> missingFileCandidateIDs(const std::vector<FileRefSnapshot>& snapshots,
                                                const QSet<QString>& mountedVolumes,
                                                const QSet<QString>& nonLocalVolumes);

private:
    Parts parts_;
};
