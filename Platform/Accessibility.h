#pragma once

#include <QRectF>
#include <QString>

#include <optional>
#include <vector>

namespace platform {

// An accessible object of another application (an AT-SPI object: its owner's bus name and its
// object path); a plain value, null when empty.
class AccessibleElement {
public:
    AccessibleElement() = default;
    bool isNull() const { return service_.isEmpty(); }
    explicit operator bool() const { return !isNull(); }
    // The process the element belongs to.
    qint64 pid() const { return pid_; }

private:
    friend class Accessibility;
    QString service_;
    QString path_;
    qint64 pid_ = 0;
};

// A text range in characters; start == end is a caret position.
struct TextRange {
    int start = 0;
    int end = 0;
    friend bool operator==(const TextRange&, const TextRange&) = default;
};

// The desktop's accessibility interface (AT-SPI 2). Every query is a synchronous D-Bus call with a
// short timeout, made on a connection of its own that any thread may use, so that callers can ask
// from a worker and never wait on another program on the main thread; an application that timed
// out is skipped for a few seconds. This process is never asked. All rectangles are in X root
// coordinates (top-left origin, y down).
class Accessibility {
public:
    static Accessibility& shared();
    virtual ~Accessibility() = default;

    // "Trusted" here means the desktop's accessibility bus is enabled (org.a11y.Status.IsEnabled).
    virtual bool isTrusted();

    // The object that most recently reported gaining focus, when it belongs to `pid`. Main thread:
    // the focus events arrive there; no other program is asked.
    virtual AccessibleElement lastFocusedElement(qint64 pid);
    // The application object of a process; null when it is not on the accessibility bus.
    virtual AccessibleElement application(qint64 pid);
    // Its top-level windows, in order.
    virtual std::vector<AccessibleElement> windows(const AccessibleElement& application);
    // The window that is active (STATE_ACTIVE); null when none.
    virtual AccessibleElement activeWindow(const AccessibleElement& application);
    // The focused object (STATE_FOCUSED) below `root`; null when none.
    virtual AccessibleElement focusedDescendant(const AccessibleElement& root);

    virtual std::optional<QString> role(const AccessibleElement& element);
    virtual std::optional<QString> name(const AccessibleElement& element);
    // The selection (the first one), else the caret as an empty range; nullopt when the element
    // has no text interface.
    virtual std::optional<TextRange> selectedTextRange(const AccessibleElement& element);
    // The screen rectangle of a range; an empty range gives the caret: zero width, line height.
    // A toolkit that has no extents for a range (Qt 5) is asked for the characters' own: the one
    // at the start, else, for a caret, the one before it.
    virtual std::optional<QRectF> boundsForRange(const AccessibleElement& element, TextRange range);
    // The element's frame on screen.
    virtual std::optional<QRectF> extents(const AccessibleElement& element);

    // The method-call timeout (milliseconds).
    static constexpr int kCallTimeoutMs = 300;

protected:
    Accessibility() = default;

private:
    void listenForFocus();
    bool listening_ = false;
};

} // namespace platform
