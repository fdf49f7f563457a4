/*
 * Asks other programs, over the AT-SPI accessibility bus, for their windows, focused element, and
 * caret or selection position. Queries to accessible objects go through call(), which blocks up to
 * the call timeout and refuses our own process and applications that recently timed out; failures
 * come back as empty optionals, empty lists or null elements. Focus is found in two ways:
 * onFocusEvent and FocusBroadcasts feed recordFocus, whose single record lastFocusedElement
 * returns, while focusedDescendant searches from a given root. An element is just a bus name, an
 * object path and a process id, so it can outlive the remote object.
 */
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMetaType>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QHash>
#include <QMap>

#include "Platform/Accessibility.h"
#include "Platform/Logging.h"

#include <atspi/atspi.h>

#include <mutex>

#include <unistd.h>

TOVAN_LOGGING_CATEGORY(lcAccessibility, "Accessibility")

namespace platform::detail {

// A Collection match rule, "(aiia{ss}iaiiasib)": states and how they match, then attributes,
// roles and interfaces (none asked for here), then whether the rule is inverted.
struct MatchRule {
    // Two 32-bit words, low one first, as stateBits makes them.
    QList<int> states;
};

QDBusArgument& operator<<(QDBusArgument& argument, const MatchRule& rule)
{
    argument.beginStructure();
    // The D-Bus signature follows from the types streamed here, so their order and the int casts
    // matter, and the empty containers have to be written too. Registration streams a default rule
    // to learn that signature.
    argument << rule.states << int(ATSPI_Collection_MATCH_ALL) << QMap<QString, QString>()
             << int(ATSPI_Collection_MATCH_NONE) << QList<int>() << int(ATSPI_Collection_MATCH_NONE) << QStringList()
             << int(ATSPI_Collection_MATCH_NONE) << false;
    argument.endStructure();
    return argument;
}

// Only ever sent.
const QDBusArgument& operator>>(const QDBusArgument& argument, MatchRule&)
{
    // qDBusRegisterMetaType needs an operator for reading as well, so this one exists and takes
    // nothing from the argument.
    return argument;
}

} // namespace platform::detail

Q_DECLARE_METATYPE(platform::detail::MatchRule)

