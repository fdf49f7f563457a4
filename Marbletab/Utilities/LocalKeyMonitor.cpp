#include "Marbletab/Utilities/LocalKeyMonitor.h"

#include "Chordwell/KeyEventFilter.h"

void LocalKeyMonitor::install(std::unique_ptr<LocalKeyMonitor>& slot, Handler handler)
{
    if (!slot)
        slot = std::make_unique<LocalKeyMonitor>(std::move(handler));
}

void LocalKeyMonitor::remove(std::unique_ptr<LocalKeyMonitor>& slot)
{
    slot.reset();
}

LocalKeyMonitor::LocalKeyMonitor(Handler handler)
    : filter_(std::make_unique<chordwell::KeyEventFilter>([handler = std::move(handler)](QObject* receiver, QEvent* event) {
        // A key event reaches the filter once per delivery: its window's comes first and stands
        // for the event; swallowing it there keeps it from every widget.
        if (event->type() != QEvent::KeyPress || !receiver->isWindowType())
            return false;
        return handler(static_cast<QWindow*>(receiver), *static_cast<QKeyEvent*>(event));
    }))
{
}

LocalKeyMonitor::~LocalKeyMonitor() = default;
