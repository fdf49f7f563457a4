#pragma once

// What a user does on the private X server, through xdotool: keys, typing, pointer clicks, and
// which window has the keyboard. Each call waits for xdotool to finish, within a generous limit.
// Where a control is on screen comes from the accessibility tree.
#include "X11TestSupport.h"
#include "support/TovanProcess.h"
#include "support/WaitUntil.h"

#include <QByteArray>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

class QDBusConnection;

namespace desktop {

// Runs a command; true when it exited 0 in time. `output` receives its trimmed standard output.
using x11test::run;
// One or more key chords separated by spaces ("shift+Tab space").
bool key(const QString& keys);
bool typeText(const QString& text);
bool moveTo(const QPoint& point);
// A click of `button` (1 left, 3 right) at a point, once the X server let its release through.
using x11test::clickAt;
// Raises and focuses the newest window of a process, as a click on it would.
bool activate(qint64 pid);
QString activeWindowName();
qint64 activeWindowPid();
// The screen frame of the window that has the keyboard, as the X server has it now.
std::optional<QRect> activeWindowFrame();
// Waits until the window whose title starts with `title` has the keyboard.
::testing::AssertionResult windowHasKeyboard(const QString& title);

// Waits until a menu of process `pid` shows: keys pressed before it shows go to the window
// under it.
::testing::AssertionResult menuShows(qint64 pid, int timeoutMs = testsupport::kPatienceMs);

// The X window that has the keyboard (0 for none).
quint64 activeWindow();
// The shown window of a process whose title matches the regular expression `title`, if any.
std::optional<quint64> shownWindow(qint64 pid, const QString& title);
// Every shown window of a process, menus included, in xdotool's order.
std::vector<quint64> shownWindows(qint64 pid);
// The client windows as the window manager stacks them, bottom first.
std::vector<quint64> stackingOrder();
// Whether `upper` lies above `lower` in the window manager's stacking order.
::testing::AssertionResult liesAbove(quint64 upper, quint64 lower);

// The desktop's accessibility tree, read over AT-SPI's D-Bus interface: where a control of a
// process is on screen, found by its accessible name.
class AccessibilityTree {
public:
    AccessibilityTree();
    ~AccessibilityTree();

    // The screen frame of the first object of the process whose name is `name` and, when given,
    // whose role is `role` ("push button", "check box", "combo box", "text", …); hidden objects
    // have no frame.
    std::optional<QRect> find(qint64 pid, const QString& name, const QString& role = {});
    // The same, once it lies within the window that has the keyboard: right after a window is
    // shown or moved, the toolkit can still report where it was.
    std::optional<QRect> findInActiveWindow(qint64 pid, const QString& name, const QString& role = {});

private:
    std::optional<QRect> find(qint64 pid, const QString& name, const QString& role, const std::optional<QRect>& within);

    std::unique_ptr<QDBusConnection> bus_;
};

// Presses the global hot key (xdotool's name of the combination); succeeds once `tovan` has
// logged one more showing of the overlay and one of its windows has the keyboard.
::testing::AssertionResult openOverlay(const TovanProcess& tovan, const QString& hotKey = QStringLiteral("super+shift+v"));

// A first start: the store's files and the settings file removed.
void removeStoreAndSettings();
// The settings of a returning user: the welcome seen and the one-time offer to clean up the
// history answered (without turning the cleanup on), so neither comes forward at the launch or in
// the overlay, whatever history the test gives them.
void markReturningUser();
// The number of items in the store's history, read from its file.
int historyCount();
// Copies each text in another program (xclip), each one captured before the next; `owner` keeps
// the last xclip, which owns the clipboard until something else takes it.
::testing::AssertionResult copyIntoHistory(std::initializer_list<const char*> texts,
                                           std::unique_ptr<x11test::Helper>& owner);

// A test of the real `tovan` on the private desktop. Owns the app, the xclip that holds the last
// copy and a target program, and ends the target, then the app, then xclip (the copy's owner
// quitting while the app runs would hand its copy over), switching the accessibility tree off.
class AppOnTheDesktop : public ::testing::Test {
protected:
    // A fresh profile: no store or settings file, and the accessibility tree on so controls are
    // found by name; a returning user's settings (see markReturningUser()) unless it is a new one.
    void freshProfile(bool returningUser = true);
    // Starts the app and waits until it is ready.
    void launch();
    void TearDown() override;
    std::string log() const;

    std::unique_ptr<TovanProcess> tovan_;
    std::unique_ptr<x11test::Helper> xclip_;
    std::unique_ptr<x11test::Helper> target_;
};

} // namespace desktop
