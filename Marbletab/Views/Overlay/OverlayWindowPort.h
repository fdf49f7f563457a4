#pragma once

#include "Marbletab/Services/AutoPasteService.h"
#include "Marbletab/Views/Overlay/OverlayContentHeights.h"

#include <QIcon>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class ClipboardItem;
class QMouseEvent;
class QWidget;

// What the window tells its content each time the overlay is shown.
struct OverlayShowing {
    // Placed above its anchor: the list runs from the bottom up.
    bool reversed = false;
    // The application the overlay will paste into, when there is one.
    std::optional<QString> frontmostApp;
    std::optional<QIcon> frontmostIcon;
};

// The overlay window as its content sees it: every request the views make of their window, and
// the window's news for them as signals. The overlay window implements it; every request must be
// answered, so a window that forgets one does not build.
class OverlayWindowPort : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Hides the overlay and ends its paste session.
    virtual void closeOverlay() = 0;
    // A committed selection is on the clipboard: hides the overlay and, with `shouldPaste`,
    // pastes into the application it opened over. The completion runs once, on the main thread.
    virtual void performOverlayPaste(bool shouldPaste, std::function<void(AutoPasteService::Outcome)> completion) = 0;
    // Previews the items, starting at `index`.
    virtual void showPreview(int index, const QList<std::shared_ptr<ClipboardItem>>& items) = 0;
    // Shows the paste-queue panel, and gives it the keyboard.
    virtual void showPasteQueueHUD() = 0;
    virtual void engagePasteQueueKeyboard() = 0;
    // A left press on the content's drag strip: the user moves the overlay.
    virtual void beginOverlayDrag(QWidget* source, const QMouseEvent& press) = 0;
    // A card inside the overlay opens or closes: its height stops or resumes following the content.
    virtual void setOverlayModalPresented(bool presented, bool refit) = 0;
    // A history sheet was dismissed: fit the height again once it has gone.
    virtual void refitAfterHistorySheet() = 0;
    // The content measured itself: the height it wants and the least it can live with.
    virtual void fitContentHeight(const OverlayContentHeights::Fit& fit) = 0;
    // The keep-open setting flipped: the window's border shows it.
    virtual void keepOpenDidChange() = 0;

Q_SIGNALS:
    // After the overlay was shown: the content starts afresh.
    void overlayDidShow(const OverlayShowing& showing);
    // The preview moved to another item: `index` into the list it was opened with.
    void previewDidMove(int index);
    // A user resize of the overlay starts or ends.
    void liveResizeChanged(bool resizing);
};
