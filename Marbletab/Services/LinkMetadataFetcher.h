#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

class QNetworkAccessManager;

// Fetches the title of a web page for a link preview, and nothing else of it: only http and
// https URLs without user-info, no cookies sent or kept, no credentials offered, no disk cache,
// no proxy, at most a few redirects that never go from https to http, a hard deadline for the
// whole fetch, and only the head of a text/html answer (up to a byte cap, stopping after
// "</head>").
//
// A copied link must not make the app knock on doors in the user's own network (a router, an
// intranet page, a cloud metadata service): a host is fetched only when every address it
// resolves to is allowed (public, in the live policy), and a name that cannot be public (one
// reserved for tests and examples) is not even looked up. The check runs after resolving and again
// for every redirect, and the connection goes to the checked address, with the name sent as the
// Host and used for TLS, so a second lookup cannot lead it elsewhere.
class LinkMetadataFetcher : public QObject {
    Q_OBJECT
public:
    struct Limits {
        std::chrono::milliseconds deadline{10'000};
        int maxRedirects = 5;
        qint64 maxBodyBytes = 512 * 1024;
    };

    struct Dependencies {
        // Resolves a host name; `done` gets its addresses (none when it failed) on the main thread.
        std::function<void(const QString& host, std::function<void(QList<QHostAddress>)> done)> resolve;
        // Whether a fetch may connect to the address.
        std::function<bool(const QHostAddress&)> isAllowedAddress;
        // Whether a host name may be looked up at all.
        std::function<bool(const QString& host)> isAllowedName;

        // The system's resolver; public addresses only, and no lookup of reserved names.
        static Dependencies live();
    };

    // What a fetch found: the page title (absent when the page has none) and the URL that was
    // asked for.
    struct Metadata {
        std::optional<QString> title;
        QUrl originalURL;
    };
    // Either metadata, an error naming only the host ("example.org: timed out"), or neither
    // (an answer that is not a web page). `refused`: the error is the address's own (not public,
    // a redirect that may not be followed), so asking again gives the same answer.
    struct Outcome {
        std::optional<Metadata> metadata;
        std::optional<QString> error;
        bool refused = false;
    };
    using Completion = std::function<void(Outcome)>;

    // The standard limits (10 s, 5 redirects, 512 KiB) and the live network.
    LinkMetadataFetcher();
    explicit LinkMetadataFetcher(Limits limits, Dependencies dependencies = Dependencies::live(),
                                 QObject* parent = nullptr);
    ~LinkMetadataFetcher() override;

    const Limits& limits() const { return limits_; }

    // Starts a fetch; `completion` runs once, on the main thread, also for a URL that is refused
    // before any network use.
    void fetch(const QUrl& url, Completion completion);

    // http or https with a host and without user name or password.
    static bool isFetchable(const QUrl& url);
    // A redirect from `from` to `to`: fetchable, and never from https down to http.
    static bool isRedirectAllowed(const QUrl& from, const QUrl& to);
    // The page's title from the start of an HTML document: "og:title", else <title>, with white
    // space collapsed; absent when empty. `contentType` is the answer's Content-Type header,
    // whose charset (or the document's own meta charset) decides how the bytes are read.
    static std::optional<QString> pageTitle(const QByteArray& html, const QByteArray& contentType = {});

private:
    class Request;

    Limits limits_;
    Dependencies d_;
    QNetworkAccessManager* network_;
};
