#pragma once

#include "Platform/Accessibility.h"
#include "Platform/Workspace.h"

#include <QList>
#include <QPointF>
#include <QRectF>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Finds the text caret of the frontmost application through the accessibility bus, to anchor
// the overlay next to it; the mouse stands in when no trustworthy caret is found. Returned
// rectangles are in the bottom-left, y-up space of the primary screen. Every step of the caret
// search writes one log line. The search asks another program, so the live one runs on a worker
// and the main thread waits for it no longer than a budget; this application is never asked.
// Static functions; the live readers are made on the main thread and used on any.
class CaretLocator {
public:
    CaretLocator() = delete;

    // An accessible object as the readers see it; empty when none.
    struct Element {
        std::shared_ptr<const void> handle;
        explicit operator bool() const { return handle != nullptr; }
    };

    // Everything the locator reads. Screens and the mouse are in X root coordinates (top-left,
    // y down), the first screen being the primary one.
    struct Readers {
        std::function<bool()> isTrusted;
        std::function<std::optional<platform::RunningApp>()> frontmost;
        std::function<Element(qint64 pid)> systemWideFocused; // the newest focus event's source
        std::function<Element(qint64 pid)> application;
        std::function<std::vector<Element>(const Element&)> windows;
        std::function<Element(const Element&)> focusedElement; // the focused object below
        std::function<Element(const Element&)> focusedWindow;
        std::function<std::optional<QString>(const Element&)> role;
        std::function<std::optional<QString>(const Element&)> title;
        std::function<std::optional<platform::TextRange>(const Element&)> selectedTextRange;
        std::function<std::optional<QRectF>(const Element&, platform::TextRange)> boundsForRange;
        std::function<std::optional<QRectF>(const Element&)> frame;
        std::function<QList<QRectF>()> screens;
        std::function<QPointF()> mouseLocation;

        // Reads what only the main thread may read now (the frontmost application, its last
        // focus event, the screens, the mouse); the rest asks the accessibility bus from any thread.
        static Readers live();
    };

    // How long showing the overlay waits for the caret.
    static constexpr std::chrono::milliseconds kHotKeyBudget{50};

    static std::optional<QRectF> axCaretRect(const Readers& readers);
    static Element findFocusedElement(qint64 pid, const Readers& readers);
    static QRectF flipFromAXToScreen(const QRectF& rect);
    static QRectF flipFromAXToScreen(const QRectF& rect, const QList<QRectF>& screens);
    static bool isSaneCaretRect(const QRectF& rect);
    static bool isSaneCaretRect(const QRectF& rect, const QList<QRectF>& screens);
    // The sane caret of the live frontmost application when the search answers within `budget`.
    // A caret found after it goes to `lateCaret`, on the main thread.
    static std::optional<QRectF> currentCaretRect(std::chrono::milliseconds budget = kHotKeyBudget,
                                                  std::function<void(QRectF caret)> lateCaret = {});
    // The same, else the mouse.
    static QRectF currentAnchorRect(std::chrono::milliseconds budget = kHotKeyBudget,
                                    std::function<void(QRectF caret)> lateCaret = {});
    static QRectF currentAnchorRect(const Readers& readers);
    // Searches the caret with `readers` on a worker and waits for it at most `budget`: the sane
    // caret when it came in time, else nothing (and a later one goes to `lateCaret`).
    static std::optional<QRectF> saneCaretWithin(Readers readers, std::chrono::milliseconds budget,
                                                 std::function<void(QRectF caret)> lateCaret = {});
    static std::optional<QRectF> focusedWindowRect();
    static std::optional<QRectF> focusedWindowRect(const Readers& readers);

    // "(x, y, w, h)" and "(x, y)", as the log lines show them.
    static QString describe(const QRectF& rect);
    static QString describe(const QPointF& point);
};
