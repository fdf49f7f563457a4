#pragma once

// The application: a QApplication without a main window that lives in the tray. It makes sure
// only one Tovan runs per user, opens the store first, then runs the delegate's launch, and routes
// SIGTERM, the end of the desktop session and later launches to the delegate.
class MarbletabApp {
public:
    MarbletabApp() = delete;

    // The whole process; returns its exit status.
    static int run(int argc, char** argv);

    // Sets how the C library's allocator reuses memory, before anything big is allocated. Every
    // search keystroke makes and drops lists as long as the history (a few hundred KB each);
    // by default glibc maps blocks that size on their own, or trims them off the heap once freed,
    // and their pages fault in again on the next key, a few milliseconds per key. Blocks up to
    // 1 MiB come from the heap, and up to 8 MiB of free memory stay at its top; larger blocks
    // (image bytes, long texts) are still mapped on their own and go back when freed.
    // Small freed blocks join their free neighbours at once instead of waiting on glibc's fast
    // lists, which the next allocation of a kilobyte or more sorts all in one go: after an import
    // of 100 000 items was let go, that sorting held the main thread for 200-250 ms.
    static void configureAllocator();
};
