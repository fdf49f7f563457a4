// A bare X client for the platform tests, playing the other application:
//   grab-keyboard              holds a keyboard grab (like a screen locker or password prompt)
//   grab-key KEYSYM MASK       grabs one key combination on the root (MASK: X modifier bits), as
//                              another program's global shortcut; prints "refused" and exits when
//                              another client holds it
//   hang-clipboard [T=V …]     owns CLIPBOARD and never answers a request
//   serve-clipboard T=V …      owns CLIPBOARD and serves target T with the bytes V; "T@TYPE=V"
//                              answers with property type TYPE instead of T (INTEGER, CARDINAL and
//                              ATOM answers are 32-bit items); "hex:…" values are given in hex
//   quit-after MS T=V …        serves, and quits MS milliseconds after taking the clipboard, but
//                              not before one of its formats was asked for (a requestor that asks
//                              at once always gets its answer; real applications make no such promise)
//   trickle T=V                serves T incrementally, one byte every 100 ms, without end
//   pace SIZE CHUNK MS T       serves T incrementally: SIZE bytes of numbered text lines, CHUNK
//                              bytes at a time, each next chunk MS milliseconds after the last was
//                              taken, then the empty chunk that ends the transfer
//   retake MS T=V              trickles, and takes the clipboard again every MS milliseconds
//   many-targets N T=V …       serves, listing N atoms that do not exist after its targets
//   clipboard-manager          owns CLIPBOARD_MANAGER, as a desktop's clipboard daemon does: prints
//                              "save-targets" for each request to keep a copy (and grants it), "lost"
//                              when another client takes the selection
// It prints "ready" when in place and runs until killed (or its time is up).
// With --hand-over before the mode, a clipboard owner then hands its copy to the clipboard manager
// as a program that quits does (SAVE_TARGETS), prints "asked", then "answered saved MS" or
// "answered refused MS" with the milliseconds the answer took, and quits; "no clipboard manager"
// when there is none.
// --hand-over-on-input does the same once a line arrives on standard input.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Served {
    Atom type = None;
    int format = 8;
    std::string bytes;
};

// One incremental transfer in progress.
struct Trickle {
    Window requestor = None;
    Atom property = None;
    Atom type = None;
    size_t offset = 0;
    bool waiting = false; // for the requestor to delete the last chunk
    bool ended = false;   // the empty chunk went out
    Clock::time_point due;
};

// What `pace` serves: numbered lines, so that a reader's copy shows where it went wrong.
std::string numberedLines(size_t size)
{
    std::string text;
    text.reserve(size + 64);
    for (size_t line = 0; text.size() < size; ++line)
        text += "line " + std::to_string(line) + " of a large copy handed over as its program quits\n";
    text.resize(size);
    return text;
}

int ignoreErrors(Display*, XErrorEvent*)
{
    return 0; // requestors that went away are no reason to quit
}

bool accessRefused = false;

int noteAccessErrors(Display*, XErrorEvent* error)
{
    if (error->error_code == BadAccess)
        accessRefused = true;
    return 0;
}

