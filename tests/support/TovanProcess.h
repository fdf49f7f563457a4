/*
 * Starts the program in the constructor and gathers its output in one buffer that the log queries
 * and waits read. The buffer grows when readyRead fires, which the waits bring about by processing
 * Qt events, so a bare log() or count() sees just what has arrived so far.
 */
#pragma once

// One run of the tovan binary (TOVAN_BINARY, defined by the test target) with its merged output,
// for the tests that drive the whole app.
#include "support/WaitUntil.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <functional>
#include <signal.h>

class TovanProcess {
public:
    static constexpr int kDefaultWaitMs = testsupport::kPatienceMs;

    TovanProcess()
    {
        process_.setProcessChannelMode(QProcess::MergedChannels);
        QObject::connect(&process_, &QProcess::readyRead, [this] { log_ += process_.readAll(); });
        process_.start(QStringLiteral(TOVAN_BINARY), {});
        EXPECT_TRUE(process_.waitForStarted());
    }
    ~TovanProcess()
    {
        // log_ is destroyed before process_, so the process has to end here, while the readyRead
        // handler can still append to it.
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished();
        }
    }
    TovanProcess(const TovanProcess&) = delete;
    TovanProcess& operator=(const TovanProcess&) = delete;

    qint64 pid() const { return process_.processId(); }
    // Decodes the whole buffer each time, so a UTF-8 character split between two reads still comes
    // out whole.
    QString log() const { return QString::fromUtf8(log_); }
    int count(const QString& text) const { return int(log().count(text)); }

    bool waitForLog(const QString& text, int ms = kDefaultWaitMs)
    {
        return waitFor([&] { return log().contains(text); }, ms);
    }
    // Counts from the start of the run: after one match, waiting for the next takes `times` = 2.
    bool waitForCount(const QString& text, int times, int ms = kDefaultWaitMs)
    {
        return waitFor([&] { return count(text) >= times; }, ms);
    }
    bool waitForExit(int ms = kDefaultWaitMs)
    {
        return waitFor([&] { return process_.state() == QProcess::NotRunning; }, ms);
    }
    void terminate() { ::kill(pid_t(process_.processId()), SIGTERM); }
    // Meaningful once waitForExit() has returned true.
    int exitCode() const { return process_.exitCode(); }
    QProcess::ExitStatus exitStatus() const { return process_.exitStatus(); }

private:
    static bool waitFor(const std::function<bool()>& condition, int ms) { return testsupport::waitUntil(condition, ms); }

    QProcess process_;
    QByteArray log_;
};
