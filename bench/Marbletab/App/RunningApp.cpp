/*
 * Launches an application as a child process with its own home folders and measures it from
 * outside, through its output, /proc and the kernel's CPU clocks. AppHome prepares folders that
 * RunningApp passes on as environment variables, so the AppHome must outlive each launch that uses
 * it. The child's output is gathered by a signal handler, which runs while the event loop turns;
 * waits therefore go through pump, and a plain sleep would leave the log standing still. Log
 * arrivals, start time and slice bounds share the clock of monotonicMs, so they can be subtracted
 * from each other.
 */
#include "RunningApp.h"

#include "HistoryCorpus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <ctime>

#include <signal.h>

namespace runningapp {

double monotonicMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // 2 s and 500 000 ns give 2000.5, so fractions of a millisecond survive.
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double processCpuMs(qint64 pid)
{
    clockid_t clock{};
    timespec used{};
    // The kernel hands out a CPU clock for another process by its pid; both calls fail once that
    // process is gone, which gives −1 instead of a time.
    if (clock_getcpuclockid(pid_t(pid), &clock) != 0 || clock_gettime(clock, &used) != 0)
        return -1;
    return double(used.tv_sec) * 1e3 + double(used.tv_nsec) / 1e6;
}

namespace {

qint64 switchesIn(const QString& statusPath)
{
    QFile status(statusPath);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    qint64 switches = 0;
    // The colon is part of each prefix, and the two counters are added: 150 voluntary and 7
    // nonvoluntary switches give 157. An unreadable file gives −1, so it can be told from a thread
    // with no switches.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("voluntary_ctxt_switches:") || line.startsWith("nonvoluntary_ctxt_switches:"))
            switches += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
    return switches;
}

} // namespace

qint64 mainThreadSwitches(qint64 pid)
{
    // One arg() call fills both %1 markers, and on Linux the main thread's id equals the process
    // id.
    return switchesIn(QStringLiteral("/proc/%1/task/%1/status").arg(pid));
}

std::map<QString, qint64> threadSwitches(qint64 pid)
{
    std::map<QString, qint64> threads;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        const QString name = comm.open(QIODevice::ReadOnly) ? QString::fromUtf8(comm.readAll().trimmed()) : QString();
        // A thread can end between the listing and these reads. Its name is then empty and its −1
        // becomes 0, so that it can't lower a sum. The thread id in the key keeps threads of the
        // same name apart.
        threads[task + u' ' + name] = std::max<qint64>(0, switchesIn(tasks.filePath(task + QStringLiteral("/status"))));
    }
    return threads;
}

// Adds up the threads alive now. A thread that ended takes its count with it, so a later total can
// be smaller than an earlier one.
qint64 processSwitches(qint64 pid)
{
    qint64 total = 0;
    for (const auto& [thread, switches] : threadSwitches(pid))
        total += switches;
    return total;
}

void pump(int ms)
{
    QEventLoop loop;
    // The loop is the timer's context object, so the quit can't reach a loop that is already
    // destroyed.
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Polls about every 5 ms and runs the event loop in between, so conditions on process state or
// output can change. The condition is called again after the loop, so it must give the same answer
// when repeated; with `ms` at 0 it is still checked.
bool waitFor(const std::function<bool()>& condition, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < ms)
        pump(5);
    return condition();
}

QString copyText(int copy, std::mt19937& random)
{
    QString text = QStringLiteral("copy %1 ").arg(copy);
    std::uniform_int_distribution<int> word(0, HistoryCorpus::vocabularySize() - 1);
    // The loop ends at 1024 characters or more; cutting to 1023 and adding the full stop gives
    // 1024 whatever the last word's length. The copy number in front keeps texts apart even if the
    // random words agree.
    while (text.size() < 1024)
        text += HistoryCorpus::word(word(random)) + u' ';
    text.truncate(1023);
    return text + u'.';
}

