#pragma once

#include <QUuid>

#include <optional>

// Ties every asynchronous paste of the overlay to the overlay session that issued it and to its
// place in that session: any later step asks isCurrent() and drops a stale request. Holds no
// timers and pastes nothing. Main thread only.
template <typename Target>
class OverlayPasteSession {
public:
    struct Request {
        QUuid sessionID;
        QUuid requestID;
        std::optional<Target> target;
    };

    // None when the overlay was opened over this program itself, and while no session is open.
    std::optional<Target> target;
    std::optional<QUuid> sessionID;
    std::optional<QUuid> requestID;

    // No request while no session is open; otherwise a new one that replaces the previous.
    std::optional<Request> beginRequest()
    {
        if (!sessionID)
            return std::nullopt;
        requestID = QUuid::createUuid();
        return Request{*sessionID, *requestID, target};
    }

    bool isCurrent(const Request& request) const
    {
        return sessionID && *sessionID == request.sessionID && requestID && *requestID == request.requestID;
    }

    // The owner's step each time the overlay is shown: a new session over `frontmost` (none when
    // it is absent or this program). Every earlier request goes stale, even for the same target.
    void open(std::optional<Target> frontmost)
    {
        target = std::move(frontmost);
        sessionID = QUuid::createUuid();
        requestID.reset();
    }

    // The owner's step when the overlay closes: every outstanding request goes stale.
    void close()
    {
        sessionID.reset();
        requestID.reset();
        target.reset();
    }
};
