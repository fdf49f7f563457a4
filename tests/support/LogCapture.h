#pragma once

// Collects the lines of one logging category while alive.
#include <QStringList>
#include <QtGlobal>

namespace testsupport {

class LogCapture {
public:
    explicit LogCapture(const char* category);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QStringList lines;

private:
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& message);
    QtMessageHandler previous_;
    const char* category_;
};

} // namespace testsupport
