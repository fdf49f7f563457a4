#pragma once

#include "Marbletab/Services/ClipboardManager.h"
#include "Marbletab/ViewModels/PastePreparation.h"
#include "Marbletab/Views/Overlay/OverlaySelection.h"

#include "Chordwell/ModifierFlags.h"

#include <QObject>

#include <functional>

class ClipboardViewModel;
class OverlaySettings;
class OverlayWindowPort;

// The overlay's one way to commit: puts the chosen items on the clipboard, records their use and
// hands the paste to the window, which hides itself and pastes; then tells the user how it went.
// A write that finishes after the overlay was shown anew commits nothing.
class OverlayCommitter : public QObject {
    Q_OBJECT
public:
    using ItemPtr = OverlaySelection::ItemPtr;
    using WriteResult = ClipboardManager::WriteResult;

    struct Dependencies {
        // The paste-feedback toast.
        std::function<void(const QString& message, bool isFailure)> presentFeedback;
        // Usage statistics: counts a commit that posted its paste (may be empty).
        std::function<void()> recordPaste;
    };

    OverlayCommitter(ClipboardViewModel& viewModel, const OverlaySettings& settings, OverlayWindowPort& window,
                     Dependencies dependencies, QObject* parent);

    // The overlay was shown: writes still on their way belong to the last showing.
    void beginShowing() { ++showing_; }

    // Return on the selection: the multi-selection as a batch, else its one item or the cursor's
    // (`selected`). Alt copies without pasting, Alt+Shift pastes a text as plain text, Shift
    // reverses a batch.
    void commitSelection(const OverlaySelection& selection, const ItemPtr& selected, chordwell::ModifierFlags flags);
    // One item, pasted when auto-paste is on.
    void commitItem(const ItemPtr& item);
    // The items are on the clipboard (or could not be): the window hides and pastes as asked.
    void complete(const PastePreparation& preparation);

    // Puts the item on the clipboard and records its use. `done` gets whether it was written, on
    // the main thread (an image or a file is prepared on a worker), unless a newer write
    // superseded it or the overlay was shown anew meanwhile.
    void write(const ItemPtr& item, std::function<void(WriteResult)> done);
    // Puts the item on the clipboard without recording a use; says so only when it failed.
    void quietCopy(const ItemPtr& item);
    // The failure toast for an item that could not be written.
    void reportUnwritten(const ItemPtr& item, WriteResult refusal);

    // One item's paste as its write went: written, or refused with the writer's reason.
    static PastePreparation singlePreparation(const ItemPtr& item, WriteResult written, bool shouldPaste);
    // A text writer's answer as a write's.
    static WriteResult writtenOrRefused(bool written);

private:
    ClipboardViewModel& viewModel_;
    const OverlaySettings& settings_;
    OverlayWindowPort& window_;
    Dependencies d_;
    // Counts the showings: a write that finishes in a later one commits nothing.
    quint64 showing_ = 0;
};
