/*
 * Writes lines to standard output, flushed one by one, or hands them to a replaceable sink.
 */
#include "Platform/Logging.h"

#include <cstdio>

namespace platform {
namespace {
std::function<void(const QString&)>& currentSink()
{
    static std::function<void(const QString&)> sink;
    return sink;
}
} // namespace

void printLine(const QString& line)
{
    if (const auto& sink = currentSink()) {
        sink(line);
        return;
    }
    const QByteArray utf8 = line.toUtf8();
    std::fwrite(utf8.constData(), 1, size_t(utf8.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

LineCapture::LineCapture(std::function<void(const QString&)> sink)
    : previous_(std::exchange(currentSink(), std::move(sink)))
{
}

LineCapture::~LineCapture()
{
    // Captures must end in reverse order of creation, since each puts back the sink it found.
    currentSink() = std::move(previous_);
}

} // namespace platform
