#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHash>

#include "Platform/Accessibility.h"
#include "Platform/Logging.h"

#include <atspi/atspi.h>

#include <unistd.h>

TOVAN_LOGGING_CATEGORY(lcAccessibility, "Accessibility")

namespace platform {
namespace {

// The last object that reported gaining focus (path A of the caret search).
struct FocusRecord {
    AtspiAccessible* object = nullptr;
    qint64 pid = 0;
} focusRecord;

QHash<qint64, QDeadlineTimer>& stalledApps()
{
    static QHash<qint64, QDeadlineTimer> apps;
    return apps;
}

void onFocusEvent(const AtspiEvent* event)
{
    if (!event || !event->source || event->detail1 != 1)
        return;
    GError* error = nullptr;
    const guint pid = atspi_accessible_get_process_id(event->source, &error);
    if (error) {
        g_error_free(error);
        return;
    }
    if (focusRecord.object)
        g_object_unref(focusRecord.object);
    focusRecord.object = ATSPI_ACCESSIBLE(g_object_ref(event->source));
    focusRecord.pid = qint64(pid);
}

AtspiAccessible* raw(const std::shared_ptr<void>& object)
{
    return static_cast<AtspiAccessible*>(object.get());
}

bool hasState(AtspiAccessible* object, AtspiStateType state)
{
    AtspiStateSet* set = atspi_accessible_get_state_set(object);
    if (!set)
        return false;
    const bool result = atspi_state_set_contains(set, state);
    g_object_unref(set);
    return result;
}

// Consumes a GError; true when there was one.
bool failed(GError* error)
{
    if (!error)
        return false;
    qCDebug(lcAccessibility) << "AT-SPI call failed:" << error->message;
    g_error_free(error);
    return true;
}

std::optional<QRectF> takeRect(AtspiRect* rect, GError* error)
{
    if (failed(error) || !rect) {
        g_free(rect);
        return std::nullopt;
    }
    const QRectF result(rect->x, rect->y, rect->width, rect->height);
    g_free(rect);
    return result;
}

// Times the calls of one operation on one application. A call that used up (nearly) the whole
// timeout means the application does not answer: it is then skipped for a few seconds, so one
// lookup pays the timeout once instead of once per call.
class CallGuard {
public:
    explicit CallGuard(qint64 pid) : pid_(pid) { timer_.start(); }

    // False when the application is being skipped or the call just made was too slow.
    bool ok()
    {
        if (timer_.elapsed() >= Accessibility::kCallTimeoutMs * 9 / 10) {
            qCWarning(lcAccessibility) << "application" << pid_ << "does not answer; skipping it for 5 s";
            stalledApps().insert(pid_, QDeadlineTimer(5000));
        }
        timer_.restart();
        return !isStalled(pid_);
    }

    static bool isStalled(qint64 pid)
    {
        const auto it = stalledApps().constFind(pid);
        return it != stalledApps().constEnd() && !it->hasExpired();
    }

private:
    qint64 pid_;
    QElapsedTimer timer_;
};

// One string attribute of an element, within the call guard.
std::optional<QString> stringOf(const AccessibleElement& element, gchar* (*get)(AtspiAccessible*, GError**),
                                AtspiAccessible* object)
{
    if (!object || CallGuard::isStalled(element.pid()))
        return std::nullopt;
    CallGuard guard(element.pid());
    GError* error = nullptr;
    gchar* text = get(object, &error);
    guard.ok();
    std::optional<QString> result;
    if (!failed(error) && text)
        result = QString::fromUtf8(text);
    g_free(text);
    return result;
}

// An interface of an element (text, component), or nullptr when it has none or the application
// just stopped answering.
template <typename Interface>
Interface* interfaceOf(AtspiAccessible* object, CallGuard& guard, Interface* (*get)(AtspiAccessible*))
{
    Interface* result = object ? get(object) : nullptr;
    if (!guard.ok() && result) {
        g_object_unref(result);
        return nullptr;
    }
    return result;
}

} // namespace

Accessibility& Accessibility::shared()
{
    static Accessibility* instance = new Accessibility;
    return *instance;
}

bool Accessibility::isTrusted()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                       QStringLiteral("org.freedesktop.DBus.Properties"),
                                                       QStringLiteral("Get"));
    call << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled");
    const QDBusMessage reply = bus.call(call, QDBus::Block, kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    return reply.arguments().constFirst().value<QDBusVariant>().variant().toBool();
}

bool Accessibility::ensureConnected()
{
    if (connected_)
        return true;
    if (connectFailed_)
        return false;
    // Connecting finds the accessibility bus through the session bus; without one, stay away.
    if (!QDBusConnection::sessionBus().isConnected() || atspi_init() < 0) {
        connectFailed_ = true;
        return false;
    }
    atspi_set_timeout(kCallTimeoutMs, kCallTimeoutMs);
    AtspiEventListener* listener = atspi_event_listener_new_simple(onFocusEvent, nullptr);
    GError* error = nullptr;
    if (!atspi_event_listener_register(listener, "object:state-changed:focused", &error))
        failed(error);
    connected_ = true; // the listener lives for the process
    return true;
}

