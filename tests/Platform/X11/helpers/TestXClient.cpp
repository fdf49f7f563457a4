// A bare X client for the platform tests:
//   grab-keyboard              holds a keyboard grab (like a screen locker or password prompt)
//   hang-clipboard             owns CLIPBOARD and never answers a request
//   serve-clipboard T=V …      owns CLIPBOARD and serves target T with the bytes V
// It prints "ready" when in place and runs until killed.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 1;
    const Window root = DefaultRootWindow(display);
    const std::string mode = argv[1];

    if (mode == "grab-keyboard") {
        for (int attempt = 0; attempt < 100; ++attempt) {
            if (XGrabKeyboard(display, root, False, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess) {
                XSync(display, False);
                std::puts("ready");
                std::fflush(stdout);
                for (;;)
                    pause();
            }
            usleep(20000);
        }
        return 1;
    }

    const Window window = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
    const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
    const Atom targetsAtom = XInternAtom(display, "TARGETS", False);
    std::map<Atom, std::string> served;
    for (int i = 2; i < argc; ++i) {
        char* eq = std::strchr(argv[i], '=');
        if (!eq)
            return 2;
        served[XInternAtom(display, std::string(argv[i], size_t(eq - argv[i])).c_str(), False)] = eq + 1;
    }
    XSetSelectionOwner(display, clipboard, window, CurrentTime);
    if (XGetSelectionOwner(display, clipboard) != window)
        return 1;
    std::puts("ready");
    std::fflush(stdout);

    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != SelectionRequest || mode == "hang-clipboard")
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
            for (const auto& entry : served)
                atoms.push_back(entry.first);
            XChangeProperty(display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(atoms.data()), int(atoms.size()));
            reply.xselection.property = property;
        } else if (auto it = served.find(request.target); it != served.end()) {
            XChangeProperty(display, request.requestor, property, request.target, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(it->second.data()), int(it->second.size()));
            reply.xselection.property = property;
        }
        XSendEvent(display, request.requestor, False, 0, &reply);
        XFlush(display);
    }
}
