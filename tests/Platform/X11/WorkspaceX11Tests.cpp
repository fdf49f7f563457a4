/*
 * Tests application look-up, activation, key posting and keyboard grab detection against a running
 * window manager and real client windows. Target helpers open windows of a chosen class, and
 * frontmostIs is polled until focus has really moved, since the window manager acts in its own
 * time. Some tests open a second X connection to change root window properties that the workspace
 * code then reads. Such changes affect the whole display, so they are put back before the test
 * ends.
 */
#include "Platform/KeyEventPoster.h"
#include "Platform/Pasteboard.h"
#include "Platform/SecureInput.h"
#include "Platform/Workspace.h"
#include "X11TestSupport.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

using platform::KeyEventPoster;
using platform::Pasteboard;
using platform::PasteboardContent;
using platform::SecureInput;
using platform::Workspace;
using namespace x11test;

namespace {
// The window manager's _NET_SUPPORTING_WM_CHECK, taken off the root window and put back.
unsigned long savedCheck = 0;

// Saves the property's value in savedCheck, then deletes the property. Returns false if the
// display cannot be opened or no value was found, so the caller can stop when there is nothing to
// hide.
bool hideWindowManagerCheck()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // Asks for one 32-bit unit from offset 0 without deleting it. Xlib hands 32-bit items back as
    // unsigned long, even where that type has 64 bits, hence the cast below.
    XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type, &format, &count,
                       &after, &data);
    if (data && count == 1)
        savedCheck = *reinterpret_cast<unsigned long*>(data);
    // Xlib allocates the buffer, which must be released even when the item count is not the
    // expected one.
    if (data)
        XFree(data);
    XDeleteProperty(display, DefaultRootWindow(display), check);
    // Closing the connection also sends the queued requests, so the deletion has reached the
    // server when this returns.
    XCloseDisplay(display);
    return savedCheck != 0;
}

// Does nothing if no value was saved, so it may run even when hiding failed.
void restoreWindowManagerCheck()
{
    if (savedCheck == 0)
        return;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return;
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    XChangeProperty(display, DefaultRootWindow(display), check, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&savedCheck), 1);
    XCloseDisplay(display);
}

// Asks afresh on each call, which makes it usable as a waitUntil condition. No frontmost
// application counts as false.
bool frontmostIs(qint64 pid)
{
    const auto app = Workspace::shared().frontmostApplication();
    return app && app->pid == pid;
}
} // namespace

TEST(WorkspaceX11, FrontmostApplicationThroughTheWindowManager)
{
    // A .desktop file gives the application its display name.
    const QString apps = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    ASSERT_TRUE(QDir().mkpath(apps));
    QFile desktop(apps + QStringLiteral("/org.example.NamedTarget.desktop"));
    ASSERT_TRUE(desktop.open(QIODevice::WriteOnly));
    // The second group has a Name too; only the one in the main group may become the display name.
    desktop.write("[Desktop Entry]\nType=Application\nName=Named Target\nExec=true\n"
                  "StartupWMClass=NamedTarget\n[Desktop Action x]\nName=Not this\n");
    // Closing flushes the text to disk before the look-up for NamedTarget reads it.
    desktop.close();

    auto plain = startTarget(QStringLiteral("PlainTarget"));
    ASSERT_TRUE(waitUntil([&] { return frontmostIs(plain->pid()); }));
    auto app = Workspace::shared().frontmostApplication();
    EXPECT_EQ(app->appId, QStringLiteral("PlainTarget"));
    EXPECT_EQ(app->name, QStringLiteral("PlainTarget")) << "without a .desktop file the class is the name";
    EXPECT_NE(app->window, 0u);
    EXPECT_FALSE(app->isTerminated);
    const QImage icon = Workspace::shared().icon(*app, 32);
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.size(), QSize(32, 32));
    EXPECT_EQ(QColor(icon.pixel(10, 10)), QColor(Qt::red));

    auto named = startTarget(QStringLiteral("NamedTarget"));
    ASSERT_TRUE(waitUntil([&] { return frontmostIs(named->pid()); }));
    EXPECT_EQ(Workspace::shared().frontmostApplication()->name, QStringLiteral("Named Target"));

    // Activation brings the first one back to the front.
    ASSERT_TRUE(Workspace::shared().activate(plain->pid()));
    EXPECT_TRUE(waitUntil([&] { return frontmostIs(plain->pid()); }));

    // Look-up by process: found while running, gone once it quits.
    const qint64 pid = named->pid();
    const auto found = Workspace::shared().runningApplication(pid);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->appId, QStringLiteral("NamedTarget"));
    // kill() waits for the process to end, so the look-ups below ask for a process that has gone.
    named->kill();
    EXPECT_FALSE(Workspace::shared().runningApplication(pid).has_value());
    EXPECT_FALSE(Workspace::shared().activate(pid));

    // The window manager names a window that is gone: no application, and the next look-up works.
    const auto plainApp = Workspace::shared().runningApplication(plain->pid());
    ASSERT_TRUE(plainApp.has_value());
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    const auto setActive = [&](Window window) {
        XChangeProperty(display, DefaultRootWindow(display), XInternAtom(display, "_NET_ACTIVE_WINDOW", False),
                        XA_WINDOW, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&window), 1);
        // Waits until the server has handled the change. The workspace code uses another
        // connection and might otherwise still read the old value.
        XSync(display, False);
    };
    // Creating a window and destroying it yields a well-formed id that no longer names a window.
    const Window gone = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XDestroyWindow(display, gone);
    setActive(gone);
    EXPECT_FALSE(Workspace::shared().frontmostApplication().has_value());
    // Puts the real window back, which also shows that the failed look-up left no lasting error
    // behind.
    setActive(Window(plainApp->window));
    EXPECT_TRUE(frontmostIs(plain->pid()));
    XCloseDisplay(display);
}

