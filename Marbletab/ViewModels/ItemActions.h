#pragma once

#include "Chordwell/CustomKeyboardShortcut.h"
#include "Marbletab/Persistence/ExportFormat.h"
#include "Marbletab/ViewModels/HistoryMirror.h"

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <optional>

class ClipboardManager;
class SnippetManager;
class StorageManager;
namespace platform {
class UserDefaults;
}

// What an export wrote: its path, or the error's description.
struct ExportResult {
    std::optional<QString> path;
    QString error;
};

// What an export tells the user where it is started: the whole path of the file it wrote, or
// why it wrote none.
struct ExportNotice {
    QString text;
    bool failed = false;
};

// The item actions of the overlay's commands and menus (delete, clear, save, file into a group,
// export) and the desktop notifications that tell of them.
class ItemActions : public QObject {
    Q_OBJECT

public:
    using ItemPtr = HistoryMirror::ItemPtr;
    using ItemList = HistoryMirror::ItemList;
    using CollectionPtr = HistoryMirror::CollectionPtr;

    struct Dependencies {
        ClipboardManager* clipboardManager = nullptr;
        SnippetManager* snippetManager = nullptr;
        StorageManager* storageManager = nullptr;
        // Whether notifications are on; none: they are.
        platform::UserDefaults* settings = nullptr;
        std::function<QDateTime()> now;
        std::function<bool()> isDemoActive;
        // The undo-delete action's shortcut; nullopt while the shortcut store is not available.
        std::function<std::optional<chordwell::CustomKeyboardShortcut>()> undoShortcut;
        std::function<void(const QString& title, const QString& body, std::function<void()> undelivered)>
            postNotification;
        std::function<ExportResult(ExportFormat format, const ItemList& items, const QString& baseName,
                                   bool includeSnippets, bool includeStats)>
            exportFile;
        std::function<void(const QUrl& file)> revealFile;
    };

    ItemActions(const HistoryMirror& history, Dependencies dependencies, QObject* parent = nullptr);

    void deleteItems(const ItemList& items);
    // The panel toast's text, or none when no item was removed.
    std::optional<QString> clearHistory(const QSet<QUuid>& ids);
    bool isSaved(const ClipboardItem& item) const;
    // How many items changed membership of the Saved group. Demo mode's items are left out of
    // the groups (the user is told), here and in addToGroup().
    int setSaved(const ItemList& items, bool saved);
    void addToGroup(const ItemList& items, const QUuid& collectionID);
    // Writes the history in `format`, shows the file in the file manager when there is one and
    // posts the notice as a desktop notification too (when notifications are on).
    // Refused while demo mode shows its data (the notice says why; nothing is posted).
    ExportNotice exportHistory(ExportFormat format, bool includeSnippets, bool includeStats);
    // A desktop notification titled "Tovan"; `failed` when it tells of a failure.
    void showNotification(const QString& message, bool failed = false);

    static QString demoItemsNotFiledMessage();
    static QString exportRefusedInDemoModeMessage();

Q_SIGNALS:
    // Items were deleted, or joined or left a group: the lists are made again.
    void itemsEdited();
    // A notice of showNotification() that the desktop could not show.
    void notificationUndelivered(const QString& message, bool failed);

private:
    QString undoHint() const;
    // Pins the item and saves when `collectionID` now holds it; whether it does.
    bool pinIfMember(const ItemPtr& item, const QUuid& collectionID);
    // Tells the user when `items` hold demo items, which stay out of the groups.
    void tellWhenDemoItemsStayOut(const ItemList& items);

    const HistoryMirror& history_;
    Dependencies d_;
};