namespace {

// Builds the two arguments that Get and Set have in common, interface and property; Set then
// appends its value as the third.
QDBusMessage accessibilityStatus(const QString& method)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                       QStringLiteral("org.freedesktop.DBus.Properties"), method);
    call << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled");
    return call;
}

} // namespace

bool setAccessibilityBus(bool on)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    QDBusMessage set = accessibilityStatus(QStringLiteral("Set"));
    // Properties.Set expects a variant as its third argument; a bare bool would go out with
    // another signature.
    set << QVariant::fromValue(QDBusVariant(on));
    if (bus.call(set, QDBus::Block, 5000).type() != QDBusMessage::ReplyMessage)
        return false;
    // A reply to Set doesn't prove that the value changed, so it is read back and compared. Each
    // call blocks for at most 5 s.
    const QDBusMessage reply = bus.call(accessibilityStatus(QStringLiteral("Get")), QDBus::Block, 5000);
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
           reply.arguments().constFirst().value<QDBusVariant>().variant().toBool() == on;
}

bool copyWithXclip(const QString& text)
{
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
                                          QStringLiteral("UTF8_STRING"), QStringLiteral("-i")});
    if (!xclip.waitForStarted(5000))
        return false;
    xclip.write(text.toUtf8());
    // xclip reads its input to the end before it takes the clipboard, so without this close the
    // wait below would time out.
    xclip.closeWriteChannel();
    // xclip forks a child that serves the copy until another program takes the clipboard.
    return xclip.waitForFinished(5000) && xclip.exitCode() == 0;
}

bool copyFileWithXclip(const QString& path, const QString& type)
{
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
                                          type, QStringLiteral("-i"), path});
    // xclip reads the file itself, and the longer limit leaves time for big ones. A failed start
    // also ends up as false here.
    return xclip.waitForFinished(60000) && xclip.exitCode() == 0;
}

TextFieldWindow::TextFieldWindow()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    process_.setProcessEnvironment(environment);
    // The overlay opens below its caret and fits on the session's 1280 × 800 screen.
    process_.start(QStringLiteral(TOVAN_TEXT_FIELD_WINDOW),
                   {QStringLiteral("--class"), QStringLiteral("Editor"), QStringLiteral("--at"), QStringLiteral("200,120")});
}

TextFieldWindow::~TextFieldWindow()
{
    process_.kill();
    // Waits for the end so that the QProcess isn't destroyed with its child still running.
    process_.waitForFinished();
}

