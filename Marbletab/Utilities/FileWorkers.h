#pragma once

#include <chrono>
#include <functional>
#include <memory>

// Runs work that looks at or reads a file outside our own folders (a path another program copied,
// a file the user chose), which may not return for as long as its volume does not answer (a
// network or FUSE mount whose server hangs). Such work never runs on the main thread, nor on
// Qt's shared pool: its few threads (as many as the cores) would fill with calls that never
// return, and Qt itself hands that pool image conversions and scaling that the main thread then
// waits for while it paints.
//
// Tasks run in the order given on up to `workers` threads at a time. A task that has not
// returned within `stallAfter` counts as stalled and gives its place up: another thread takes the
// queue on, up to `maxThreads` threads in all, stalled ones included. A stalled thread is left to
// its call; once that returns it helps with what is queued, and then ends if it is one too many.
// Any thread.
class FileWorkers {
public:
    struct Limits {
        int workers = 2;
        std::chrono::milliseconds stallAfter{500};
        int maxThreads = 32;
    };

    // At least two workers, as many as the machine has cores.
    static FileWorkers& shared();

    explicit FileWorkers(Limits limits);
    // Drops the tasks not yet started and lets the threads go: each ends once its task returns.
    ~FileWorkers();
    FileWorkers(const FileWorkers&) = delete;
    FileWorkers& operator=(const FileWorkers&) = delete;

    void start(std::function<void()> task);

    // Waits at most `timeoutMs` until no task is queued or under way; true when none is.
    bool waitForDone(int timeoutMs);
    // Test hook: while held, no task starts; each waits in the queue until the hold ends.
    void setHeld(bool held);

    // Threads now waiting on a call that has not returned within `stallAfter`, and how many
    // calls have stalled since this started.
    int stalledNow() const;
    int stalledSoFar() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};
