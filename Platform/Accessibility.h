#pragma once

#include <QRectF>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace platform {

// An accessible object of another application (an AT-SPI object); cheap to copy, null when empty.
class AccessibleElement {
public:
    AccessibleElement() = default;
    bool isNull() const { return !object_; }
    explicit operator bool() const { return !isNull(); }
    // The process the element belongs to.
    qint64 pid() const { return pid_; }

private:
    friend class Accessibility;
    std::shared_ptr<void> object_;
    qint64 pid_ = 0;
};

// A text range in characters; start == end is a caret position.
struct TextRange {
    int start = 0;
    int end = 0;
    friend bool operator==(const TextRange&, const TextRange&) = default;
};

// The desktop's accessibility interface (AT-SPI 2). Every call is synchronous and bounded by a
// short timeout, so a hung application costs a fraction of a second, not seconds; once an
// application has timed out it is skipped for a few seconds. All rectangles are in X root
// coordinates (top-left origin, y down). Main thread only: libatspi dispatches through GLib's
// default main context, which Qt's event loop runs.
class Accessibility {
public:
    static Accessibility& shared();
    virtual ~Accessibility() = default;

    // "Trusted" here means the desktop's accessibility bus is enabled (org.a11y.Status.IsEnabled).
    virtual bool isTrusted();

    // The object that most recently reported gaining focus, when it belongs to `pid`.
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
    virtual std::optional<QRectF> boundsForRange(const AccessibleElement& element, TextRange range);
    // The element's frame on screen.
    virtual std::optional<QRectF> extents(const AccessibleElement& element);

    // The method-call timeout (milliseconds).
    static constexpr int kCallTimeoutMs = 300;

protected:
    Accessibility() = default;

private:
    bool ensureConnected();
    bool skipped(qint64 pid) const;
    AccessibleElement wrap(void* object, qint64 pid) const;

    bool connected_ = false;
    bool connectFailed_ = false;
};

} // namespace platform
