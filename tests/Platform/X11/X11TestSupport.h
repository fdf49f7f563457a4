#pragma once

#include <QByteArray>
#include <QPoint>
#include <QProcess>
#include <QString>
#include <QStringList>

#include "tests/support/WaitUntil.h"

#include <memory>

namespace x11test {

using testsupport::kPatienceMs;
using testsupport::letTimePass;
using testsupport::waitUntil;

// A helper process that reports on stdout line by line; killed when destroyed.
class Helper {
public:
    Helper(const QString& program, const QStringList& arguments,
           const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(), bool quiet = false);
    ~Helper();

    // Waits for a line starting with `prefix`; returns it (empty when none came in time).
    QString waitForLine(const QString& prefix, int timeoutMs = kPatienceMs);
    bool sawLine(const QString& line) const { return lines_.contains(line); }
    // Every line so far, in order.
    QStringList allLines()
    {
        readLines();
        return lines_;
    }
    // The newest line so far that starts with `prefix`.
    QString lastLine(const QString& prefix);
    void write(const QByteArray& bytes);
    void closeInput();
    qint64 pid() const { return process_->processId(); }
    void kill();
    QProcess& process() { return *process_; }

private:
    void readLines();
    std::unique_ptr<QProcess> process_;
    QByteArray buffer_;
    QStringList lines_;
};

// Switches the desktop's accessibility bus on or off (org.a11y.Status.IsEnabled), which is
// what "trusted" means here.
void setAccessibilityEnabled(bool enabled);

// The test window (a Qt text field in its own process) with the given window class.
std::unique_ptr<Helper> startTarget(const QString& windowClass, const QProcessEnvironment& environment
                                    = QProcessEnvironment::systemEnvironment());
// The bare X client helper in one of its modes.
std::unique_ptr<Helper> startXClient(const QStringList& arguments);

// Who owns the CLIPBOARD selection, as the X server sees it.
enum class OwnerKind { none, us, other };
OwnerKind clipboardOwner();
// The process whose client owns a selection ("CLIPBOARD", "CLIPBOARD_MANAGER"); 0 when none does.
qint64 selectionOwnerPid(const char* selection);

// xclip as the other application: offers `data` as `target` until someone else takes the
// clipboard. Returns once xclip owns it.
std::unique_ptr<Helper> xclipOffer(const QByteArray& data, const QString& target);
// xclip -o for one target; nullopt-like empty + false when xclip failed.
bool xclipRead(const QString& target, QByteArray* out);

// Runs a command (an X tool) while the event loop keeps running, so a window of this process
// answers the input it sends; false when it fails or has not finished within 15 s. Its standard
// output, trimmed, goes to `output` when given.
bool run(const QStringList& command, QByteArray* output = nullptr);

// A click of `button` (1 left, 3 right) through xdotool, where the pointer is or at `point`.
// True once the X server has let the button's release through. The window manager may hold the
// pointer's events (a synchronous grab) while it decides what a click on a window means, and keys
// sent meanwhile reach the focused window first: a path typed right after a click into a field
// would be split by the click landing in the middle of it. Once the release is through, the click
// has reached its window ahead of any later key.
bool click(int button = 1);
bool clickAt(const QPoint& point, int button = 1);

} // namespace x11test
