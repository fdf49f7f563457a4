#include "Platform/X11ClipboardReader.h"

#include "Platform/HtmlText.h"
#include "Platform/Logging.h"
#include "Platform/Pasteboard.h"
#include "Platform/Utf8ChunkDecoder.h"
#include "Platform/Workspace.h"
#include "Platform/X11ClipboardManagerSelection.h"
#include "Platform/X11ClipboardTargets.h"

#include <QDeadlineTimer>
#include <QSet>

#include <xcb/res.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <climits>
#include <cstdlib>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

TOVAN_LOGGING_CATEGORY(lcClipboardReader, "Pasteboard")

namespace platform {
namespace T = PasteboardType;

namespace {

// xcb hands out replies and events allocated with malloc.
struct Free {
    void operator()(void* p) const { std::free(p); }
};
template <class R>
using Owned = std::unique_ptr<R, Free>;

// Why the reading of one clipboard state ended early.
struct Superseded {}; // a newer copy, or our own write, took the clipboard
struct GaveUp {};     // the owner stopped answering: keep what was read
struct Stopped {};    // the reader shuts down or lost its connection

enum class Result { ok, refused, timedOut };

using Property = X11ClipboardTargets::Property;

} // namespace

struct X11ClipboardReader::Private {
    QByteArray displayName;
    quint32 ownBase = 0;
    quint32 ownMask = 0;
    Publish publish;
    Publish handedOver;
    Limits limits;

    xcb_connection_t* c = nullptr;
    xcb_window_t root = XCB_NONE;
    uint8_t selectionNotice = 0; // XFixes selection-notify event code
    bool hasClientIDs = false;   // X-Resource 1.2: a client's process id
    int wakeFd = -1;
    std::thread thread;

    X11ClipboardTargets targets;

    struct Owner {
        xcb_window_t window = XCB_NONE;
        xcb_timestamp_t since = 0;   // when it took the clipboard
        xcb_timestamp_t noticed = 0; // the notice's time, used for our requests
    };
    std::optional<Owner> next;    // the newest foreign owner, not read yet
    std::optional<Owner> current; // the foreign owner the clipboard has now
    quint64 generation = 0;        // grows with every change of owner

    // The newest state read: of which generation, and the copy while anyone still holds it.
    quint64 readGeneration = 0;
    std::weak_ptr<const ClipboardSnapshot> lastRead;

    // The clipboard hand-over of programs that quit.
    using SaveRequest = X11ClipboardManagerSelection::SaveRequest;
    std::optional<X11ClipboardManagerSelection> manager;
    std::vector<SaveRequest> saves;          // from the current owner, not answered yet
    // When the first of them must be answered, unless the copy keeps coming meanwhile.
    std::optional<QDeadlineTimer> handOverDue;
    struct HandOver {
        quint64 generation = 0;
        std::shared_ptr<const ClipboardSnapshot> copy;
    };
    std::optional<HandOver> handOver; // a copy we hold for a program that will quit

    // What one state's reads share.
    struct State {
        Owner owner;
        quint64 generation = 0;
        QSet<xcb_atom_t> offered;
        std::optional<quint32> ownerPid;
    };

    ~Private()
    {
        if (c)
            xcb_disconnect(c);
        if (wakeFd >= 0)
            ::close(wakeFd);
    }

    xcb_atom_t atom(const QByteArray& name) const { return targets.atom(name); }
    xcb_atom_t atom(const QString& name) const { return targets.atom(name); }

