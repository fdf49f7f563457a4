#pragma once

#include <QColor>

#include <optional>

namespace platform {

// What the desktop's system tray tells about the panel it sits in.
namespace SystemTray {

// The colour the tray asks its icons to be drawn in: the foreground of the system-tray
// protocol's _NET_SYSTEM_TRAY_COLORS, which XEmbed trays (GNOME, MATE, Xfce, …) set for their
// panel. nullopt when no tray says so (a StatusNotifier host, no tray, no X server).
std::optional<QColor> iconForeground();

} // namespace SystemTray

} // namespace platform
