/*
 * Carries SIGTERM out of the signal handler into Qt's event loop: onSignal writes to end 0, the
 * notifier watches end 1, and drain() empties it and emits received(). The pair is global to the
 * file because a handler gets no object pointer.
 */
#include "Platform/TerminationSignal.h"

#include "Platform/Logging.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

TOVAN_LOGGING_CATEGORY(lcTermination, "TerminationSignal")

namespace platform {

namespace {

int signalPipe[2] = {-1, -1};

void onSignal(int)
{
    // write() may change errno, which the interrupted code may be about to read.
    const int savedErrno = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[0], &byte, 1);
    errno = savedErrno;
}

} // namespace

TerminationSignal::TerminationSignal(QObject* parent)
    : QObject(parent)
{
    Q_ASSERT_X(signalPipe[0] < 0, "TerminationSignal", "one instance per process");
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalPipe) != 0) {
        qCWarning(lcTermination) << "No socket pair for SIGTERM; it will end Tovan without saving";
        return;
    }
    notifier_ = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignal::drain);
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
}

TerminationSignal::~TerminationSignal()
{
    if (signalPipe[0] < 0)
        return;
    ::signal(SIGTERM, SIG_DFL);
    // The handler is already reset and the notifier goes before the descriptors close, so neither
    // uses a closed one.
    delete notifier_;
    ::close(signalPipe[0]);
    ::close(signalPipe[1]);
    signalPipe[0] = signalPipe[1] = -1;
}

void TerminationSignal::drain()
{
    char buffer[16];
    // Non-blocking, so the loop ends once empty; several signals may merge into one received().
    while (::read(signalPipe[1], buffer, sizeof buffer) > 0) {
    }
    Q_EMIT received();
}

} // namespace platform
