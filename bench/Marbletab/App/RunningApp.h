#pragma once

// The real tovan binary run from outside, as a user runs it, and what a benchmark reads of it
// from outside the process: its log, its CPU time and wake-ups from /proc, its resident memory.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <random>

namespace runningapp {

double monotonicMs();
// CPU time of every thread of a process, alive or ended, in milliseconds; −1 when unknown.
double processCpuMs(qint64 pid);
// Context switches of the main thread (each wait for events that ended is one).
qint64 mainThreadSwitches(qint64 pid);
// Context switches of every thread of the process: the wake-ups of the whole process.
qint64 processSwitches(qint64 pid);
// The same per thread, by "<tid> <name>".
std::map<QString, qint64> threadSwitches(qint64 pid);
// Runs the event loop (the app's output arrives through it) for `ms`, asleep while nothing comes.
void pump(int ms);
bool waitFor(const std::function<bool()>& condition, int ms);

// A text of exactly 1 024 characters from the corpus vocabulary, different for each copy.
QString copyText(int copy, std::mt19937& random);
// Switches the session's accessibility bus on or off (org.a11y.Status.IsEnabled on the session
// bus), as a user does at the welcome window; programs started afterwards follow it. False when
// the session has no accessibility bus or kept the old value.
bool setAccessibilityBus(bool on);

// Has xclip take the clipboard with `text`; xclip's child serves it until another copy.
bool copyWithXclip(const QString& text);
bool copyFileWithXclip(const QString& path, const QString& type = QStringLiteral("UTF8_STRING"));

// Another program's window with a text field that has the keyboard, as where a user types
// before pressing the hot key: the caret the overlay opens by. Closed when destroyed.
class TextFieldWindow {
public:
    TextFieldWindow();
    ~TextFieldWindow();
    TextFieldWindow(const TextFieldWindow&) = delete;
    TextFieldWindow& operator=(const TextFieldWindow&) = delete;

    // Whether it is up with the keyboard.
    bool ready();

private:
    QProcess process_;
};

// The folders of one user: home, settings, data (with the store's folder) and runtime, kept for
// as many launches as a benchmark makes.
class AppHome {
public:
    AppHome();
    QString dataFolder() const; // <data>/Marbletab: the store, the legacy history file
    QString storePath() const { return dataFolder() + QStringLiteral("/marbletab.store"); }
    QString path(const char* folder) const { return scratch_.filePath(QString::fromLatin1(folder)); }
    // The store's files on disk, the log ("-wal") alone, in bytes.
    qint64 storeBytes() const;
    qint64 logBytes() const;
    // Writes the app's settings file (JSON), as the app keeps it: owner only.
    bool writeSettings(const QByteArray& json) const;

private:
    QTemporaryDir scratch_;
};

// One launch of the app in a home, as a user's desktop starts it.
class RunningApp {
public:
    struct Options {
        QStringList environment; // more NAME=value entries
    };
    RunningApp(const AppHome& home, Options options);
    ~RunningApp();
    RunningApp(const RunningApp&) = delete;
    RunningApp& operator=(const RunningApp&) = delete;

    bool started();
    qint64 pid() const { return process_.processId(); }
    const QByteArray& log() const { return log_; }
    // The moment the process was started, on monotonicMs()'s clock.
    double startedAtMs() const { return startedAt_; }
    bool waitForLog(const QByteArray& text, int ms);
    // When `text` first appeared in the log, on monotonicMs()'s clock; −1 while it has not.
    double loggedAtMs(const QByteArray& text) const;
    // CPU time the process spends in a window of `ms`.
    double cpuOver(int ms);
    // Waits until a window of `windowMs` costs at most `allowedMs`; false when it never does.
    bool waitUntilQuiet(double allowedMs, int windowMs, int timeoutMs);
    // The longest main-thread slice the app reported that ended between two moments.
    double longestSliceMs(double fromMs, double toMs) const;
    // A clean quit, as the session's end asks for one; false when it did not end in time.
    bool quit();

private:
    QProcess process_;
    QByteArray log_;
    std::vector<std::pair<double, qsizetype>> arrivals_; // when each piece of the log came
    double startedAt_ = 0;
};

} // namespace runningapp
