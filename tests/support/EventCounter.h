#pragma once

#include <QEvent>
#include <QObject>

namespace testsupport {

// Counts the events of one type an object receives from the moment this is made.
class EventCounter : public QObject {
public:
    EventCounter(QObject* watched, QEvent::Type type) : type_(type) { watched->installEventFilter(this); }

    int count = 0;

    bool eventFilter(QObject*, QEvent* event) override
    {
        count += event->type() == type_;
        return false;
    }

private:
    QEvent::Type type_;
};

} // namespace testsupport
