#pragma once

#include "Marbletab/Views/Overlay/PanelModalCardLayout.h"
#include "Marbletab/Views/Overlay/PanelModalController.h"
#include "Marbletab/Views/Overlay/PanelPickerModel.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class CountDetailCard;
class FloatingCard;
class QScrollArea;

// The layer over the whole overlay panel, from bottom to top: the count detail card (bottom-
// leading, 10 from the side and 30 above the bottom), the panel toast (bottom centre), and while
// a card is requested the modal layer: a black dim at opacity 0.15 that closes the card when
// clicked, with the card on it. The count card and the toast never take clicks; the modal layer
// takes every click while it is up, and its card takes the keyboard (its first control) until it
// closes, when the control that had the keyboard before gets it back. It follows the panel's size.
class PanelFloatingLayer : public QWidget {
    Q_OBJECT
public:
    using ItemPtr = PanelModalController::ItemPtr;
    // Builds the split-into-queue card's content for an item; `dismiss` closes the card.
    using SplitCardFactory = std::function<QWidget*(const ItemPtr& item, std::function<void()> dismiss)>;

    PanelFloatingLayer(PanelModalController& controller, QWidget* panel);

    CountDetailCard* countCard() const { return countCard_; }
    void setCountCardShown(bool shown);
    // The toast pill to show (it brings its own bottom inset), or none.
    void setToast(QWidget* toast);
    // The pickers' current rows; a card that is up is rebuilt when they change.
    void setPickerModels(const PanelPickerModel& groups, const PanelPickerModel& lists);
    void setSplitCardFactory(SplitCardFactory factory);

    QWidget* dim() const { return dim_; }
    FloatingCard* modalCard() const { return card_; }
    PanelModalCardLayout::Form cardForm() const { return form_; }

    static constexpr int kPickerWidth = 230;
    static constexpr int kSplitCardWidth = 280;

Q_SIGNALS:
    // A row of a picker body: the host switches the surface (the card then closes committed).
    void groupChosen(const std::shared_ptr<ClipboardCollection>& group);
    void smartListChosen(const std::shared_ptr<SmartList>& list);
    // A picker's footer rows (the card has closed without a commit).
    void groupManagementRequested();
    void smartListManagementRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void rebuildCard();
    void layoutChildren();
    void chosen(const PanelPickerModel::Row& row);
    void focusCard();
    void returnFocus();

    PanelModalController& controller_;
    QWidget* panel_;
    CountDetailCard* countCard_;
    QPointer<QWidget> toast_;
    QWidget* dim_;
    FloatingCard* card_;
    QScrollArea* cardScroll_ = nullptr;
    QScrollArea* bodyScroll_ = nullptr;
    QWidget* body_ = nullptr;
    QWidget* footer_ = nullptr;
    PanelModalController::Card shownCard_ = PanelModalController::Card::none;
    PanelModalCardLayout::Form form_ = PanelModalCardLayout::Form::natural;
    PanelPickerModel groups_;
    PanelPickerModel lists_;
    SplitCardFactory splitCardFactory_;
    // What had the keyboard when the card opened.
    QPointer<QWidget> focusBeforeCard_;
};