    bool connect()
    {
        int screenNumber = 0;
        c = xcb_connect(displayName.isEmpty() ? nullptr : displayName.constData(), &screenNumber);
        if (xcb_connection_has_error(c))
            return false;
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
        for (int i = 0; i < screenNumber && screens.rem; ++i)
            xcb_screen_next(&screens);
        if (!screens.rem)
            return false;
        root = screens.data->root;

        const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(c, &xcb_xfixes_id);
        if (!xfixes || !xfixes->present)
            return false;
        Owned<xcb_xfixes_query_version_reply_t> xfixesVersion(
            xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 5, 0), nullptr));
        if (!xfixesVersion)
            return false;
        selectionNotice = xfixes->first_event + XCB_XFIXES_SELECTION_NOTIFY;
        const xcb_query_extension_reply_t* resource = xcb_get_extension_data(c, &xcb_res_id);
        if (resource && resource->present) {
            Owned<xcb_res_query_version_reply_t> version(
                xcb_res_query_version_reply(c, xcb_res_query_version(c, 1, 2), nullptr));
            hasClientIDs = version && (version->server_major > 1 || version->server_minor >= 2);
        }

        if (!targets.intern(c))
            return false;

        // Before the notices are selected: it reads the connection's events while it waits.
        manager.emplace(c, root, [this](const SaveRequest& request) { requestSave(request); });
        manager->acquire(2000);

        // Notices go to a window of ours; the round trip makes sure they are selected before
        // start() returns.
        const xcb_window_t noticeWindow = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, noticeWindow, root, -10, -10, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_xfixes_select_selection_input(c, noticeWindow, atom(QByteArrayLiteral("CLIPBOARD")),
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER
                                              | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY
                                              | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        return !xcb_connection_has_error(c);
    }

    // --- Events -----------------------------------------------------------------------------

    // The next event, or nullptr once `deadline` passes. Throws Stopped.
    Owned<xcb_generic_event_t> nextEvent(const QDeadlineTimer& deadline)
    {
        for (;;) {
            if (xcb_generic_event_t* event = xcb_poll_for_event(c))
                return Owned<xcb_generic_event_t>(event);
            if (xcb_connection_has_error(c)) {
                qCWarning(lcClipboardReader) << "the clipboard reader lost its X connection";
                throw Stopped{};
            }
            if (deadline.hasExpired())
                return nullptr;
            pollfd fds[2] = {{xcb_get_file_descriptor(c), POLLIN, 0}, {wakeFd, POLLIN, 0}};
            const qint64 remaining = deadline.remainingTime();
            ::poll(fds, 2, remaining < 0 ? -1 : int(std::min<qint64>(remaining, INT_MAX)));
            if (fds[1].revents)
                throw Stopped{};
        }
    }

    // Follows the clipboard's ownership notices; true when `event` was one.
    bool notice(const xcb_generic_event_t& event)
    {
        if ((event.response_type & 0x7f) != selectionNotice)
            return false;
        const auto& n = reinterpret_cast<const xcb_xfixes_selection_notify_event_t&>(event);
        if (n.selection != atom(QByteArrayLiteral("CLIPBOARD")))
            return false; // the clipboard manager's selection
        if (n.subtype != XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER || n.owner == XCB_NONE) {
            // An owner that leaves (its window or connection gone) changes nothing: what it copied
            // was read when it copied. One that handed its copy over leaves it with us.
            current.reset();
            if (handOver && handOver->generation == generation)
                handedOver(std::move(handOver->copy));
            handOver.reset();
            return true;
        }
        ++generation;
        handOver.reset();
        if ((n.owner & ~ownMask) == ownBase) {
            next.reset(); // our own write: Qt serves it, nothing to read
            current.reset();
        } else {
            next = current = Owner{n.owner, n.selection_timestamp, n.timestamp};
        }
        return true;
    }

    // Follows the notices and answers the clipboard-manager selection's requests; true when
    // `event` was for either.
    bool handle(const xcb_generic_event_t& event)
    {
        return notice(event) || (manager && manager->handle(event));
    }

    void drainEvents()
    {
        while (Owned<xcb_generic_event_t> event{xcb_poll_for_event(c)})
            handle(*event);
    }

