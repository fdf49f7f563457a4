#pragma once

// Holds every task handed to the file workers (FileWorkers::shared()) until it goes out of
// scope: they wait in the queue meanwhile. A test sees that way what the main thread does
// without them: anything still to be done while the gate is shut is done off the main thread.
#include "Marbletab/Utilities/FileWorkers.h"

class FileWorkersGate {
public:
    FileWorkersGate() { FileWorkers::shared().setHeld(true); }
    ~FileWorkersGate() { FileWorkers::shared().setHeld(false); }
    FileWorkersGate(const FileWorkersGate&) = delete;
    FileWorkersGate& operator=(const FileWorkersGate&) = delete;
};
