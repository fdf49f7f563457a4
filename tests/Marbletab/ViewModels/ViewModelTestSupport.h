#pragma once

#include "CaptureTestSupport.h"

#include "Marbletab/ViewModels/ClipboardViewModel.h"

#include <QTimeZone>

#include <memory>
#include <optional>
#include <vector>

// A view model over a capture manager on a temporary store and a fake clipboard, with a fixed
// clock (Monday 1 June 2026, 12:00 in Berlin), a British calendar and every outside effect
// recorded instead of performed.
struct ViewModelFixture {
    CaptureFixture capture;
    Calendar calendar{QTimeZone("Europe/Berlin"), QLocale(QLocale::English, QLocale::UnitedKingdom)};
    bool demoActive = false;
    int searchesCounted = 0;
    // nullopt: no shortcut store; otherwise the undo action's shortcut.
    std::optional<chordwell::CustomKeyboardShortcut> undoShortcut;
    ClipboardViewModel::SearchCandidates searchCandidates;
    LongTextMatches::Search searchLongTexts;
    QStringList notifications;
    // No notification service: every notification posted is reported undelivered.
    bool notificationsUndelivered = false;
    struct Feedback {
        QString message;
        bool isFailure;
    };
    std::vector<Feedback> feedback;
    struct Export {
        ExportFormat format;
        size_t itemCount;
        QString baseName;
    };
    std::vector<Export> exports;
    std::optional<QString> exportError;
    QList<QUrl> revealed;
    int groupsMade = 0;
    int listsMade = 0;
    std::unique_ptr<ClipboardViewModel> viewModel;

    ViewModelFixture();
    ~ViewModelFixture();

    ClipboardViewModel::Dependencies dependencies();
    // The manager, then the view model; lets the first deliveries arrive.
    ClipboardViewModel& make();
    // Runs the main loop until queued deliveries have arrived.
    static void settle();

    // A stored item, `minutesAgo` before the fixed now. The manager reloads afterwards.
    ClipboardManager::ItemPtr add(const QString& content, ContentType type = ContentType::text, int minutesAgo = 0);
    // Reloads the manager's list from the store and lets the view model catch up.
    void reload();
    // Files the item under the group (the Saved group by default) and pins it, as the capture
    // service keeps them.
    void file(const ClipboardManager::ItemPtr& item, const QUuid& groupID = ClipboardCollection::savedGroupID());
    std::shared_ptr<ClipboardCollection> addGroup(const QString& name, const QList<QUuid>& members = {});
    std::shared_ptr<SmartList> addSmartList(const QString& name, const QList<SmartCriterion>& criteria,
                                            SmartMatchMode mode = SmartMatchMode::all, bool followsFrontmostApp = false);
    QDateTime now() const { return capture.now; }
};

// The contents of a list of items, in order.
QStringList contents(const ClipboardViewModel::ItemList& items);