namespace platform {
namespace {

const QString kRegistry = QStringLiteral("org.a11y.atspi.Registry");
const QString kRootPath = QStringLiteral("/org/a11y/atspi/accessible/root");
const QString kAccessible = QStringLiteral("org.a11y.atspi.Accessible");
const QString kText = QStringLiteral("org.a11y.atspi.Text");
const QString kComponent = QStringLiteral("org.a11y.atspi.Component");
const QString kCollection = QStringLiteral("org.a11y.atspi.Collection");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
// Unsigned because AT-SPI declares the coordinate type as "u"; an int would be sent as "i" and not
// match the method.
constexpr uint kScreenCoordinates = ATSPI_COORD_TYPE_SCREEN;
constexpr int kStallSeconds = 5;

// The last object that reported gaining focus (path A of the caret search). Main thread.
struct FocusRecord {
    QString service;
    QString path;
    // Looked up from the bus connection by processOf; recordFocus stores no record without it.
    qint64 pid = 0;
} focusRecord;

// Applications that did not answer in time, skipped until their deadline. Any thread.
class StalledApps {
public:
    // An expired entry stays in the table but no longer counts; the next time-out of that process
    // overwrites its deadline.
    static bool contains(qint64 pid)
    {
        const std::lock_guard lock(mutex());
        const auto it = apps().constFind(pid);
        return it != apps().constEnd() && !it->hasExpired();
    }
    static void insert(qint64 pid)
    {
        qCWarning(lcAccessibility) << "application" << pid << "does not answer; skipping it for" << kStallSeconds << "s";
        const std::lock_guard lock(mutex());
        apps().insert(pid, QDeadlineTimer(kStallSeconds * 1000));
    }

private:
    static std::mutex& mutex()
    {
        static std::mutex instance;
        return instance;
    }
    static QHash<qint64, QDeadlineTimer>& apps()
    {
        static QHash<qint64, QDeadlineTimer> instance;
        return instance;
    }
};

// The accessibility bus: found through the session bus and connected once, then shared by every
// thread. Nothing while the desktop has none.
std::optional<QDBusConnection> accessibilityBus()
{
    static std::mutex mutex;
    static bool connected = false;
    const QString name = QStringLiteral("tovan-accessibility");
    // Held through the blocking calls below, so two threads cannot both connect under the same
    // name; a second caller waits for the outcome.
    const std::lock_guard lock(mutex);
    if (connected)
        return QDBusConnection(name);
    QDBusConnection session = QDBusConnection::sessionBus();
    if (!session.isConnected())
        return std::nullopt;
    const QDBusMessage reply = session.call(
        QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                       QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")),
        QDBus::Block, Accessibility::kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    QDBusConnection bus = QDBusConnection::connectToBus(reply.arguments().constFirst().toString(), name);
    if (!bus.isConnected()) {
        // Frees the name. Otherwise the next attempt would be handed this failed connection
        // instead of opening a new one.
        QDBusConnection::disconnectFromBus(name);
        return std::nullopt;
    }
    // Set only on success, so a failed attempt is repeated by the next caller.
    connected = true;
    return bus;
}

bool isOurs(qint64 pid)
{
    return pid == qint64(::getpid());
}

// The process behind a connection to the accessibility bus, as the bus knows it; 0 when it does
// not. Asked once per connection: a unique name is never given again. Any thread.
qint64 processOf(const QDBusConnection& bus, const QString& service)
{
    static std::mutex mutex;
    static QHash<QString, qint64> known;
    {
        // Released before the bus is asked, so a slow answer does not hold up other threads. Two
        // threads may then ask about the same connection, and both store the same answer.
        const std::lock_guard lock(mutex);
        if (const auto it = known.constFind(service); it != known.constEnd())
            return *it;
    }
    const QDBusMessage reply = bus.call(
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                       QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetConnectionUnixProcessID"))
            << service,
        QDBus::Block, Accessibility::kCallTimeoutMs);
    const qint64 pid = reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
                           ? qint64(reply.arguments().constFirst().toUInt())
                           : 0;
    // A failed lookup is not remembered and will be asked again.
    if (pid > 0) {
        const std::lock_guard lock(mutex);
        known.insert(service, pid);
    }
    return pid;
}

// Replaces the record once service, path and process are all known; otherwise the earlier one
// stays. The first event from a connection waits for the bus to name its process, later ones find
// it in processOf's table.
void recordFocus(const QString& service, const QString& path)
{
    const std::optional<QDBusConnection> bus = accessibilityBus();
    if (!bus || service.isEmpty() || path.isEmpty())
        return;
    if (const qint64 pid = processOf(*bus, service))
        focusRecord = {service, path, pid};
}

// A "focus:" event, which toolkits send to those who registered for it: Qt, and GTK 3 and other
// ATK programs through ATK's focus tracker.
void onFocusEvent(const AtspiEvent* event)
{
    if (!event || !event->source)
        return;
    const AtspiObject* object = ATSPI_OBJECT(event->source);
    // The bus name comes from the object's application and the path from the object itself; an
    // event lacking either is dropped.
    if (object->app && object->app->bus_name && object->path)
        recordFocus(QString::fromUtf8(object->app->bus_name), QString::fromUtf8(object->path));
}

// Focused states that toolkits with AT-SPI code of their own (GTK 4 among them) broadcast unasked,
// heard straight off the bus. Registering for state changes instead would make every Qt program
// on the desktop, this one's overlay included, broadcast each widget it shows or hides: Qt's
// bridge cannot tell one state from another. Main thread.
class FocusBroadcasts : public QObject {
    Q_OBJECT
public:
    explicit FocusBroadcasts(QDBusConnection bus)
    {
        // The empty service and path match any sender and object, while "focused" is matched
        // against the signal's first argument, so other state changes do not reach the slot. The
        // slot takes the whole message because it needs the sender and path.
        bus.connect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.Object"), QStringLiteral("StateChanged"),
                    {QStringLiteral("focused")}, QString(), this, SLOT(stateChanged(QDBusMessage)));
    }

private Q_SLOTS:
    void stateChanged(const QDBusMessage& message)
    {
        const QVariantList arguments = message.arguments();
        // The second argument is 1 when the state was gained and 0 when it was lost. A loss leaves
        // the record alone, so it keeps naming the last object that gained focus.
        if (arguments.size() > 1 && arguments[1].toInt() == 1)
            recordFocus(message.service(), message.path());
    }
};

// One method call; nothing when it failed. A call that timed out marks the application as stalled.
std::optional<QDBusMessage> call(const QString& service, const QString& path, qint64 pid, const QString& interface,
                                 const QString& method, const QVariantList& arguments = {})
{
    // Our own objects would need our own (waiting) thread to answer.
    if (service.isEmpty() || isOurs(pid) || StalledApps::contains(pid))
        return std::nullopt;
    const std::optional<QDBusConnection> bus = accessibilityBus();
    if (!bus)
        return std::nullopt;
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    const QDBusMessage reply = bus->call(message, QDBus::Block, Accessibility::kCallTimeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return reply;
    const QString error = reply.errorName();
    qCDebug(lcAccessibility) << "AT-SPI call failed:" << method << error;
    // Only time-outs count as stalling. An error such as an unknown interface is a prompt answer,
    // and the application can still be asked other things. Calls made with a pid of 0, as for the
    // registry, never mark anything.
    if (pid > 0 &&
        (error == QLatin1String("org.freedesktop.DBus.Error.NoReply") ||
         error == QLatin1String("org.freedesktop.DBus.Error.Timeout")))
        StalledApps::insert(pid);
    return std::nullopt;
}

std::optional<QVariant> property(const QString& service, const QString& path, qint64 pid, const QString& interface,
                                 const QString& name)
{
    const auto reply = call(service, path, pid, kProperties, QStringLiteral("Get"), {interface, name});
    if (!reply || reply->arguments().isEmpty())
        return std::nullopt;
    // Get wraps its answer in a D-Bus variant, which is removed here. An answer of another type
    // yields an invalid QVariant, not an empty optional.
    return reply->arguments().constFirst().value<QDBusVariant>().variant();
}

// "a(so)": object references.
std::vector<std::pair<QString, QString>> objectReferences(const QVariant& value)
{
    std::vector<std::pair<QString, QString>> result;
    // A value that holds no D-Bus argument converts to an empty one of unknown type, so the check
    // below turns it into an empty list.
    const QDBusArgument argument = value.value<QDBusArgument>();
    if (argument.currentType() != QDBusArgument::ArrayType)
        return result;
    argument.beginArray();
    while (!argument.atEnd()) {
        QString service;
        QDBusObjectPath path;
        argument.beginStructure();
        argument >> service >> path;
        argument.endStructure();
        result.emplace_back(service, path.path());
    }
    argument.endArray();
    return result;
}

// A rectangle answered as four integers, or as one "(iiii)" structure.
std::optional<QRectF> rectangle(const QDBusMessage& reply)
{
    // Only the shape of the answer is checked here; whether the numbers make sense is left to
    // located().
    const QVariantList arguments = reply.arguments();
    if (arguments.size() == 4)
        return QRectF(arguments[0].toInt(), arguments[1].toInt(), arguments[2].toInt(), arguments[3].toInt());
    if (arguments.size() != 1)
        return std::nullopt;
    const QDBusArgument argument = arguments[0].value<QDBusArgument>();
    if (argument.currentType() != QDBusArgument::StructureType)
        return std::nullopt;
    int x = 0, y = 0, width = 0, height = 0;
    argument.beginStructure();
    argument >> x >> y >> width >> height;
    argument.endStructure();
    return QRectF(x, y, width, height);
}

// A rectangle that says where something is: toolkits without the answer give zeros or −1s.
std::optional<QRectF> located(std::optional<QRectF> rect)
{
    // Width is not tested, and one coordinate may be negative: (−20, 300, 8, 16) passes, as on a
    // screen left of the main one. (0, 0, 0, 0) and (−1, −1, −1, −1) fail on height, (−5, −5, 8,
    // 16) on position.
    if (rect && rect->height() > 0 && (rect->x() >= 0 || rect->y() >= 0))
        return rect;
    return std::nullopt;
}

QList<int> stateBits(std::initializer_list<AtspiStateType> states)
{
    // State n is bit n of a 64-bit set, split into two words for sending: state 1 gives {2, 0},
    // and state 35 sets bit 3 of the second word. The shift needs a 64-bit one to reach past bit
    // 31.
    quint64 bits = 0;
    for (AtspiStateType state : states)
        bits |= quint64(1) << state;
    return {int(quint32(bits)), int(quint32(bits >> 32))};
}

} // namespace

Accessibility& Accessibility::shared()
{
    // Created on first use, even if threads race for it, and never deleted, so it remains usable
    // while the process exits.
    static Accessibility* instance = new Accessibility;
    return *instance;
}

bool Accessibility::isTrusted()
{
    // Whether the desktop reports accessibility as enabled; any failure reads as no. The question
    // goes over the session bus, so it works without a connection to the accessibility bus.
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                       kProperties, QStringLiteral("Get"));
    call << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled");
    const QDBusMessage reply = bus.call(call, QDBus::Block, kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    return reply.arguments().constFirst().value<QDBusVariant>().variant().toBool();
}

void Accessibility::listenForFocus()
{
    if (listening_)
        return;
    // The listener lives for the process; without a session bus, stay away.
    listening_ = true;
    // atspi_init answers 1 when it was initialised before, so only negative results count as
    // failure. As listening_ is already set, neither failure is tried again.
    if (!QDBusConnection::sessionBus().isConnected() || atspi_init() < 0)
        return;
    AtspiEventListener* listener = atspi_event_listener_new_simple(onFocusEvent, nullptr);
    GError* error = nullptr;
    // A failed registration is only logged; the broadcasts set up below work without it.
    if (!atspi_event_listener_register(listener, "focus:", &error)) {
        qCDebug(lcAccessibility) << "no focus events:" << (error ? error->message : "");
        g_clear_error(&error);
    }
    if (const std::optional<QDBusConnection> bus = accessibilityBus())
        new FocusBroadcasts(*bus); // lives as long as the process
}

AccessibleElement Accessibility::lastFocusedElement(qint64 pid)
{
    // Listening starts with the first request, so focus gained earlier is not known and that
    // request will usually find no record.
    listenForFocus();
    // There is one record for the whole desktop: if another process gained focus since, this one
    // gets a null element even though it was recorded before.
    if (focusRecord.service.isEmpty() || focusRecord.pid != pid || isOurs(pid) || StalledApps::contains(pid))
        return {};
    AccessibleElement element;
    element.service_ = focusRecord.service;
    element.path_ = focusRecord.path;
    element.pid_ = pid;
    return element;
}

AccessibleElement Accessibility::application(qint64 pid)
{
    if (pid <= 0 || isOurs(pid) || StalledApps::contains(pid))
        return {};
    // The registry's root has the running applications as its children. The pid of 0 keeps the
    // checks for our own and stalled processes out of this call.
    const auto children = call(kRegistry, kRootPath, 0, kAccessible, QStringLiteral("GetChildren"));
    if (!children || children->arguments().isEmpty())
        return {};
    // Dereferenced below without a check: the call above just succeeded over this bus, and once
    // connected accessibilityBus always returns it.
    const std::optional<QDBusConnection> bus = accessibilityBus();
    for (const auto& [service, path] : objectReferences(children->arguments().constFirst())) {
        // The bus itself answers this, not the application, so an unresponsive program in the list
        // does not delay the search.
        if (processOf(*bus, service) == pid) {
            AccessibleElement element;
            element.service_ = service;
            element.path_ = path;
            element.pid_ = pid;
            return element;
        }
    }
    return {};
}

std::vector<AccessibleElement> Accessibility::windows(const AccessibleElement& application)
{
    std::vector<AccessibleElement> result;
    const auto reply = call(application.service_, application.path_, application.pid_, kAccessible,
                            QStringLiteral("GetChildren"));
    if (!reply || reply->arguments().isEmpty())
        return result;
    for (const auto& [service, path] : objectReferences(reply->arguments().constFirst())) {
        // Bounds the work for an application that reports a huge number of children.
        if (result.size() >= 256)
            break;
        AccessibleElement window;
        window.service_ = service;
        window.path_ = path;
        // Passed on from the application, so that calls on the window are still subject to the
        // stall check.
        window.pid_ = application.pid_;
        result.push_back(window);
    }
    return result;
}

namespace {

// The element's states as one bit set; nothing when it did not answer.
std::optional<quint64> statesOf(const QString& service, const QString& path, qint64 pid)
{
    const auto reply = call(service, path, pid, kAccessible, QStringLiteral("GetState"));
    if (!reply || reply->arguments().isEmpty())
        return std::nullopt;
    // The reverse of stateBits: words {2, 8} mean states 1 and 35. Words past the second are
    // ignored, and a missing one leaves its states unset.
    const QList<uint> words = qdbus_cast<QList<uint>>(reply->arguments().constFirst());
    quint64 bits = 0;
    for (qsizetype i = 0; i < words.size() && i < 2; ++i)
        bits |= quint64(words[i]) << (32 * i);
    return bits;
}

bool has(std::optional<quint64> states, AtspiStateType state)
{
    // An element that did not answer has no state; callers that want to treat it otherwise must
    // test the optional themselves.
    return states && (*states & (quint64(1) << state));
}

} // namespace

AccessibleElement Accessibility::activeWindow(const AccessibleElement& application)
{
    for (const AccessibleElement& window : windows(application)) {
        if (has(statesOf(window.service_, window.path_, window.pid_), ATSPI_STATE_ACTIVE))
            return window;
        // After a time-out call() would refuse the remaining windows as well.
        if (StalledApps::contains(application.pid_))
            break;
    }
    return {};
}

AccessibleElement Accessibility::focusedDescendant(const AccessibleElement& root)
{
    if (root.isNull())
        return {};
    const auto element = [&root](const QString& service, const QString& path) {
        AccessibleElement found;
        found.service_ = service;
        found.path_ = path;
        found.pid_ = root.pid_;
        return found;
    };

    // Collection: one call when the toolkit implements it.
    static const QMetaType registered = qDBusRegisterMetaType<detail::MatchRule>();
    Q_UNUSED(registered);
    // The static above registers the rule type once, before the first send; QtDBus cannot marshal
    // it otherwise.
    const detail::MatchRule rule{stateBits({ATSPI_STATE_FOCUSED})};
    if (const auto matches = call(root.service_, root.path_, root.pid_, kCollection, QStringLiteral("GetMatches"),
                                  {QVariant::fromValue(rule), uint(ATSPI_Collection_SORT_ORDER_CANONICAL), 1, true});
        matches && !matches->arguments().isEmpty()) {
        // The call asked for one match at most, so the first reference is the answer. No match,
        // like a failed call, leads on to the walk below.
        const auto found = objectReferences(matches->arguments().constFirst());
        if (!found.empty())
            return element(found.front().first, found.front().second);
    }

    // Otherwise walk the tree, breadth first, within limits: a huge table or list manages its
    // descendants and is not entered.
    std::vector<std::pair<QString, QString>> queue{{root.service_, root.path_}};
    // The queue grows while it is read, hence the index. The limit counts elements visited, each
    // costing up to two blocking calls, and a stall ends the walk.
    for (size_t i = 0; i < queue.size() && i < 4000 && !StalledApps::contains(root.pid_); ++i) {
        // Copied, not referenced: push_back below may move the queue's storage.
        const auto [service, path] = queue[i];
        const std::optional<quint64> states = statesOf(service, path, root.pid_);
        // The root itself is never the answer, even when it reports focus.
        if (i > 0 && has(states, ATSPI_STATE_FOCUSED))
            return element(service, path);
        // An element that does not answer with its states is still entered, and so is a root that
        // is not showing. Any other element not showing is skipped together with everything below
        // it.
        const bool showing = !states || has(states, ATSPI_STATE_SHOWING) || i == 0;
        if (!showing || has(states, ATSPI_STATE_MANAGES_DESCENDANTS))
            continue;
        const auto children = call(service, path, root.pid_, kAccessible, QStringLiteral("GetChildren"));
        if (!children || children->arguments().isEmpty())
            continue;
        const auto references = objectReferences(children->arguments().constFirst());
        // Children past the first 1000 are left out, so one wide element cannot fill the queue.
        for (size_t c = 0; c < references.size() && c < 1000; ++c)
            queue.push_back(references[c]);
    }
    return {};
}

std::optional<QString> Accessibility::role(const AccessibleElement& element)
{
    const auto reply = call(element.service_, element.path_, element.pid_, kAccessible, QStringLiteral("GetRoleName"));
    if (!reply || reply->arguments().isEmpty())
        return std::nullopt;
    return reply->arguments().constFirst().toString();
}

std::optional<QString> Accessibility::name(const AccessibleElement& element)
{
    const auto value = property(element.service_, element.path_, element.pid_, kAccessible, QStringLiteral("Name"));
    // An empty name is still an answer; nothing means that the question failed.
    if (!value)
        return std::nullopt;
    return value->toString();
}

std::optional<TextRange> Accessibility::selectedTextRange(const AccessibleElement& element)
{
    const auto selections = call(element.service_, element.path_, element.pid_, kText, QStringLiteral("GetNSelections"));
    if (!selections || selections->arguments().isEmpty())
        return std::nullopt; // no text interface
    if (selections->arguments().constFirst().toInt() > 0) {
        // Only the first selection is read when there are several.
        const auto range = call(element.service_, element.path_, element.pid_, kText, QStringLiteral("GetSelection"), {0});
        if (range && range->arguments().size() == 2) {
            const int start = range->arguments()[0].toInt();
            const int end = range->arguments()[1].toInt();
            // The ends may arrive reversed, so 9 and 4 become 4 to 9. Equal ends select nothing
            // and fall through to the caret.
            if (start != end)
                return TextRange{std::min(start, end), std::max(start, end)};
        }
    }
    const auto caret = property(element.service_, element.path_, element.pid_, kText, QStringLiteral("CaretOffset"));
    if (!caret || caret->toInt() < 0)
        return std::nullopt;
    // A caret is an empty range, such as {7, 7}, which boundsForRange recognises by its equal
    // ends.
    return TextRange{caret->toInt(), caret->toInt()};
}

std::optional<QRectF> Accessibility::boundsForRange(const AccessibleElement& element, TextRange range)
{
    if (element.isNull() || range.start < 0 || range.end < range.start)
        return std::nullopt;
    const auto characterAt = [&element](int offset) -> std::optional<QRectF> {
        const auto reply = call(element.service_, element.path_, element.pid_, kText,
                                QStringLiteral("GetCharacterExtents"), {offset, kScreenCoordinates});
        return reply ? located(rectangle(*reply)) : std::nullopt;
    };
    if (range.start != range.end) {
        const auto reply = call(element.service_, element.path_, element.pid_, kText, QStringLiteral("GetRangeExtents"),
                                {range.start, range.end, kScreenCoordinates});
        if (const auto bounds = reply ? located(rectangle(*reply)) : std::nullopt)
            return bounds;
        // Without bounds for the whole range, its first character stands in for it.
        return characterAt(range.start);
    }
    // The caret sits at the left edge of the character after it; at the end of the text, at the
    // right edge of the last character.
    const auto count = property(element.service_, element.path_, element.pid_, kText, QStringLiteral("CharacterCount"));
    if (!count)
        return std::nullopt;
    const int characters = count->toInt();
    // In a text of 5 characters a caret at 5 uses the right edge of character 4, and a caret at 2
    // the left edge of character 2. An empty text is not treated as at the end, since it has no
    // last character to ask for.
    const bool atEnd = range.start >= characters && characters > 0;
    if (const auto rect = characterAt(atEnd ? characters - 1 : range.start))
        return QRectF(atEnd ? rect->right() : rect->left(), rect->top(), 0, rect->height());
    // The character after the caret may have no box, a line break for example; the right edge of
    // the one before it then serves. At the end of the text that character was already tried.
    if (range.start > 0 && !atEnd)
        if (const auto before = characterAt(range.start - 1))
            return QRectF(before->right(), before->top(), 0, before->height());
    return std::nullopt;
}

std::optional<QRectF> Accessibility::extents(const AccessibleElement& element)
{
    const auto reply = call(element.service_, element.path_, element.pid_, kComponent, QStringLiteral("GetExtents"),
                            {kScreenCoordinates});
    if (!reply)
        return std::nullopt;
    // Not passed through located(), so zeros or negative values from the toolkit reach the caller
    // unchanged.
    return rectangle(*reply);
}

} // namespace platform

#include "Accessibility.moc"
