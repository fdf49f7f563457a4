#pragma once

// Internal to Platform/: a private Xlib connection for the platform services (workspace
// queries, key posting, the grab probe and bounded clipboard reads). It is separate from Qt's
// own connection so that our round trips and their errors never mix with Qt's event queue.
// Include only from .cpp files, after the Qt headers (Xlib defines macros such as None).

#include <QByteArray>
#include <QString>

#include <X11/Xlib.h>

#include <optional>
#include <vector>

namespace platform::x11 {

class Connection {
public:
    // The connection to the display Qt uses; nullptr when the app does not run on X11.
    static Connection* shared();

    Display* display() const { return display_; }
    Window root() const { return root_; }
    Atom atom(const char* name);
    QString atomName(Atom atom);

    // While alive, X errors caused on this connection are recorded instead of aborting.
    class ErrorTrap {
    public:
        explicit ErrorTrap(Connection& connection);
        ~ErrorTrap();
        // Syncs with the server and tells whether any request since construction failed.
        bool failed();
        ErrorTrap(const ErrorTrap&) = delete;
        ErrorTrap& operator=(const ErrorTrap&) = delete;

    private:
        Connection& connection_;
        int previousErrors_;
    };

    // Reads a window property; nullopt when it is absent, of another type, or the window is gone.
    // For format 32 the items are returned as unsigned longs (Xlib's representation).
    std::optional<std::vector<unsigned long>> cardinals(Window window, const char* property, Atom type);
    std::optional<QByteArray> bytes(Window window, const char* property, Atom type);

    // The Xlib error count of this connection (for ErrorTrap).
    int errorCount() const;

    // A fresh server timestamp: the time of a zero-length change of a property on a window of
    // this connection (ICCCM's way to get one). nullopt when the server does not answer in time.
    std::optional<Time> serverTime(int timeoutMs = 1000);

private:
    struct Property {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        QByteArray bytes;
    };
    std::optional<Property> property(Window window, const char* name, Atom type);

    explicit Connection(Display* display);
    Display* display_;
    Window root_;
    Window timeWindow_ = None;
};

} // namespace platform::x11
