#pragma once

#include <QLoggingCategory>
#include <QString>

#include <functional>

// Every component logs under its own category "com.marbletab.app.<Category>":
//   in a .cpp file:  TOVAN_LOGGING_CATEGORY(lcCapture, "ClipboardManager")
//   then:            qCInfo(lcCapture) << "…";
#define TOVAN_LOGGING_CATEGORY(name, category) \
    Q_LOGGING_CATEGORY(name, "com.marbletab.app." category)

namespace platform {

// The plain "Component: message" lines some services print to standard output.
// Tests redirect them with a LineCapture instead of scraping stdout.
void printLine(const QString& line);

// While alive, every printLine() goes to the given sink instead of stdout (innermost wins).
class LineCapture {
public:
    explicit LineCapture(std::function<void(const QString&)> sink);
    ~LineCapture();
    LineCapture(const LineCapture&) = delete;
    LineCapture& operator=(const LineCapture&) = delete;

private:
    std::function<void(const QString&)> previous_;
};

} // namespace platform
