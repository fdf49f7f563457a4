/*
 * Filters events on the application object for as long as it lives, passing each one to its
 * handler.
 */
#include "Chordwell/KeyEventFilter.h"

#include <QCoreApplication>

namespace chordwell {

KeyEventFilter::KeyEventFilter(std::function<bool(QObject*, QEvent*)> handler, QObject* parent)
    : QObject(parent), handler_(std::move(handler))
{
    // Without an application object nothing is installed.
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

KeyEventFilter::~KeyEventFilter()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

bool KeyEventFilter::eventFilter(QObject* watched, QEvent* event)
{
    // An empty handler swallows nothing.
    return handler_ && handler_(watched, event);
}

} // namespace chordwell
