/*
 * Asks the platform once whether this is a test run and keeps the answer in a function-local
 * static, so the log line appears at most once.
 */
#include "Marbletab/App/AppTestEnvironment.h"

#include "Platform/Logging.h"
#include "Platform/Paths.h"

TOVAN_LOGGING_CATEGORY(lcTestEnvironment, "AppTestEnvironment")

namespace {

bool detect()
{
    const bool testHost = platform::isTestRun();
    if (testHost)
        qCInfo(lcTestEnvironment) << "Running under a test host";
    return testHost;
}

} // namespace

void AppTestEnvironment::prepare()
{
    isTestHost();
}

bool AppTestEnvironment::isTestHost()
{
    static const bool testHost = detect();
    return testHost;
}