TEST(WorkspaceX11, OwnProcessAndSensitiveApplications)
{
    const auto self = Workspace::shared().runningApplication(Workspace::ownPid());
    ASSERT_TRUE(self.has_value());
    EXPECT_EQ(self->appId, Workspace::ownIdentifier());
    EXPECT_FALSE(Workspace::ownIdentifier().isEmpty());

    platform::RunningApp locker;
    locker.appId = QStringLiteral("i3lock");
    EXPECT_TRUE(Workspace::shared().isSensitive(locker));
    platform::RunningApp editor;
    editor.appId = QStringLiteral("Gedit");
    // No screensaver service on the private bus: it counts as inactive.
    EXPECT_FALSE(Workspace::isScreenSaverActive());
    EXPECT_FALSE(Workspace::shared().isSensitive(editor));
}

TEST(KeyEventPosterX11, PasteChordAndReturnReachTheFocusedWindow)
{
    auto target = startTarget(QStringLiteral("PasteTarget"));
    // Posted keys go to whichever window has the focus, so the target must be in front first.
    ASSERT_TRUE(waitUntil([&] { return frontmostIs(target->pid()); }));

    PasteboardContent content;
    content.text = QStringLiteral("pasted ✓");
    ASSERT_TRUE(Pasteboard::general().write(content));
    ASSERT_TRUE(KeyEventPoster::postPaste());
    // The target reports the text only after fetching it from this process, so the shortcut and
    // the clipboard transfer are both covered.
    EXPECT_FALSE(target->waitForLine(QStringLiteral("text:pasted ✓")).isEmpty());

    ASSERT_TRUE(KeyEventPoster::postReturn());
    EXPECT_FALSE(target->waitForLine(QStringLiteral("return")).isEmpty());
}

TEST(SecureInputX11, AKeyboardGrabByAnotherClientIsSecureInput)
{
    EXPECT_FALSE(SecureInput::isSecureInputEnabled());
    EXPECT_FALSE(SecureInput::isSecureInputEnabled()) << "the probe released its own grab";
    {
        auto grabber = startXClient({QStringLiteral("grab-keyboard")});
        // The grab lasts as long as the client. The closing brace destroys the handle and kills
        // the process, and the wait below allows for the time the server takes to drop the grab.
        EXPECT_TRUE(SecureInput::isSecureInputEnabled());
    }
    EXPECT_TRUE(waitUntil([] { return !SecureInput::isSecureInputEnabled(); }));
}

// Without a window manager there is no _NET_ACTIVE_WINDOW: the input focus tells the frontmost
// window, and activation sets the focus directly. Hiding the manager's check window from the
// root stands in for a session without one.
TEST(WorkspaceX11, InputFocusFallbackWithoutAWindowManager)
{
    auto first = startTarget(QStringLiteral("FirstTarget"));
    auto second = startTarget(QStringLiteral("SecondTarget"));
    ASSERT_TRUE(waitUntil([&] { return frontmostIs(second->pid()); }));

    // Declared before the property is hidden, so its destructor puts it back on every way out,
    // including a failed ASSERT, which returns early.
    struct Restore {
        ~Restore() { restoreWindowManagerCheck(); }
    } restore;
    ASSERT_TRUE(hideWindowManagerCheck());

    const auto front = Workspace::shared().frontmostApplication();
    ASSERT_TRUE(front.has_value());
    EXPECT_EQ(front->pid, second->pid());
    EXPECT_EQ(front->appId, QStringLiteral("SecondTarget"));

    ASSERT_TRUE(Workspace::shared().activate(first->pid()));
    EXPECT_TRUE(waitUntil([&] { return frontmostIs(first->pid()); }));
}
