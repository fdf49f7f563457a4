/*
 * Holds three independent requests, two flags and an item, and reduces them to the one card to
 * show. Opening, committing and closing all go through setRequests, which signals a change and
 * runs the closing steps once the last request is gone. Escape reaches dismiss() through a filter
 * on the whole application, which does nothing until installEscapeFilter has been given the
 * overlay's window.
 */
#include "Marbletab/Views/Overlay/PanelModalController.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

PanelModalController::Dependencies PanelModalController::Dependencies::live()
{
    Dependencies d;
    d.ctrlHeld = [] { return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier); };
    return d;
}

PanelModalController::PanelModalController(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , d_(std::move(dependencies))
{
}

PanelModalController::~PanelModalController() = default;

PanelModalController::Card PanelModalController::card() const
{
    // The order is the priority: a lists picker requested while the groups picker is up waits
    // behind it, and shows when that one closes.
    if (showGroupsPicker_)
        return Card::groupsPicker;
    if (showListsPicker_)
        return Card::listsPicker;
    if (splitItem_)
        return Card::splitIntoQueue;
    return Card::none;
}

void PanelModalController::begin()
{
    // Each opening starts uncommitted, and the overlay hears of the modal state before changed()
    // builds the card.
    selectionCommitted_ = false;
    if (d_.setOverlayModalPresented)
        d_.setOverlayModalPresented(true, false);
}

void PanelModalController::openGroupsPicker()
{
    begin();
    setRequests(true, showListsPicker_, splitItem_);
}

void PanelModalController::openListsPicker()
{
    begin();
    setRequests(showGroupsPicker_, true, splitItem_);
}

void PanelModalController::openSplitCard(const ItemPtr& item)
{
    begin();
    setRequests(showGroupsPicker_, showListsPicker_, item);
}

void PanelModalController::commitGroupsPicker()
{
    // Set before the close, because setRequests passes it on as the refit flag in its closing
    // steps.
    selectionCommitted_ = true;
    closeGroupsPicker();
}

void PanelModalController::commitListsPicker()
{
    selectionCommitted_ = true;
    closeListsPicker();
}

void PanelModalController::closeGroupsPicker()
{
    setRequests(false, showListsPicker_, splitItem_);
}

void PanelModalController::closeListsPicker()
{
    setRequests(showGroupsPicker_, false, splitItem_);
}

void PanelModalController::closeSplitCard()
{
    setRequests(showGroupsPicker_, showListsPicker_, nullptr);
}

void PanelModalController::dismiss()
{
    setRequests(false, false, nullptr);
}

void PanelModalController::setRequests(bool groups, bool lists, ItemPtr split)
{
    // Both comparisons need the old requests, so they come before the fields are overwritten.
    const bool wasOpen = isOpen();
    const bool same = groups == showGroupsPicker_ && lists == showListsPicker_ && split == splitItem_;
    showGroupsPicker_ = groups;
    showListsPicker_ = lists;
    splitItem_ = std::move(split);
    if (!same)
        Q_EMIT changed();
    // Only the step from open to closed goes further; closing one request while another remains
    // ends here.
    if (!wasOpen || isOpen())
        return;
    // The closing steps.
    const bool badgesArmed = d_.ctrlHeld && d_.ctrlHeld();
    // A committed choice asks for a refit, a plain dismissal does not. changed() has already gone
    // out, so directly connected listeners have dropped the card by now.
    if (d_.setOverlayModalPresented)
        d_.setOverlayModalPresented(false, selectionCommitted_);
    selectionCommitted_ = false;
    Q_EMIT closed(badgesArmed);
}

void PanelModalController::installEscapeFilter(QWidget* overlayWindow)
{
    // The first window stays; a later call changes nothing.
    if (overlayWindow_)
        return;
    overlayWindow_ = overlayWindow;
    // Key events go to the focused control, so the filter watches the application and picks the
    // overlay's own.
    qApp->installEventFilter(this);
}

bool PanelModalController::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // This runs for the whole application's events, so the cheap tests come first and everything
    // but a key event with a card open passes through.
    if ((type != QEvent::KeyPress && type != QEvent::ShortcutOverride) || !isOpen() || !overlayWindow_)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // Escape in another window, such as a separate dialog, is left to that window.
    if (!widget || widget->window() != overlayWindow_)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Escape)
        return false;
    if (type == QEvent::ShortcutOverride) {
        // Keep Escape from any shortcut; the key press that follows closes the card.
        event->accept();
        return true;
    }
    dismiss();
    // Consumed, so the focused control does not act on the same Escape.
    return true;
}
