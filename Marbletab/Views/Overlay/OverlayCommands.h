#pragma once

#include "Marbletab/Views/Overlay/FooterToggle.h"
#include "Marbletab/Views/Overlay/KeyboardNavigationModifier.h"
#include "Marbletab/Views/Overlay/OverlaySelection.h"

class ClipboardViewModel;
class ContentView;
class OverlayCommitter;
class OverlaySettings;
class OverlaySheets;
class OverlayToast;
class OverlayWindowPort;
class PanelModalController;
struct ContentViewDependencies;

// What the overlay's keys, its action bar and its menus do to the items, the surfaces and the
// settings, and which key runs which command. Commands on the view's own state are its keepers'
// (the selection OverlayListPresenter's, the query OverlaySearch's, the regions that show
// OverlayRegions');
// the key bindings call them there.
class OverlayCommands {
public:
    using ItemPtr = OverlaySelection::ItemPtr;
    using ItemList = OverlaySelection::ItemList;

    OverlayCommands(ContentView& content, ClipboardViewModel& viewModel, OverlaySettings& settings,
                    const ContentViewDependencies& dependencies, OverlayWindowPort& window, OverlayCommitter& committer,
                    OverlayToast& toast, OverlaySheets& sheets, PanelModalController& modal);

    // The callbacks of the overlay's key decoding: what each key and shortcut does.
    KeyboardNavigationModifier::Callbacks keyBindings();

    void toggleSortMode();
    // 1 History, 2 Saved (or the last group used), 3 Lists (or the last list opened).
    void selectSurface(int surface);
    void cycleSurface(bool forward);
    void handleFooterToggle(FooterToggle toggle);
    void toggleKeepOpen();
    void toggleSingleClick();
    // The numbered row in the view model's order, whichever way the list is drawn.
    void pasteRow(int number);
    void addToQueue();
    void copySelected();
    void copyAndToast(const ItemPtr& item);
    // Saves the items to Saved or moves them back to the history, with a toast.
    void applySaved(const ItemList& items, bool saved);
    // Saves the targets, or moves them back when the selected one is saved already.
    void toggleSaved();
    void undoDelete();
    // The preview window over the rows as drawn, on the selected one.
    void showPreview();

private:
    ContentView& content_;
    ClipboardViewModel& viewModel_;
    OverlaySettings& settings_;
    const ContentViewDependencies& d_;
    OverlayWindowPort& window_;
    OverlayCommitter& committer_;
    OverlayToast& toast_;
    OverlaySheets& sheets_;
    PanelModalController& modal_;
};