    // Waits for an event that `match` accepts, handling the others meanwhile. nullptr once
    // `due` passes (or an owner that quits must have its answer).
    template <class Match>
    Owned<xcb_generic_event_t> waitFor(const State& state, const QDeadlineTimer& due, Match match)
    {
        for (;;) {
            QDeadlineTimer deadline = due;
            if (handOverDue && handOverDue->deadline() < deadline.deadline())
                deadline = *handOverDue;
            Owned<xcb_generic_event_t> event = nextEvent(deadline);
            if (!event)
                return nullptr;
            if (handle(*event)) {
                if (generation != state.generation)
                    throw Superseded{};
            } else if (match(*event)) {
                return event;
            }
        }
    }

    // --- One conversion ---------------------------------------------------------------------

    // Reads and deletes the transfer property, appending its value to `into.bytes` and setting
    // its type and format; the number of bytes appended, or nullopt when it is gone or (unless
    // `truncate`) larger than `maxBytes`.
    std::optional<qsizetype> takeProperty(xcb_window_t window, qint64 maxBytes, bool truncate, Property& into)
    {
        const auto longs = uint32_t(std::min<qint64>(maxBytes / 4 + 1, UINT32_MAX / 4));
        const xcb_atom_t property = atom(QByteArrayLiteral("TOVAN_CLIPBOARD"));
        Owned<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            c, xcb_get_property(c, 1, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, longs), nullptr));
        if (!reply || (reply->bytes_after > 0 && !truncate))
            return std::nullopt;
        into.type = reply->type;
        into.format = reply->format;
        const auto length = qsizetype(std::min<qint64>(xcb_get_property_value_length(reply.get()), maxBytes));
        into.bytes.append(static_cast<const char*>(xcb_get_property_value(reply.get())), length);
        if (reply->bytes_after > 0) // cut: the server deletes only properties read in full
            xcb_delete_property(c, window, property);
        return length;
    }

    // Takes each chunk of an incremental transfer as it arrives (and may empty `bytes`), so that
    // a large answer need not be held whole; gets the transfer's size hint first.
    struct Drain {
        std::function<void(qint64 sizeHint)> start;
        std::function<void(Property& chunk)> take;
    };

    // Asks the owner for `target` and reads the answer, incremental transfers included.
    // `meanwhile` runs while the owner prepares its answer.
    Result convert(const State& state, xcb_atom_t target, qint64 maxBytes, bool truncate, Property& out,
                   const std::function<void()>& meanwhile = {}, const Drain* drain = nullptr)
    {
        // A fresh requestor window per request keeps a late answer to an abandoned request
        // away from the next one.
        const xcb_window_t window = xcb_generate_id(c);
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, root, -10, -10, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
        const struct Cleanup {
            xcb_connection_t* c;
            xcb_window_t window;
            ~Cleanup()
            {
                xcb_destroy_window(c, window);
                xcb_flush(c);
            }
        } cleanup{c, window};
        const xcb_atom_t property = atom(QByteArrayLiteral("TOVAN_CLIPBOARD"));
        xcb_convert_selection(c, window, atom(QByteArrayLiteral("CLIPBOARD")), target, property, state.owner.noticed);
        xcb_flush(c);
        if (meanwhile)
            meanwhile();

        const QDeadlineTimer response(limits.responseTimeoutMs);
        const auto answered = waitFor(state, response, [&](const xcb_generic_event_t& event) {
            return (event.response_type & 0x7f) == XCB_SELECTION_NOTIFY
                && reinterpret_cast<const xcb_selection_notify_event_t&>(event).requestor == window;
        });
        if (!answered)
            return Result::timedOut;
        if (reinterpret_cast<const xcb_selection_notify_event_t&>(*answered).property == XCB_NONE)
            return Result::refused; // no such target, or the owner is gone

        out = Property{};
        if (!takeProperty(window, maxBytes, truncate, out))
            return Result::refused;
        if (out.type != atom(QByteArrayLiteral("INCR")))
            return Result::ok;

        // Incremental: deleting the property (done above) asks for each next chunk; an empty
        // chunk ends the transfer. The INCR value is a lower bound of the size.
        const qint64 sizeHint = out.format == 32 && out.bytes.size() >= 4
            ? *reinterpret_cast<const quint32*>(out.bytes.constData()) : 0;
        out = Property{};
        if (drain)
            drain->start(std::min(sizeHint, maxBytes));
        else
            out.bytes.reserve(qsizetype(std::min(sizeHint, maxBytes)));
        // It goes on while it moves: each stretch of responseTimeoutMs must bring minProgressBytes,
        // and that progress also puts off the answer a program that quits waits for.
        qint64 received = 0;
        qint64 sinceProgress = 0;
        QDeadlineTimer moving(limits.responseTimeoutMs);
        for (;;) {
            const auto chunkReady = waitFor(state, moving, [&](const xcb_generic_event_t& event) {
                if ((event.response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
                    return false;
                const auto& p = reinterpret_cast<const xcb_property_notify_event_t&>(event);
                return p.window == window && p.atom == property && p.state == XCB_PROPERTY_NEW_VALUE;
            });
            if (!chunkReady) {
                qCWarning(lcClipboardReader) << "an incremental transfer stalled after" << received << "of"
                                             << sizeHint << "bytes";
                return Result::timedOut;
            }
            const auto appended = takeProperty(window, maxBytes - received, truncate, out);
            if (!appended)
                return Result::refused;
            if (*appended == 0)
                return Result::ok;
            received += *appended;
            sinceProgress += *appended;
            if (sinceProgress >= limits.minProgressBytes) {
                sinceProgress = 0;
                moving = QDeadlineTimer(limits.responseTimeoutMs);
                if (handOverDue)
                    handOverDue = QDeadlineTimer(limits.handOverBudgetMs);
            }
            if (received >= maxBytes)
                return truncate ? Result::ok : Result::refused;
            if (drain)
                drain->take(out);
        }
    }

    // --- Reading one state --------------------------------------------------------------------

    // The bytes of one offered format, or nullopt. Throws GaveUp when the owner stops answering.
    std::optional<QByteArray> fetch(const State& state, const QString& format, qint64 cap)
    {
        const xcb_atom_t target = atom(format);
        if (!state.offered.contains(target))
            return std::nullopt;
        Property reply;
        switch (convert(state, target, cap, false, reply)) {
        case Result::timedOut:
            qCWarning(lcClipboardReader) << "clipboard owner stopped answering while reading" << format;
            throw GaveUp{};
        case Result::refused:
            return std::nullopt;
        case Result::ok:
            break;
        }
        if (!targets.fits(reply, target)) {
            qCInfo(lcClipboardReader) << "refused a reply for" << format << "of type" << targets.name(reply.type);
            return std::nullopt;
        }
        return reply.bytes;
    }

    std::optional<QString> fetchText(const State& state)
    {
        for (const char* name : X11ClipboardTargets::textTargets()) {
            const xcb_atom_t target = atom(QByteArray(name));
            if (!state.offered.contains(target))
                continue;
            // A large UTF-8 text is decoded as its chunks arrive: never held as bytes and text at once.
            std::optional<Utf8ChunkDecoder> streamed;
            qint64 sizeHint = 0;
            const Drain drain{[&](qint64 hint) { sizeHint = hint; },
                              [&](Property& chunk) {
                                  if (!streamed && !targets.isUtf8(chunk))
                                      return; // another encoding: decoded whole at the end
                                  if (!streamed)
                                      streamed.emplace(qsizetype(sizeHint));
                                  streamed->append(chunk.bytes);
                                  chunk.bytes.resize(0);
                              }};
            Property reply;
            const Result result = convert(state, target, limits.maxBytes, false, reply, {}, &drain);
            if (result == Result::timedOut) {
                qCWarning(lcClipboardReader) << "clipboard owner stopped answering while reading" << name;
                throw GaveUp{};
            }
            if (result != Result::ok)
                continue;
            if (streamed) {
                streamed->append(reply.bytes);
                return streamed->take();
            }
            if (auto text = targets.decodeText(reply))
                return text;
        }
        return std::nullopt;
    }

    // The process of the owner's client, through the X-Resource extension.
    std::optional<quint32> ownerProcess(xcb_window_t owner)
    {
        if (!hasClientIDs)
            return std::nullopt;
        xcb_res_client_id_spec_t spec{owner, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
        Owned<xcb_res_query_client_ids_reply_t> ids(
            xcb_res_query_client_ids_reply(c, xcb_res_query_client_ids(c, 1, &spec), nullptr));
        if (!ids)
            return std::nullopt;
        std::optional<quint32> pid;
        for (auto it = xcb_res_query_client_ids_ids_iterator(ids.get()); it.rem; xcb_res_client_id_value_next(&it))
            if ((it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) && it.data->length >= 4)
                pid = *xcb_res_client_id_value_value(it.data);
        return pid;
    }

    // The window class of a process's application: that of its top-level window.
    std::optional<QString> windowClass(quint32 pid)
    {
        Owned<xcb_get_property_reply_t> list(xcb_get_property_reply(
            c, xcb_get_property(c, 0, root, atom(QByteArrayLiteral("_NET_CLIENT_LIST")), XCB_ATOM_WINDOW, 0, 65536),
            nullptr));
        if (!list || list->format != 32)
            return std::nullopt;
        const auto* windows = static_cast<const xcb_window_t*>(xcb_get_property_value(list.get()));
        const int count = xcb_get_property_value_length(list.get()) / 4;
        std::vector<xcb_get_property_cookie_t> cookies;
        for (int i = 0; i < count; ++i)
            cookies.push_back(xcb_get_property(c, 0, windows[i], atom(QByteArrayLiteral("_NET_WM_PID")),
                                               XCB_ATOM_CARDINAL, 0, 1));
        xcb_window_t window = XCB_NONE;
        for (int i = 0; i < count; ++i) {
            if (window != XCB_NONE) {
                xcb_discard_reply(c, cookies[size_t(i)].sequence);
                continue;
            }
            Owned<xcb_get_property_reply_t> p(xcb_get_property_reply(c, cookies[size_t(i)], nullptr));
            if (p && p->format == 32 && xcb_get_property_value_length(p.get()) == 4
                && *static_cast<const quint32*>(xcb_get_property_value(p.get())) == pid)
                window = windows[i];
        }
        if (window == XCB_NONE)
            return std::nullopt;
        Owned<xcb_get_property_reply_t> wmClass(xcb_get_property_reply(
            c, xcb_get_property(c, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256), nullptr));
        if (!wmClass)
            return std::nullopt;
        // "instance\0class\0"
        const QList<QByteArray> parts = QByteArray(static_cast<const char*>(xcb_get_property_value(wmClass.get())),
                                                   xcb_get_property_value_length(wmClass.get()))
                                            .split('\0');
        if (parts.size() < 2 || parts[1].isEmpty())
            return std::nullopt;
        return QString::fromLocal8Bit(parts[1]);
    }

    // Reads what capture looks at, in its order, and no more. False when the owner gave no
    // target list.
    bool collect(State& state, ClipboardSnapshot& snapshot)
    {
        Property list;
        const xcb_atom_t targetsAtom = atom(QByteArrayLiteral("TARGETS"));
        // The owner may quit right after copying: its target list is asked for first, and its
        // application looked up while it answers.
        const Result result = convert(state, targetsAtom, qint64(limits.maxTargets) * 4, true, list, [&] {
            state.ownerPid = ownerProcess(state.owner.window);
            if (state.ownerPid)
                snapshot.ownerClass = windowClass(*state.ownerPid);
        });
        if (result == Result::timedOut) {
            qCWarning(lcClipboardReader) << "clipboard owner did not answer within" << limits.responseTimeoutMs << "ms";
            return false;
        }
        if (result != Result::ok || list.format != 32
            || (list.type != atom(QByteArrayLiteral("ATOM")) && list.type != targetsAtom))
            return false;
        // Cut to the cap before anything is done per target.
        const auto* offered = reinterpret_cast<const quint32*>(list.bytes.constData());
        const qsizetype count = std::min<qsizetype>(list.bytes.size() / 4, limits.maxTargets);
        for (qsizetype i = 0; i < count; ++i) {
            state.offered.insert(offered[i]);
            const QString format = targets.format(offered[i]);
            if (!format.isEmpty() && !snapshot.formats.contains(format))
                snapshot.formats.append(format);
        }

        const QStringList& formats = snapshot.formats;
        if (formats.contains(T::concealed) || formats.contains(T::transient) || formats.contains(T::autoGenerated))
            return true; // skipped by capture: nothing private is read
        if (const auto hint = fetch(state, T::passwordManagerHint, 64)) {
            snapshot.data.insert(T::passwordManagerHint, *hint);
            if (hint->trimmed() == "secret") {
                snapshot.formats.append(T::concealed); // one marker test covers both
                return true;
            }
        }
        if (const auto pdf = fetch(state, T::pdf, limits.richDataCap))
            snapshot.data.insert(T::pdf, *pdf);

        // Files: capture ends here when the copy is a list of local files.
        for (const QString& list : {T::uriList, T::gnomeCopiedFiles}) {
            if (!formats.contains(list))
                continue;
            const auto bytes = fetch(state, list, limits.fileListCap);
            if (!bytes)
                break;
            snapshot.data.insert(list, *bytes);
            if (list == T::uriList ? Pasteboard::fileURLsFromURIList(*bytes) : Pasteboard::fileURLsFromCopiedFiles(*bytes))
                return true;
            break;
        }

        // Text, with its rich forms.
        if (formats.contains(T::string)) {
            snapshot.text = fetchText(state);
            if (snapshot.text && Pasteboard::fileURLsFromNautilusText(*snapshot.text))
                return true;
            if (snapshot.text && !snapshot.text->isEmpty()) {
                for (const QString& rich : {T::rtf, T::rtfAlternative, T::html})
                    if (!(rich == T::rtfAlternative && snapshot.data.contains(T::rtf)))
                        if (const auto bytes = fetch(state, rich, limits.richDataCap))
                            snapshot.data.insert(rich, *bytes);
                return true;
            }
        }

        // Some web applications copy only HTML: its text is kept, with the HTML beside it.
        if ((!snapshot.text || snapshot.text->isEmpty()) && formats.contains(T::html)) {
            if (const auto html = fetch(state, T::html, limits.richDataCap)) {
                const QString text = plainTextOfHtml(*html);
                if (!text.trimmed().isEmpty()) {
                    snapshot.data.insert(T::html, *html);
                    snapshot.text = text;
                    return true;
                }
            }
        }

        // The image: the first format present that reads; decoded (and converted) here.
        for (const QString& type : T::imageTypes()) {
            const auto bytes = fetch(state, type, limits.maxBytes);
            if (bytes && !bytes->isEmpty()) {
                snapshot.image = PasteboardImage::fromData(*bytes);
                break;
            }
        }
        return true;
    }

    // Reads the owner's state and publishes it, unless it was published before (a copy read
    // again for its hand-over); the state read, or nullptr when there was none.
    std::shared_ptr<const ClipboardSnapshot> read(const Owner& owner)
    {
        State state{owner, generation, {}, {}};
        auto snapshot = std::make_shared<ClipboardSnapshot>();
        snapshot->ownerSince = owner.since;
        try {
            if (!collect(state, *snapshot))
                return nullptr;
        } catch (const Superseded&) {
            return nullptr;
        } catch (const GaveUp&) {
            // Publish what the owner gave before it stopped.
        }
        drainEvents();
        if (generation != state.generation)
            return nullptr; // a newer copy came while this one was decoded
        // A program that hands its copy over as it quits may have closed its windows already:
        // it is named by its process then.
        if (!snapshot->ownerClass && state.ownerPid && !saves.empty())
            if (const QString name = Workspace::processName(*state.ownerPid); !name.isEmpty())
                snapshot->ownerClass = name;
        const bool first = readGeneration != generation;
        readGeneration = generation;
        lastRead = snapshot;
        if (first)
            publish(snapshot);
        return snapshot;
    }

    // --- The hand-over ------------------------------------------------------------------------

    static bool sameClient(xcb_window_t a, xcb_window_t b, quint32 mask) { return (a & ~mask) == (b & ~mask); }

    void requestSave(const SaveRequest& request)
    {
        // Only the clipboard is kept, so only its owner has a copy to hand over (Qt programs also
        // ask when they own just the primary selection).
        if (!current || !sameClient(request.requestor, current->window, xcb_get_setup(c)->resource_id_mask)) {
            manager->answer(request, false);
            return;
        }
        if (saves.empty())
            handOverDue = QDeadlineTimer(limits.handOverBudgetMs);
        saves.push_back(request);
    }

    // Answers the current owner's save requests once its copy is in hand: as read when it
    // copied, or read now (the program serves its requests until it has the answer).
    void answerSaves()
    {
        std::shared_ptr<const ClipboardSnapshot> copy;
        if (current) {
            if (readGeneration == generation)
                copy = lastRead.lock();
            if (!copy && !handOverDue->hasExpired())
                copy = read(*current);
        }
        const bool saved = copy && !copy->toContent().isEmpty();
        for (const SaveRequest& request : std::exchange(saves, {}))
            manager->answer(request, saved);
        handOverDue.reset();
        if (saved) {
            qCInfo(lcClipboardReader) << "keeps the copy of a program that quits";
            handOver = HandOver{generation, std::move(copy)};
        } else {
            qCInfo(lcClipboardReader) << "refused to keep the copy of a program that quits: nothing that capture "
                                         "keeps was read in time";
            handOver.reset();
        }
    }

    void run()
    {
        try {
            for (;;) {
                if (next) {
                    const Owner owner = *std::exchange(next, std::nullopt);
                    read(owner);
                    continue;
                }
                if (!saves.empty()) {
                    answerSaves();
                    continue;
                }
                if (const auto event = nextEvent(QDeadlineTimer(QDeadlineTimer::Forever)))
                    handle(*event);
            }
        } catch (const Stopped&) {
        }
    }

    // After the thread: programs still waiting for an answer are told no, and the role is given up.
    void stopHandOver()
    {
        if (!manager)
            return;
        for (const SaveRequest& request : std::exchange(saves, {}))
            manager->answer(request, false);
        manager->release();
    }
};

X11ClipboardReader::X11ClipboardReader(QByteArray display, quint32 ownBase, quint32 ownMask, Publish publish,
                                       Publish handedOver, Limits limits)
    : d(std::make_unique<Private>())
{
    d->displayName = std::move(display);
    d->ownBase = ownBase;
    d->ownMask = ownMask;
    d->publish = std::move(publish);
    d->handedOver = std::move(handedOver);
    d->limits = limits;
}

X11ClipboardReader::~X11ClipboardReader()
{
    if (d->thread.joinable()) {
        const quint64 one = 1;
        [[maybe_unused]] const ssize_t written = ::write(d->wakeFd, &one, sizeof one);
        d->thread.join();
    }
    d->stopHandOver();
}

bool X11ClipboardReader::start()
{
    d->wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (d->wakeFd < 0 || !d->connect())
        return false;
    d->thread = std::thread([this] { d->run(); });
    return true;
}

} // namespace platform