bool Accessibility::skipped(qint64 pid) const
{
    return CallGuard::isStalled(pid);
}

AccessibleElement Accessibility::wrap(void* object, qint64 pid) const
{
    AccessibleElement element;
    if (object) {
        element.object_ = std::shared_ptr<void>(object, [](void* o) { g_object_unref(o); });
        element.pid_ = pid;
    }
    return element;
}

AccessibleElement Accessibility::lastFocusedElement(qint64 pid)
{
    if (!ensureConnected() || !focusRecord.object || focusRecord.pid != pid || skipped(pid))
        return {};
    return wrap(g_object_ref(focusRecord.object), pid);
}

AccessibleElement Accessibility::application(qint64 pid)
{
    // Our own objects would need our own (blocked) event loop to answer.
    if (pid <= 0 || pid == qint64(::getpid()) || skipped(pid) || !ensureConnected())
        return {};
    AtspiAccessible* desktop = atspi_get_desktop(0);
    if (!desktop)
        return {};
    AccessibleElement found;
    GError* error = nullptr;
    const gint count = atspi_accessible_get_child_count(desktop, &error);
    if (!failed(error)) {
        for (gint i = 0; i < count && found.isNull(); ++i) {
            AtspiAccessible* app = atspi_accessible_get_child_at_index(desktop, i, &error);
            if (failed(error) || !app)
                continue;
            const guint appPid = atspi_accessible_get_process_id(app, &error);
            if (!failed(error) && qint64(appPid) == pid)
                found = wrap(app, pid);
            else
                g_object_unref(app);
        }
    }
    g_object_unref(desktop);
    return found;
}

std::vector<AccessibleElement> Accessibility::windows(const AccessibleElement& application)
{
    std::vector<AccessibleElement> result;
    if (application.isNull() || skipped(application.pid()))
        return result;
    CallGuard guard(application.pid());
    GError* error = nullptr;
    const gint count = atspi_accessible_get_child_count(raw(application.object_), &error);
    if (failed(error) || !guard.ok())
        return result;
    for (gint i = 0; i < count && i < 256; ++i) {
        AtspiAccessible* child = atspi_accessible_get_child_at_index(raw(application.object_), i, &error);
        if (!failed(error) && child)
            result.push_back(wrap(child, application.pid()));
        if (!guard.ok())
            break;
    }
    return result;
}

AccessibleElement Accessibility::activeWindow(const AccessibleElement& application)
{
    CallGuard guard(application.pid());
    for (const AccessibleElement& window : windows(application)) {
        const bool active = hasState(raw(window.object_), ATSPI_STATE_ACTIVE);
        if (!guard.ok())
            break;
        if (active)
            return window;
    }
    return {};
}

AccessibleElement Accessibility::focusedDescendant(const AccessibleElement& root)
{
    if (root.isNull() || skipped(root.pid()))
        return {};
    CallGuard guard(root.pid());
    AtspiAccessible* start = raw(root.object_);

    // Collection: one call when the toolkit implements it.
    AtspiCollection* collection = interfaceOf(start, guard, atspi_accessible_get_collection_iface);
    if (skipped(root.pid()))
        return {};
    if (collection) {
        AtspiStateSet* states = atspi_state_set_new(nullptr);
        atspi_state_set_add(states, ATSPI_STATE_FOCUSED);
        AtspiMatchRule* rule = atspi_match_rule_new(states, ATSPI_Collection_MATCH_ALL, nullptr,
                                                    ATSPI_Collection_MATCH_NONE, nullptr, ATSPI_Collection_MATCH_NONE,
                                                    nullptr, ATSPI_Collection_MATCH_NONE, FALSE);
        GError* error = nullptr;
        GArray* matches = atspi_collection_get_matches(collection, rule, ATSPI_Collection_SORT_ORDER_CANONICAL, 1,
                                                       TRUE, &error);
        g_object_unref(rule);
        g_object_unref(states);
        g_object_unref(collection);
        AccessibleElement found;
        if (!failed(error) && matches) {
            if (matches->len > 0)
                found = wrap(g_object_ref(g_array_index(matches, AtspiAccessible*, 0)), root.pid());
            for (guint i = 0; i < matches->len; ++i)
                g_object_unref(g_array_index(matches, AtspiAccessible*, i));
        }
        if (matches)
            g_array_free(matches, TRUE);
        if (!found.isNull() || !guard.ok())
            return found;
    }

    // Otherwise walk the tree, breadth first, within limits: a huge table or list manages its
    // descendants and is not entered.
    std::vector<AtspiAccessible*> queue{ATSPI_ACCESSIBLE(g_object_ref(start))};
    AccessibleElement found;
    for (size_t i = 0; i < queue.size() && i < 4000; ++i) {
        AtspiAccessible* object = queue[i];
        AtspiStateSet* set = atspi_accessible_get_state_set(object);
        const bool focused = set && atspi_state_set_contains(set, ATSPI_STATE_FOCUSED);
        const bool showing = !set || atspi_state_set_contains(set, ATSPI_STATE_SHOWING) || object == start;
        const bool manages = set && atspi_state_set_contains(set, ATSPI_STATE_MANAGES_DESCENDANTS);
        if (set)
            g_object_unref(set);
        if (!guard.ok())
            break;
        if (focused && object != start) {
            found = wrap(g_object_ref(object), root.pid());
            break;
        }
        if (!showing || manages)
            continue;
        GError* error = nullptr;
        const gint count = atspi_accessible_get_child_count(object, &error);
        if (failed(error) || !guard.ok()) {
            if (skipped(root.pid()))
                break;
            continue;
        }
        for (gint c = 0; c < count && c < 1000; ++c) {
            AtspiAccessible* child = atspi_accessible_get_child_at_index(object, c, &error);
            if (!failed(error) && child)
                queue.push_back(child);
            if (!guard.ok())
                break;
        }
        if (skipped(root.pid()))
            break;
    }
    for (AtspiAccessible* object : queue)
        g_object_unref(object);
    return found;
}