bool TextFieldWindow::ready()
{
    QByteArray said;
    return waitFor(
        [&] {
            // Output is gathered across calls because "ready" may arrive split in two pieces.
            // Reading takes it out of the process's buffer, so a second ready() would not see the
            // word again.
            said += process_.readAllStandardOutput();
            return said.contains("ready");
        },
        30'000);
}

AppHome::AppHome()
{
    for (const char* folder : {"home", "config", "data", "cache", "runtime"}) {
        QDir().mkpath(path(folder));
        // mkpath leaves the mode to the umask; a runtime folder in particular has to be open to
        // its owner alone.
        QFile::setPermissions(path(folder), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    QDir().mkpath(dataFolder());
    QFile::setPermissions(dataFolder(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

QString AppHome::dataFolder() const
{
    return path("data") + QStringLiteral("/Marbletab");
}

qint64 AppHome::storeBytes() const
{
    qint64 total = 0;
    // A file that doesn't exist counts as 0 bytes, so the sum also holds before the side files are
    // made.
    for (const char* suffix : {"", "-wal", "-shm"})
        total += QFileInfo(storePath() + QLatin1String(suffix)).size();
    return total;
}

bool AppHome::writeSettings(const QByteArray& json) const
{
    const QString folder = path("config") + QStringLiteral("/Marbletab");
    if (!QDir().mkpath(folder))
        return false;
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile file(folder + QStringLiteral("/com.marbletab.app.json"));
    // The mode is narrowed after opening and before writing, so the content never sits in a file
    // with wider permissions. Opening for writing empties an earlier file.
    return file.open(QIODevice::WriteOnly) &&
           file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) && file.write(json) == json.size();
}

qint64 AppHome::logBytes() const
{
    return QFileInfo(storePath() + QStringLiteral("-wal")).size();
}

RunningApp::RunningApp(const AppHome& home, Options options)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // This program runs offscreen; the app runs on the session's X server.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("HOME"), home.path("home"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path("config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.path("data"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.path("cache"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path("runtime"));
    // These entries come last and so override the folders above. The split is at the first '=':
    // "A=b=c" sets A to "b=c".
    for (const QString& entry : options.environment)
        environment.insert(entry.section(u'=', 0, 0), entry.section(u'=', 1));
    process_.setProcessEnvironment(environment);
    process_.setProcessChannelMode(QProcess::MergedChannels);
    QObject::connect(&process_, &QProcess::readyReadStandardOutput, [this] {
        // Stores the log's length before the append, which is the offset where this piece begins;
        // loggedAtMs relies on that order.
        arrivals_.emplace_back(monotonicMs(), log_.size());
        log_ += process_.readAllStandardOutput();
    });
    startedAt_ = monotonicMs();
    process_.start(qEnvironmentVariable("TOVAN_BENCH_APP", QStringLiteral(TOVAN_BINARY)), {});
}

RunningApp::~RunningApp()
{
    // Asks for a clean end first and kills only if that fails. The process has to end here, while
    // log_ and arrivals_ still exist: they are declared after process_, so they are destroyed
    // before it, and the output handler writes to them.
    if (process_.state() != QProcess::NotRunning && !quit()) {
        process_.kill();
        process_.waitForFinished();
    }
}

bool RunningApp::started()
{
    return process_.waitForStarted(10000);
}

bool RunningApp::waitForLog(const QByteArray& text, int ms)
{
    // An ended process stops the wait early, since no more text will come; the second search then
    // tells whether the text was found or the process just ended.
    return waitFor([&] { return log_.contains(text) || process_.state() == QProcess::NotRunning; }, ms) &&
           log_.contains(text);
}

double RunningApp::loggedAtMs(const QByteArray& text) const
{
    const qsizetype at = log_.indexOf(text);
    if (at < 0)
        return -1;
    // The piece that holds the text's last byte brought it.
    for (auto arrival = arrivals_.rbegin(); arrival != arrivals_.rend(); ++arrival)
        if (arrival->second <= at + text.size() - 1)
            return arrival->first;
    return -1;
}

double RunningApp::cpuOver(int ms)
{
    const double before = processCpuMs(pid());
    pump(ms);
    return processCpuMs(pid()) - before;
}

// Measures windows back to back and looks at the time limit only between them, so it can overrun
// by part of a window: 300 ms windows with a limit of 1000 ms may end at 1200 ms.
bool RunningApp::waitUntilQuiet(double allowedMs, int windowMs, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs)
        if (cpuOver(windowMs) <= allowedMs)
            return true;
    return false;
}

double RunningApp::longestSliceMs(double fromMs, double toMs) const
{
    static const QRegularExpression line(QStringLiteral("main-thread slice ([0-9.]+) ms at ([0-9.]+)"));
    double longest = 0;
    auto matches = line.globalMatch(QString::fromUtf8(log_));
    while (matches.hasNext()) {
        const auto match = matches.next();
        const double at = match.captured(2).toDouble();
        // The time printed in the line must be on the same clock as the bounds, which are both
        // inclusive. Without a matching line the result is 0.
        if (at >= fromMs && at <= toMs)
            longest = std::max(longest, match.captured(1).toDouble());
    }
    return longest;
}

bool RunningApp::quit()
{
    // The process id is 0 when nothing runs, and kill() with 0 would signal this program's own
    // process group.
    if (process_.state() == QProcess::NotRunning)
        return true;
    ::kill(pid_t(process_.processId()), SIGTERM);
    return waitFor([&] { return process_.state() == QProcess::NotRunning; }, 30000);
}

} // namespace runningapp
