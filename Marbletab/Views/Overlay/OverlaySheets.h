#pragma once

#include "Marbletab/Views/Overlay/OverlaySelection.h"

#include <QObject>
#include <QPointer>

#include <functional>

class AddTagSheet;
class ClipboardViewModel;
class OverlayToast;
class OverlayWindowPort;
class QWidget;
struct ContentViewDependencies;
namespace platform {
class UserDefaults;
}

// The sheets and windows the overlay opens over itself: clearing the history, editing an item,
// tagging one, the snippets, the group and smart-list managers, and the card that splits an item
// into the paste queue. It keeps at most one add-tag sheet and one snippets sheet, and follows the
// view model's flags for the editor and the snippets.
class OverlaySheets : public QObject {
    Q_OBJECT
public:
    using ItemPtr = OverlaySelection::ItemPtr;
    using ItemList = OverlaySelection::ItemList;

    // Sheets open over `host`'s window.
    OverlaySheets(QWidget& host, ClipboardViewModel& viewModel, const ContentViewDependencies& dependencies,
                  OverlayWindowPort& window, OverlayToast& toast);
    // Closes the snippets sheet while its flag's owner still listens.
    ~OverlaySheets() override;

    // The overlay was shown: the one-time clear-history prompt after a migration comes up once,
    // unless a sheet is open already.
    void overlayDidShow(platform::UserDefaults& defaults);

    // The clear-history sheet, in its normal or its one-time migration mode.
    void presentClearHistory(bool migration);
    // The group management window; the items handed in join the next group created there.
    void presentGroupManagement(const ItemList& adding);
    void presentSmartListManagement();
    // The add-tag sheet for the item, if it still belongs to the store.
    void openAddTagSheet(const ItemPtr& item);
    AddTagSheet* addTagSheet() const;
    // The snippets sheet while the view model's flag is set.
    QWidget* snippetsSheet() const { return snippetsSheet_; }
    // The card that splits the item into the paste queue; `dismiss` closes it.
    QWidget* makeSplitCard(const ItemPtr& item, std::function<void()> dismiss);

private:
    void showSnippetsChanged();
    void editingItemChanged();

    QWidget& host_;
    ClipboardViewModel& viewModel_;
    const ContentViewDependencies& d_;
    OverlayWindowPort& window_;
    OverlayToast& toast_;
    QPointer<AddTagSheet> addTagSheet_;
    QPointer<QWidget> snippetsSheet_;
};
