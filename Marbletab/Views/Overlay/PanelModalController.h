#pragma once

#include "Marbletab/Models/ClipboardItem.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

// The state of the overlay's in-panel modal layer: which card is requested (group picker, smart-
// list picker, split-into-queue card; the first set wins), whether the card that is up was
// closed by a committed choice, and the opening and closing steps around them. While a card is
// up the delegate's content fitting is paused, and Escape closes the card instead of the
// overlay; after a committed choice the panel is refitted at once.
class PanelModalController : public QObject {
    Q_OBJECT
public:
    using ItemPtr = std::shared_ptr<ClipboardItem>;
    enum class Card { none, groupsPicker, listsPicker, splitIntoQueue };

    struct Dependencies {
        // The application delegate's setOverlayModalPresented(presented, refit); empty while no
        // delegate is reachable.
        std::function<void(bool presented, bool refit)> setOverlayModalPresented;
        // Whether Ctrl (the shortcut modifier) is held now.
        std::function<bool()> ctrlHeld;

        static Dependencies live();
    };

    explicit PanelModalController(Dependencies dependencies = Dependencies::live(), QObject* parent = nullptr);
    ~PanelModalController() override;

    bool showGroupsPicker() const { return showGroupsPicker_; }
    bool showListsPicker() const { return showListsPicker_; }
    const ItemPtr& splitItem() const { return splitItem_; }
    bool selectionCommitted() const { return selectionCommitted_; }
    bool isOpen() const { return showGroupsPicker_ || showListsPicker_ || splitItem_ != nullptr; }
    Card card() const;

    // Openers: the opening steps, then the request.
    void openGroupsPicker();
    void openListsPicker();
    void openSplitCard(const ItemPtr& item);

    // A choice committed in a picker: marked committed, then the picker's own request cleared.
    void commitGroupsPicker();
    void commitListsPicker();
    // A card's own buttons: only its request is cleared.
    void closeGroupsPicker();
    void closeListsPicker();
    void closeSplitCard();
    // A click on the dim, Escape, or the overlay shown again: every request cleared, no refit.
    void dismiss();

    // Routes Escape of `overlayWindow` to dismiss() while a card is up; other keys pass.
    void installEscapeFilter(QWidget* overlayWindow);

Q_SIGNALS:
    void changed();
    // After the closing steps, with whether Ctrl was held (the row badges show while it is).
    void closed(bool badgesArmed);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void begin();
    void setRequests(bool groups, bool lists, ItemPtr split);

    Dependencies d_;
    bool showGroupsPicker_ = false;
    bool showListsPicker_ = false;
    ItemPtr splitItem_;
    bool selectionCommitted_ = false;
    QPointer<QWidget> overlayWindow_;
};
