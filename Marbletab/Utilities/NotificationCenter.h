#pragma once

#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <optional>

// The process's hub for in-process notifications (names in NotificationNames.h). A post reaches
// every observer of its name at once, on the posting thread; everything posts from the main
// thread.
class NotificationCenter : public QObject {
    Q_OBJECT
public:
    static NotificationCenter& shared();

    void post(const QString& name, const QVariantMap& userInfo = {});

    // Calls `handler` for every post of `name` while `context` lives. Disconnect the result to
    // stop earlier.
    QMetaObject::Connection observe(const QString& name, const QObject* context,
                                    std::function<void(const QVariantMap& userInfo)> handler);

    // A payload value, only when present with exactly the type T: a "300" string is no number.
    template <class T>
    static std::optional<T> value(const QVariantMap& userInfo, const QString& key)
    {
        const auto it = userInfo.constFind(key);
        if (it == userInfo.constEnd() || it->metaType() != QMetaType::fromType<T>())
            return std::nullopt;
        return it->template value<T>();
    }

    // What a payload holds under a key whose value is missing.
    static QVariant null() { return QVariant::fromValue(nullptr); }

Q_SIGNALS:
    void posted(const QString& name, const QVariantMap& userInfo);
};