std::optional<QString> Accessibility::role(const AccessibleElement& element)
{
    return stringOf(element, atspi_accessible_get_role_name, raw(element.object_));
}

std::optional<QString> Accessibility::name(const AccessibleElement& element)
{
    return stringOf(element, atspi_accessible_get_name, raw(element.object_));
}

std::optional<TextRange> Accessibility::selectedTextRange(const AccessibleElement& element)
{
    if (element.isNull() || skipped(element.pid()))
        return std::nullopt;
    CallGuard guard(element.pid());
    AtspiText* text = interfaceOf(raw(element.object_), guard, atspi_accessible_get_text_iface);
    if (!text)
        return std::nullopt;
    std::optional<TextRange> result;
    GError* error = nullptr;
    const gint selections = atspi_text_get_n_selections(text, &error);
    if (!failed(error) && guard.ok() && selections > 0) {
        AtspiRange* range = atspi_text_get_selection(text, 0, &error);
        if (!failed(error) && range && range->start_offset != range->end_offset)
            result = TextRange{std::min(range->start_offset, range->end_offset),
                               std::max(range->start_offset, range->end_offset)};
        g_free(range);
    }
    if (!result && guard.ok()) {
        const gint caret = atspi_text_get_caret_offset(text, &error);
        if (!failed(error) && guard.ok() && caret >= 0)
            result = TextRange{caret, caret};
    }
    g_object_unref(text);
    return result;
}

std::optional<QRectF> Accessibility::boundsForRange(const AccessibleElement& element, TextRange range)
{
    if (element.isNull() || skipped(element.pid()) || range.start < 0 || range.end < range.start)
        return std::nullopt;
    CallGuard guard(element.pid());
    AtspiText* text = interfaceOf(raw(element.object_), guard, atspi_accessible_get_text_iface);
    if (!text)
        return std::nullopt;
    std::optional<QRectF> result;
    GError* error = nullptr;
    if (range.start != range.end) {
        result = takeRect(atspi_text_get_range_extents(text, range.start, range.end, ATSPI_COORD_TYPE_SCREEN, &error),
                          error);
        guard.ok();
    } else {
        // The caret sits at the left edge of the character after it; at the end of the text,
        // at the right edge of the last character.
        const gint count = atspi_text_get_character_count(text, &error);
        if (!failed(error) && guard.ok()) {
            const bool atEnd = range.start >= count && count > 0;
            const gint offset = atEnd ? count - 1 : range.start;
            auto rect = takeRect(atspi_text_get_character_extents(text, offset, ATSPI_COORD_TYPE_SCREEN, &error), error);
            if (guard.ok() && rect && rect->height() > 0)
                result = QRectF(atEnd ? rect->right() : rect->left(), rect->top(), 0, rect->height());
        }
    }
    g_object_unref(text);
    return result;
}

std::optional<QRectF> Accessibility::extents(const AccessibleElement& element)
{
    if (element.isNull() || skipped(element.pid()))
        return std::nullopt;
    CallGuard guard(element.pid());
    AtspiComponent* component = interfaceOf(raw(element.object_), guard, atspi_accessible_get_component_iface);
    if (!component)
        return std::nullopt;
    GError* error = nullptr;
    auto result = takeRect(atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, &error), error);
    guard.ok();
    g_object_unref(component);
    return result;
}

} // namespace platform
