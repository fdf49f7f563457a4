/*
 * Keeps a cached copy of the desktop's colour scheme, fed by two D-Bus paths that meet in
 * update(). A nested watcher subscribes to change signals when it is built, and the constructors
 * then ask for the current value, so a change made between the two steps is not missed. Replies
 * and signals both pass through schemeFrom(), and update() stores and announces only a known value
 * that differs from the cached one.
 */
#include "Platform/AppearancePortal.h"

#include "Platform/Logging.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

TOVAN_LOGGING_CATEGORY(lcAppearancePortal, "AppearancePortal")

namespace platform {

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceNamespace = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");

// Read answers a variant inside a variant, ReadOne a plain one; unwrap whatever is there.
QVariant unwrapped(QVariant value)
{
    // A loop handles any depth: a variant holding a variant holding 1 ends as the plain 1.
    while (value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = qvariant_cast<QDBusVariant>(value).variant();
    return value;
}

// Nullopt means the value does not convert to a number, and update() then keeps the last scheme. A
// number other than 1 and 2, such as 0 or 7, is still an answer and counts as no preference.
std::optional<DesktopColorScheme> schemeFrom(const QVariant& raw)
{
    const QVariant value = unwrapped(raw);
    bool ok = false;
    const uint number = value.toUInt(&ok);
    if (!ok)
        return std::nullopt;
    switch (number) {
    case 1:
        return DesktopColorScheme::preferDark;
    case 2:
        return DesktopColorScheme::preferLight;
    default:
        return DesktopColorScheme::noPreference;
    }
}

} // namespace

// Receives the D-Bus signal and replies; kept here so the header stays free of QtDBus.
class AppearancePortal::Watcher : public QObject {
    Q_OBJECT
public:
    Watcher(AppearancePortal& owner, QDBusConnection connection)
        : owner_(owner)
        , connection_(std::move(connection))
    {
        if (!connection_.isConnected())
            return;
        // The slot is matched by its signature text, which needs the type registered first.
        qRegisterMetaType<QDBusVariant>();
        // Any sender: the portal's unique name may change when it restarts.
        if (!connection_.connect(QString(), portalPath, settingsInterface,
                                 QStringLiteral("SettingChanged"), this,
                                 SLOT(settingChanged(QString, QString, QDBusVariant))))
            qCWarning(lcAppearancePortal) << "Cannot follow the portal's setting changes";
    }

    // Sends one call and returns; the reply is handled in the lambda. The pending watcher is a
    // child of this object, so destroying this object drops an unanswered call and the captured
    // `this` is not used afterwards.
    void read(const QString& method)
    {
        if (!connection_.isConnected())
            return;
        QDBusMessage call =
            QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, method);
        call << appearanceNamespace << colorSchemeKey;
        auto* pending = new QDBusPendingCallWatcher(connection_.asyncCall(call, 2000), this);
        connect(pending, &QDBusPendingCallWatcher::finished, this,
                [this, method](QDBusPendingCallWatcher* finished) {
                    finished->deleteLater();
                    const QDBusMessage reply = finished->reply();
                    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
                        owner_.update(schemeFrom(reply.arguments().constFirst()));
                        return;
                    }
                    // Portals before version 2 have only Read.
                    if (method == QLatin1String("ReadOne")
                        && reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod")) {
                        // Asked at most once more: the second round carries the name Read, so the
                        // test above fails for it and an error there ends in the log line.
                        read(QStringLiteral("Read"));
                        return;
                    }
                    qCDebug(lcAppearancePortal) << "No colour scheme from the portal:" << reply.errorName();
                });
    }

public Q_SLOTS:
    // The signal also reports other settings, so both the namespace and the key must match.
    void settingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value)
    {
        if (nameSpace == appearanceNamespace && key == colorSchemeKey)
            owner_.update(schemeFrom(value.variant()));
    }

private:
    AppearancePortal& owner_;
    QDBusConnection connection_;
};

AppearancePortal::AppearancePortal(QObject* parent)
    : QObject(parent)
    , watcher_(std::make_unique<Watcher>(*this, QDBusConnection::sessionBus()))
{
    refresh();
}

AppearancePortal::AppearancePortal(const QString& connectionName, QObject* parent)
    : QObject(parent)
    , watcher_(std::make_unique<Watcher>(*this, QDBusConnection(connectionName)))
{
    refresh();
}

// Defaulted here because unique_ptr needs the complete Watcher to delete it, and the header only
// declares it.
AppearancePortal::~AppearancePortal() = default;

void AppearancePortal::refresh()
{
    watcher_->read(QStringLiteral("ReadOne"));
}

void AppearancePortal::update(std::optional<DesktopColorScheme> scheme)
{
    if (!scheme || scheme == scheme_)
        return;
    // Stored before the signal goes out, so a slot that calls colorScheme() sees the new value.
    scheme_ = scheme;
    qCInfo(lcAppearancePortal) << "Desktop colour scheme" << static_cast<int>(*scheme);
    Q_EMIT colorSchemeChanged();
}

} // namespace platform

#include "AppearancePortal.moc"
