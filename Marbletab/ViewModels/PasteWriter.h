#pragma once

#include "Marbletab/Models/ClipboardItem.h"
#include "Marbletab/Models/FormatPreset.h"
#include "Marbletab/Services/AutoPasteService.h"
#include "Marbletab/Services/ClipboardManager.h"
#include "Marbletab/ViewModels/PastePreparation.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The written order of a batch: oldest copy first, or newest first.
enum class BatchPasteOrder { chronological, reversed };

// Puts what the overlay commits on the clipboard: a selection, one item as formatted or plain
// text, or a text that is no item; and tells the user what came of it in the feedback toast.
class PasteWriter : public QObject {
    Q_OBJECT

public:
    using ItemPtr = std::shared_ptr<ClipboardItem>;
    using ItemList = std::vector<ItemPtr>;
    using Presenter = std::function<void(const QString& message, bool isFailure)>;

    struct Dependencies {
        ClipboardManager* clipboardManager = nullptr;
        // The separator chosen for merged texts.
        std::function<QString()> textSeparator;
        // The feedback toast.
        Presenter presentFeedback;
    };

    explicit PasteWriter(Dependencies dependencies, QObject* parent = nullptr);

    // Writes a selection: two or more texts merged, images and files as one file list, a mixed
    // selection as its anchor alone. `done` gets what was written, on the main thread: at once
    // for texts; once prepared on a worker for a file list and for an anchor that is an image or
    // a file; not at all when a newer write superseded that one.
    void commitBatch(const ItemList& items, const ItemPtr& anchor, bool altHeld, BatchPasteOrder order,
                     std::function<void(const PastePreparation&)> done);
    bool writeFormatted(const ItemPtr& item, const FormatPreset& preset);
    bool writePlainText(const ItemPtr& item);
    // Copies a text that is not a stored item and shows the outcome in the feedback toast.
    void copyTextWithFeedback(const QString& text, const QString& detail);
    // Shows the outcome's text (through `present`, else the feedback toast); a quiet copy shows
    // nothing when it succeeded.
    void reportPasteOutcome(const AutoPasteService::Outcome& outcome, const PastePreparation& preparation,
                            bool quietCopy = false, const Presenter& present = {});

    static bool isTextLike(const ClipboardItem& item);
    // The toast detail for an item whose write was refused, from the writer's reason (no file is
    // looked at here): an empty text or unreadable image data asks for an item with content; a
    // file (or an image kept only as a file) says what is wrong with it and what to do.
    static QString unwritableItemDetail(const ClipboardItem& item, ClipboardManager::WriteResult refusal);

private:
    Dependencies d_;
};
