// The tray's icon colour against a real X server: another client plays an XEmbed tray that
// names its colours, and the status icon follows it.
#include "Marbletab/Themes/TovanIcon.h"
#include "Platform/SystemTray.h"

#include <gtest/gtest.h>

// Xlib last: its macros (Bool, None, Status) clash with the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#undef Bool
#undef None
#undef Status

namespace {

// A tray manager of another client: owns the tray selection of screen 0 while alive.
class FakeTray {
public:
    FakeTray()
        : display_(XOpenDisplay(nullptr))
    {
        if (!display_)
            return;
        window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
        const QByteArray selection = "_NET_SYSTEM_TRAY_S" + QByteArray::number(DefaultScreen(display_));
        XSetSelectionOwner(display_, XInternAtom(display_, selection.constData(), 0), window_, CurrentTime);
        XSync(display_, 0);
    }
    ~FakeTray()
    {
        if (!display_)
            return;
        XDestroyWindow(display_, window_); // gives the selection up
        XCloseDisplay(display_);
    }

    bool ok() const { return display_ != nullptr; }

    // Foreground, error, warning and success colours, 16 bits a channel.
    void setColors(const std::vector<long>& channels)
    {
        XChangeProperty(display_, window_, XInternAtom(display_, "_NET_SYSTEM_TRAY_COLORS", 0), XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(channels.data()),
                        int(channels.size()));
        XSync(display_, 0);
    }

private:
    Display* display_;
    Window window_ = 0;
};

} // namespace

TEST(SystemTrayX11, TheTraysIconColourIsReadAndTheStatusIconUsesIt)
{
    {
        FakeTray tray;
        ASSERT_TRUE(tray.ok());
        EXPECT_FALSE(platform::SystemTray::iconForeground()) << "a tray that names no colours";

        tray.setColors({0xFFFF, 0x8000, 0x0000, 0xFFFF, 0, 0, 0xFFFF, 0xFFFF, 0, 0, 0xFFFF, 0});
        const std::optional<QColor> foreground = platform::SystemTray::iconForeground();
        ASSERT_TRUE(foreground);
        EXPECT_EQ(foreground->toRgb().name(), QStringLiteral("#ff8000"));
        const QIcon icon = TovanIcon::statusIcon();
        EXPECT_TRUE(icon.isMask()) << "drawn in the tray's one colour";

        tray.setColors({0xFFFF}); // too short to name a colour
        EXPECT_FALSE(platform::SystemTray::iconForeground());
    }
    EXPECT_FALSE(platform::SystemTray::iconForeground()) << "no tray any more";
    EXPECT_FALSE(TovanIcon::statusIcon().isMask()) << "outlined for an unknown panel";
}
