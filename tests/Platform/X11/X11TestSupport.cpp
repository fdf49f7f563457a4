/*
 * Starts and controls the helper processes of the X11 tests and asks the X server about clipboard
 * owners and pointer buttons. Helper wraps a process and collects its standard output as lines,
 * through which helpers report events such as "ready". Waiting goes through waitUntil and not
 * through blocking process calls where this process may have to serve X requests meanwhile.
 * Ownership questions go over Qt's own connection, while the button check opens a separate one.
 */
#include "X11TestSupport.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcess>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <xcb/res.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace x11test {

// Uses a fatal assertion, so it must return void; a failure ends this function but not the calling
// test.
void setAccessibilityEnabled(bool enabled)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                       QStringLiteral("org.freedesktop.DBus.Properties"),
                                                       QStringLiteral("Set"));
    // The Set call expects a variant as its third argument. Without the QDBusVariant wrapper a
    // bare boolean would be sent.
    call << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled")
         << QVariant::fromValue(QDBusVariant(enabled));
    // The first call starts the session's accessibility bus, which takes a while on a busy machine.
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 20000);
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
}

// Error output is either discarded or forwarded to the test's own. Standard output stays a pipe,
// because readLines needs it. The channels are set up before the start, as they apply to the
// process being launched.
Helper::Helper(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
               bool quiet)
    : process_(std::make_unique<QProcess>())
{
    process_->setProcessEnvironment(environment);
    if (quiet)
        process_->setStandardErrorFile(QProcess::nullDevice());
    else
        process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_->start(program, arguments);
    EXPECT_TRUE(process_->waitForStarted(kPatienceMs)) << program.toStdString();
}

Helper::~Helper()
{
    kill();
}

// The state check makes a second call harmless, as when a test kills the helper and the destructor
// follows.
void Helper::kill()
{
    if (process_->state() != QProcess::NotRunning) {
        process_->kill();
        process_->waitForFinished(kPatienceMs);
    }
}

// Moves complete lines from the buffer to the list and keeps an unfinished rest for the next call.
// With "ready\nte" the newline is at 5, so "ready" is stored, six bytes are removed and "te"
// stays. Decoding whole lines also keeps a UTF-8 character from being split between two reads.
void Helper::readLines()
{
    buffer_ += process_->readAllStandardOutput();
    qsizetype newline;
    while ((newline = buffer_.indexOf('\n')) >= 0) {
        lines_.append(QString::fromUtf8(buffer_.left(newline)));
        buffer_.remove(0, newline + 1);
    }
}

// Searches all lines received so far, from the oldest, and does not consume them, so a line that
// came before the call matches at once. Returns an empty string when the time runs out.
QString Helper::waitForLine(const QString& prefix, int timeoutMs)
{
    QString found;
    waitUntil(
        [&] {
            readLines();
            for (const QString& line : lines_)
                if (line.startsWith(prefix)) {
                    found = line;
                    return true;
                }
            return false;
        },
        timeoutMs);
    return found;
}

// Returns the newest match without waiting, or an empty string if there is none yet.
QString Helper::lastLine(const QString& prefix)
{
    readLines();
    for (auto it = lines_.crbegin(); it != lines_.crend(); ++it)
        if (it->startsWith(prefix))
            return *it;
    return {};
}

void Helper::write(const QByteArray& bytes)
{
    process_->write(bytes);
}

// QProcess closes the channel only after the data already queued has been written, so calling this
// right after write() loses nothing.
void Helper::closeInput()
{
    process_->closeWriteChannel();
}

std::unique_ptr<Helper> startTarget(const QString& windowClass, const QProcessEnvironment& environment)
{
    auto target = std::make_unique<Helper>(QStringLiteral(TOVAN_TEST_TARGET),
                                           QStringList{QStringLiteral("--class"), windowClass}, environment);
    EXPECT_FALSE(target->waitForLine(QStringLiteral("ready")).isEmpty()) << "the target window never got focus";
    return target;
}

std::unique_ptr<Helper> startXClient(const QStringList& arguments)
{
    auto client = std::make_unique<Helper>(QStringLiteral(TOVAN_TEST_XCLIENT), arguments);
    EXPECT_FALSE(client->waitForLine(QStringLiteral("ready")).isEmpty());
    return client;
}

// Returns without waiting for xclip to own the clipboard; callers have to wait for that
// themselves.
std::unique_ptr<Helper> xclipOffer(const QByteArray& data, const QString& target)
{
    // -quiet keeps xclip in the foreground, so the test owns (and kills) it.
    auto xclip = std::make_unique<Helper>(
        QStringLiteral("xclip"),
        QStringList{QStringLiteral("-quiet"), QStringLiteral("-selection"), QStringLiteral("clipboard"),
                    QStringLiteral("-t"), target, QStringLiteral("-i")},
        QProcessEnvironment::systemEnvironment(), true);
    xclip->write(data);
    // xclip reads its input to the end before it offers anything, so without this it would not
    // take the clipboard.
    xclip->closeInput();
    return xclip;
}

