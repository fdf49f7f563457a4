#include "Marbletab/ViewModels/LaterRelease.h"

#include <QCoreApplication>
#include <QEvent>

namespace {

const QEvent::Type kReleaseEvent = QEvent::Type(QEvent::registerEventType());

} // namespace

void LaterRelease::keep(std::shared_ptr<const void> replaced)
{
    if (!replaced || !QCoreApplication::instance())
        return;
    // Widgets post their repaint at low priority; below it, the drop comes after the frame.
    if (held_.empty())
        QCoreApplication::postEvent(this, new QEvent(kReleaseEvent), Qt::LowEventPriority - 1);
    held_.push_back(std::move(replaced));
}

bool LaterRelease::event(QEvent* event)
{
    if (event->type() != kReleaseEvent)
        return QObject::event(event);
    held_.clear();
    return true;
}
