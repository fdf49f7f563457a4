/*
 * Asks the X server which window owns the tray selection of the default screen, then reads the
 * icon colour from a property on that window. Each lookup that finds nothing ends in nullopt, so
 * the caller must bring its own colour.
 */
#include <QByteArray>

#include "Platform/SystemTray.h"

#include "Platform/X11Connection.h"

#include <X11/Xatom.h>

#include <algorithm>

namespace platform {

std::optional<QColor> SystemTray::iconForeground()
{
    x11::Connection* connection = x11::Connection::shared();
    if (!connection)
        return std::nullopt;
    Display* display = connection->display();
    const QByteArray selection = "_NET_SYSTEM_TRAY_S" + QByteArray::number(DefaultScreen(display));
    const Window tray = XGetSelectionOwner(display, connection->atom(selection.constData()));
    if (tray == None)
        return std::nullopt;
    // Foreground, error, warning and success colours, each as 16-bit red, green and blue.
    const auto colors = connection->cardinals(tray, "_NET_SYSTEM_TRAY_COLORS", XA_CARDINAL);
    if (!colors || colors->size() < 3)
        return std::nullopt;
    // Clamps, then scales: 0xFFFF gives 1.0, and anything larger gives 1.0 too.
    const auto channel = [](unsigned long value) { return double(std::min(value, 0xFFFFUL)) / 0xFFFF; };
    return QColor::fromRgbF(float(channel((*colors)[0])), float(channel((*colors)[1])), float(channel((*colors)[2])));
}

} // namespace platform
