#pragma once

#include "Marbletab/Models/AgePreset.h"
#include "Marbletab/Models/ClipboardItem.h"

#include <QDateTime>
#include <QDialog>
#include <QHash>
#include <QList>
#include <QSet>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace platform {
class UserDefaults;
}

// The sheet in which the user picks which unsaved history items to delete: by type bucket, by
// age, and items whose files are missing; an item matching any chosen criterion is deleted.
// Saved items (in any group) are never counted, offered or deleted. The sheet only works out
// the ids and hands them, with the chosen age, to its caller; it deletes and stores nothing.
class ClearHistoryPicker : public QDialog {
    Q_OBJECT
public:
    // The type buckets offered, one per group of content types, with the types each covers.
    using Bucket = ContentTypeGroup;
    struct BucketInfo {
        Bucket bucket;
        QString symbol;
        QString title;
        QSet<ContentType> types;
    };
    static const QList<BucketInfo>& buckets();

    using ItemList = std::vector<std::shared_ptr<ClipboardItem>>;
    // Answers the ids of items whose files are missing, once, on the main thread.
    using MissingIDsProvider = std::function<void(std::function<void(QList<QUuid>)>)>;
    using OnClear = std::function<void(const QSet<QUuid>& ids, AgePreset preset)>;
    using OnCancel = std::function<void()>;

    ClearHistoryPicker(ItemList unpinnedItems, MissingIDsProvider missingIDsProvider, OnClear onClear, OnCancel onCancel,
                       AgePreset startPreset = AgePreset::any, QWidget* parent = nullptr,
                       std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); });

    // The whole selection rule: unsaved items of the selected types, unsaved items whose
    // retention clock (else capture time) is earlier than the cutoff, and, when asked for, the
    // listed missing ids that belong to unsaved items of the list. Each id once.
    static QSet<QUuid> resolveVictimIDs(const ItemList& items, const QSet<ContentType>& selectedTypes,
                                        const std::optional<QDateTime>& ageCutoff, bool includeMissing,
                                        const QList<QUuid>& missingIDs);
    static QString missingRowLabel(const std::optional<QList<QUuid>>& missingIDs);

    // --- What the overlay does around the sheet --------------------------------------------
    struct Dependencies {
        std::function<ItemList()> unpinnedItems;
        MissingIDsProvider missingFileItemIDs;
        // Removes the items; the confirmation text to show, if any.
        std::function<std::optional<QString>(const QSet<QUuid>&)> clearHistory;
        std::function<void(const QString&)> showToast;
        // The retention setting and the switch of the automatic cleanup (migration mode).
        std::function<void(int days)> setRetentionDays;
        std::function<void()> armAutomaticCleanup;
        // Fits the overlay to its content again once the sheet is gone.
        std::function<void()> refitOverlay;
        std::function<QDateTime()> now;

        // The capture manager's history and missing-file scan; clearing removes the items and
        // forgets the link previews no remaining item uses; the settings are the user's.
        static Dependencies live();
    };
    // Whether the one-time cleanup prompt is due; taking it clears the setting, so it is
    // offered once whatever the user then does.
    static bool takeMigrationPrompt(platform::UserDefaults& defaults);
    // Shows the sheet window-modal over `parent` in normal or migration mode and carries out
    // the choice: in migration mode an age preset becomes the retention and arms the cleanup.
    static ClearHistoryPicker* present(QWidget* parent, bool migration, Dependencies dependencies = Dependencies::live());

    // --- State ------------------------------------------------------------------------------
    const QSet<Bucket>& selected() const { return selected_; }
    QSet<ContentType> selectedTypes() const;
    int typeCount(Bucket bucket) const { return typeCounts_.value(bucket); }
    AgePreset agePreset() const { return agePreset_; }
    bool includeMissing() const { return includeMissing_; }
    const std::optional<QList<QUuid>>& missingIDs() const { return missingIDs_; }
    const QSet<QUuid>& victimIDs() const { return victimIDs_; }

    QCheckBox* bucketToggle(Bucket bucket) const { return toggles_.value(bucket); }
    QLabel* countLabel(Bucket bucket) const { return countLabels_.value(bucket); }
    QPushButton* selectAllButton() const { return selectAllButton_; }
    QComboBox* agePicker() const { return agePicker_; }
    QCheckBox* missingToggle() const { return missingToggle_; }
    QPushButton* deleteButton() const { return deleteButton_; }
    QPushButton* cancelButton() const { return cancelButton_; }

    // Escape and Cancel.
    void reject() override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void refreshColors();

    ItemList items_;
    MissingIDsProvider missingIDsProvider_;
    OnClear onClear_;
    OnCancel onCancel_;
    std::function<QDateTime()> now_;
    QSet<Bucket> selected_;
    AgePreset agePreset_;
    bool includeMissing_ = false;
    std::optional<QList<QUuid>> missingIDs_;
    bool askedForMissing_ = false;
    QHash<Bucket, int> typeCounts_;
    QSet<QUuid> victimIDs_;

    QHash<Bucket, QCheckBox*> toggles_;
    QHash<Bucket, QLabel*> countLabels_;
    QPushButton* selectAllButton_;
    QComboBox* agePicker_;
    QCheckBox* missingToggle_;
    QWidget* divider_;
    QPushButton* deleteButton_;
    QPushButton* cancelButton_;
};
