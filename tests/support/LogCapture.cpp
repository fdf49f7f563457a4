/*
 * Diverts Qt's process-wide message handler while a capture lives; messages of other categories
 * are dropped, not forwarded.
 */
#include "LogCapture.h"

#include <cstring>

namespace testsupport {

namespace {
// The handler is static, so it finds the capture through this pointer.
LogCapture* active = nullptr;
}

LogCapture::LogCapture(const char* category)
    : previous_(qInstallMessageHandler(&LogCapture::handler))
    , category_(category)
{
    active = this;
}

LogCapture::~LogCapture()
{
    active = nullptr;
    qInstallMessageHandler(previous_);
}

void LogCapture::handler(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    if (active && context.category && std::strcmp(context.category, active->category_) == 0)
        active->lines.append(message);
}

} // namespace testsupport
