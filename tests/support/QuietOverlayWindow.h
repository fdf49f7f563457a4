#pragma once

#include "Marbletab/Views/Overlay/OverlayWindowPort.h"

// A window for the overlay's content with no panel behind it: every request does nothing, and a
// paste is cancelled. Tests override what they record.
class QuietOverlayWindow : public OverlayWindowPort {
public:
    void closeOverlay() override {}
    void performOverlayPaste(bool, std::function<void(AutoPasteService::Outcome)> completion) override
    {
        completion(AutoPasteService::Outcome::cancelled());
    }
    void showPreview(int, const QList<std::shared_ptr<ClipboardItem>>&) override {}
    void showPasteQueueHUD() override {}
    void engagePasteQueueKeyboard() override {}
    void beginOverlayDrag(QWidget*, const QMouseEvent&) override {}
    void setOverlayModalPresented(bool, bool) override {}
    void refitAfterHistorySheet() override {}
    void fitContentHeight(const OverlayContentHeights::Fit&) override {}
    void keepOpenDidChange() override {}
};