void ready()
{
    std::puts("ready");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 1;
    XSetErrorHandler(ignoreErrors);
    const Window root = DefaultRootWindow(display);
    const bool askOnInput = std::string(argv[1]) == "--hand-over-on-input";
    const bool handOver = askOnInput || std::string(argv[1]) == "--hand-over";
    if (handOver) {
        ++argv;
        --argc;
        if (argc < 2)
            return 2;
    }
    const std::string mode = argv[1];
    const Atom clipboardManager = XInternAtom(display, "CLIPBOARD_MANAGER", False);
    const Atom saveTargets = XInternAtom(display, "SAVE_TARGETS", False);

    if (mode == "clipboard-manager") {
        const Window window = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
        XSetSelectionOwner(display, clipboardManager, window, CurrentTime);
        if (XGetSelectionOwner(display, clipboardManager) != window)
            return 1;
        ready();
        for (;;) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == SelectionClear) {
                std::puts("lost");
                std::fflush(stdout);
                continue;
            }
            if (event.type != SelectionRequest)
                continue;
            const XSelectionRequestEvent& request = event.xselectionrequest;
            XEvent reply{};
            reply.xselection.type = SelectionNotify;
            reply.xselection.requestor = request.requestor;
            reply.xselection.selection = request.selection;
            reply.xselection.target = request.target;
            reply.xselection.time = request.time;
            if (request.target == saveTargets) {
                std::puts("save-targets");
                std::fflush(stdout);
                reply.xselection.property = request.property != None ? request.property : request.target;
            }
            XSendEvent(display, request.requestor, False, 0, &reply);
            XFlush(display);
        }
    }

    if (mode == "grab-keyboard") {
        // Another client may hold the keyboard a while on a loaded machine: up to 30 s.
        for (int attempt = 0; attempt < 1500; ++attempt) {
            if (XGrabKeyboard(display, root, False, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess) {
                XSync(display, False);
                ready();
                for (;;)
                    pause();
            }
            usleep(20000);
        }
        return 1;
    }

    if (mode == "grab-key") {
        if (argc < 4)
            return 2;
        const KeyCode keycode = XKeysymToKeycode(display, XStringToKeysym(argv[2]));
        if (keycode == 0)
            return 2;
        XSetErrorHandler(noteAccessErrors);
        XGrabKey(display, keycode, unsigned(std::strtoul(argv[3], nullptr, 10)), root, True, GrabModeAsync,
                 GrabModeAsync);
        XSync(display, False);
        if (accessRefused) {
            std::puts("refused");
            std::fflush(stdout);
            return 0;
        }
        ready();
        for (;;)
            pause();
    }

    int first = 2;
    long number = 0; // quit-after, retake: milliseconds; many-targets: atoms
    if (mode == "quit-after" || mode == "retake" || mode == "many-targets") {
        if (argc < 4)
            return 2;
        number = std::strtol(argv[2], nullptr, 10);
        first = 3;
    }
    // A trickle sends one byte every 100 ms without end; a paced transfer its chunks, then the end.
    size_t chunkSize = 1;
    long chunkIntervalMs = 100;
    const bool paced = mode == "pace";
    std::string pacedTarget;
    if (paced) {
        if (argc < 6)
            return 2;
        chunkSize = size_t(std::strtoul(argv[3], nullptr, 10));
        chunkIntervalMs = std::strtol(argv[4], nullptr, 10);
        pacedTarget = std::string(argv[5]) + "=" + numberedLines(size_t(std::strtoul(argv[2], nullptr, 10)));
        first = argc;
    }
    const bool trickling = mode == "trickle" || mode == "retake" || paced;
    const bool answers = mode != "hang-clipboard";

    const Window window = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
    const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
    const Atom targetsAtom = XInternAtom(display, "TARGETS", False);
    const Atom incr = XInternAtom(display, "INCR", False);
    std::map<Atom, Served> served;
    std::vector<Atom> order;
    std::vector<const char*> entries(argv + first, argv + argc);
    if (paced)
        entries.push_back(pacedTarget.c_str());
    for (const char* argument : entries) {
        const char* eq = std::strchr(argument, '=');
        if (!eq)
            return 2;
        std::string name(argument, size_t(eq - argument));
        Served entry;
        entry.bytes = eq + 1;
        if (entry.bytes.rfind("hex:", 0) == 0) {
            std::string decoded;
            for (size_t j = 4; j + 1 < entry.bytes.size(); j += 2)
                decoded += char(std::stoi(entry.bytes.substr(j, 2), nullptr, 16));
            entry.bytes = decoded;
        }
        if (const size_t at = name.find('@'); at != std::string::npos) {
            const std::string type = name.substr(at + 1);
            name.resize(at);
            entry.type = XInternAtom(display, type.c_str(), False);
            if (type == "INTEGER" || type == "CARDINAL" || type == "ATOM")
                entry.format = 32;
        }
        const Atom target = XInternAtom(display, name.c_str(), False);
        if (entry.type == None)
            entry.type = target;
        served[target] = entry;
        order.push_back(target);
    }

    const auto own = [&] {
        XSetSelectionOwner(display, clipboard, window, CurrentTime);
        return XGetSelectionOwner(display, clipboard) == window;
    };
    if (!own())
        return 1;
    ready();
    const Clock::time_point start = Clock::now();
    Clock::time_point askedAt;
    bool asked = false;
    bool told = !askOnInput;
    Clock::time_point nextRetake = start + std::chrono::milliseconds(number);
    std::vector<Trickle> trickles;
    bool formatAsked = false;

    for (;;) {
        // Timers: quitting, taking the clipboard again, the next trickled byte.
        const Clock::time_point now = Clock::now();
        if (mode == "quit-after" && formatAsked && now >= start + std::chrono::milliseconds(number))
            return 0;
        if (handOver && !asked && told) {
            if (XGetSelectionOwner(display, clipboardManager) == None) {
                std::puts("no clipboard manager");
                std::fflush(stdout);
                return 0;
            }
            // The property names no targets: all of them are to be kept.
            XConvertSelection(display, clipboardManager, saveTargets, XInternAtom(display, "XCLIENT_SAVE", False),
                              window, CurrentTime);
            askedAt = now;
            asked = true;
            std::puts("asked");
            std::fflush(stdout);
        }
        if (mode == "retake" && now >= nextRetake) {
            own();
            nextRetake = now + std::chrono::milliseconds(number);
        }
        for (Trickle& t : trickles) {
            if (!t.waiting && !t.ended && now >= t.due) {
                const Served& entry = served[order.front()];
                const size_t length = paced ? std::min(chunkSize, entry.bytes.size() - t.offset) : 1;
                XChangeProperty(display, t.requestor, t.property, t.type, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(entry.bytes.data() + t.offset), int(length));
                t.ended = length == 0;
                t.offset = paced ? t.offset + length : (t.offset + 1) % entry.bytes.size();
                t.waiting = true;
            }
        }
        XFlush(display);

        if (XPending(display) == 0) {
            pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
            poll(fds, told ? 1 : 2, 10);
            if (!told && fds[1].revents) {
                char line[64];
                told = read(STDIN_FILENO, line, sizeof line) > 0;
            }
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (handOver && event.type == SelectionNotify && event.xselection.selection == clipboardManager) {
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - askedAt).count();
            std::printf("answered %s %lld\n", event.xselection.property != None ? "saved" : "refused",
                        static_cast<long long>(ms));
            std::fflush(stdout);
            return 0;
        }
        if (event.type == PropertyNotify && event.xproperty.state == PropertyDelete) {
            for (Trickle& t : trickles)
                if (t.requestor == event.xproperty.window && t.property == event.xproperty.atom && t.waiting) {
                    t.waiting = false;
                    t.due = Clock::now() + std::chrono::milliseconds(chunkIntervalMs);
                }
            continue;
        }
        if (event.type != SelectionRequest || !answers)
            continue;
        XSelectionRequestEvent& request = event.xselectionrequest;
        XEvent reply{};
        reply.xselection.type = SelectionNotify;
        reply.xselection.requestor = request.requestor;
        reply.xselection.selection = request.selection;
        reply.xselection.target = request.target;
        reply.xselection.time = request.time;
        reply.xselection.property = None;
        const Atom property = request.property != None ? request.property : request.target;
        if (request.target == targetsAtom) {
            std::vector<Atom> atoms{targetsAtom};
            atoms.insert(atoms.end(), order.begin(), order.end());
            for (long i = 0; mode == "many-targets" && i < number; ++i)
                atoms.push_back(Atom(0x3f000000 + i)); // no such atoms
            XChangeProperty(display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(atoms.data()), int(atoms.size()));
            reply.xselection.property = property;
        } else if (auto it = served.find(request.target); it != served.end()) {
            const Served& entry = it->second;
            if (trickling) {
                XSelectInput(display, request.requestor, PropertyChangeMask);
                const long size = long(entry.bytes.size());
                XChangeProperty(display, request.requestor, property, incr, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(&size), 1);
                trickles.push_back({request.requestor, property, entry.type, 0, true, false, Clock::now()});
            } else if (entry.format == 32) {
                std::vector<long> items((entry.bytes.size() + 3) / 4, 0);
                std::memcpy(items.data(), entry.bytes.data(), entry.bytes.size());
                XChangeProperty(display, request.requestor, property, entry.type, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(items.data()), int(items.size()));
            } else {
                XChangeProperty(display, request.requestor, property, entry.type, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(entry.bytes.data()), int(entry.bytes.size()));
            }
            reply.xselection.property = property;
            formatAsked = true;
        }
        XSendEvent(display, request.requestor, False, 0, &reply);
        XFlush(display);
    }
}