OwnerKind clipboardOwner()
{
    // Windows Qt creates lie in its connection's resource-id range.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11->connection();
    const xcb_setup_t* setup = xcb_get_setup(connection);
    // The 9 is the length of "CLIPBOARD". Replies are allocated by xcb and belong to the caller,
    // hence the free calls.
    xcb_intern_atom_reply_t* clipboard
        = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, 9, "CLIPBOARD"), nullptr);
    xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, clipboard->atom), nullptr);
    const xcb_window_t window = owner->owner;
    std::free(owner);
    std::free(clipboard);
    if (window == XCB_NONE)
        return OwnerKind::none;
    // Clearing the mask bits leaves the part of the id that names the client. With base 0x400000
    // and mask 0x1fffff, window 0x400007 gives 0x400000 and is ours; 0x600003 gives 0x600000 and
    // is not.
    return (window & ~setup->resource_id_mask) == setup->resource_id_base ? OwnerKind::us : OwnerKind::other;
}

// Returns 0 when nobody owns the selection or the server reports no process id.
qint64 selectionOwnerPid(const char* selection)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11->connection();
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(selection)), selection), nullptr);
    xcb_get_selection_owner_reply_t* owner
        = xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr);
    const xcb_window_t window = owner->owner;
    std::free(owner);
    std::free(atom);
    if (window == XCB_NONE)
        return 0;
    xcb_res_client_id_spec_t spec{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    xcb_res_query_client_ids_reply_t* ids
        = xcb_res_query_client_ids_reply(connection, xcb_res_query_client_ids(connection, 1, &spec), nullptr);
    if (!ids)
        return 0;
    qint64 pid = 0;
    // The length is in bytes; an entry with fewer than four holds no complete id and is skipped.
    for (auto it = xcb_res_query_client_ids_ids_iterator(ids); it.rem; xcb_res_client_id_value_next(&it))
        if (it.data->length >= 4)
            pid = *xcb_res_client_id_value_value(it.data);
    std::free(ids);
    return pid;
}

// Returns true only if xclip ended normally with code 0. On a timeout the output is left
// untouched; on a failed exit it has already been overwritten.
bool xclipRead(const QString& target, QByteArray* out)
{
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"),
                                          QStringLiteral("clipboard"), QStringLiteral("-t"), target});
    // Our own process answers xclip's requests, so keep our event loop running meanwhile.
    const bool done = waitUntil([&] { return xclip.state() == QProcess::NotRunning; });
    if (!done) {
        xclip.kill();
        xclip.waitForFinished();
        return false;
    }
    *out = xclip.readAllStandardOutput();
    return xclip.exitStatus() == QProcess::NormalExit && xclip.exitCode() == 0;
}

// The command list must not be empty, since its first entry is the program. Output is trimmed at
// both ends, and a null pointer discards it.
bool run(const QStringList& command, QByteArray* output)
{
    constexpr int kCommandMs = 15'000;
    QProcess process;
    process.start(command.first(), command.mid(1));
    if (!waitUntil([&] { return process.state() == QProcess::NotRunning; }, kCommandMs)) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    if (output)
        *output = process.readAllStandardOutput().trimmed();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

namespace {

bool xdotool(const QStringList& arguments)
{
    return run(QStringList{QStringLiteral("xdotool")} + arguments);
}

// Waits until the X server has every pointer button up.
bool buttonsReleased()
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    // Set up before the error check, because xcb_connect returns an object that must be released
    // even when connecting failed.
    const auto disconnect = qScopeGuard([connection] { xcb_disconnect(connection); });
    if (xcb_connection_has_error(connection))
        return false;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    constexpr uint16_t anyButton = XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_3 | XCB_BUTTON_MASK_4
                                   | XCB_BUTTON_MASK_5;
    return waitUntil([&] {
        xcb_query_pointer_reply_t* pointer
            = xcb_query_pointer_reply(connection, xcb_query_pointer(connection, root), nullptr);
        // A missing reply counts as not released, so polling goes on until the time is up. Freeing
        // a null reply is allowed.
        const bool up = pointer && (pointer->mask & anyButton) == 0;
        std::free(pointer);
        return up;
    });
}

} // namespace

// The wait is skipped if xdotool fails. Otherwise it returns once the server shows no button down,
// so a following action does not meet a held button.
bool click(int button)
{
    return xdotool({QStringLiteral("click"), QString::number(button)}) && buttonsReleased();
}

// Moving and clicking are one xdotool call, which runs them in this order, so the click lands at
// the new position.
bool clickAt(const QPoint& point, int button)
{
    return xdotool({QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y()),
                    QStringLiteral("click"), QString::number(button)})
           && buttonsReleased();
}

} // namespace x11test
