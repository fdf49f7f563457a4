#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace platform {

// Reads the CLIPBOARD selection of another X client with hard deadlines, on the platform's
// private connection. Qt's own reader waits up to five seconds per request for an owner that
// never answers; this one gives up after `responseTimeoutMs` without an answer and after
// `totalTimeoutMs` for one whole transfer (INCR included).
class X11SelectionReader {
public:
    struct Limits {
        int responseTimeoutMs = 250;
        int totalTimeoutMs = 2000;
        qint64 maxBytes = qint64(512) * 1024 * 1024;
    };

    explicit X11SelectionReader(Limits limits);
    X11SelectionReader();

    // False without an X display.
    static bool isAvailable();
    // True when some client owns the selection.
    static bool hasOwner();

    // The owner's target names (TARGETS); nullopt on timeout, refusal or no owner.
    std::optional<QStringList> targets();
    // The data for one target; nullopt when absent, refused, too large or not in time.
    std::optional<QByteArray> read(const QString& target);

    // Whether the last call gave up because the owner did not answer in time.
    bool lastReadTimedOut() const { return timedOut_; }

    const Limits& limits() const { return limits_; }

private:
    struct Reply {
        QByteArray data;
        QString type;
        int format = 0;
    };
    std::optional<Reply> convert(const char* target);

    Limits limits_;
    bool timedOut_ = false;
};

} // namespace platform
