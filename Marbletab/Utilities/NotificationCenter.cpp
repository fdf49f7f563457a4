/*
 * Carries each notification over one signal shared by all names; every observer's connection
 * compares the name and ignores the rest.
 */
#include "Marbletab/Utilities/NotificationCenter.h"

NotificationCenter& NotificationCenter::shared()
{
    // Never deleted, so it outlasts static objects destroyed at exit.
    static auto* instance = new NotificationCenter;
    return *instance;
}

void NotificationCenter::post(const QString& name, const QVariantMap& userInfo)
{
    Q_EMIT posted(name, userInfo);
}

QMetaObject::Connection NotificationCenter::observe(const QString& name, const QObject* context,
                                                    std::function<void(const QVariantMap&)> handler)
{
    // Direct, so handlers finish before post() returns; `context` bounds the connection's life,
    // not its thread.
    return connect(this, &NotificationCenter::posted, context,
                   [name, handler = std::move(handler)](const QString& postedName, const QVariantMap& userInfo) {
                       if (postedName == name)
                           handler(userInfo);
                   },
                   Qt::DirectConnection);
}
