/*
 * Fetches the title of a linked web page. fetch() starts a Request, which resolves the host,
 * checks its addresses, connects to one of them and repeats this for each redirect. It reads the
 * body until the head ends or the size limit is reached, then parses it on a pool thread and
 * delivers on the main thread. The done_ flag is shared by all these steps: whichever ends the
 * fetch first sets it, and late lookups, timeouts and reply signals then do nothing.
 */
#include "Marbletab/Services/LinkMetadataFetcher.h"

#include "Marbletab/Services/HtmlHead/HtmlHeadReader.h"
#include "Marbletab/Services/PublicNetwork.h"
#include "Platform/LoadableModule.h"

#include <QCoreApplication>
#include <QHostInfo>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>

namespace {

bool isWebScheme(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == u"http" || scheme == u"https";
}

// Our own wording of a failed transfer: Qt's error strings repeat the whole URL, and only the
// host may reach the log.
QString failureReason(QNetworkReply::NetworkError error, int httpStatus)
{
    // Named errors come first; the HTTP status is consulted just for those without a wording here,
    // and the bare error number is the last resort.
    switch (error) {
    case QNetworkReply::ConnectionRefusedError: return QStringLiteral("connection refused");
    case QNetworkReply::RemoteHostClosedError: return QStringLiteral("connection closed by the server");
    case QNetworkReply::HostNotFoundError: return QStringLiteral("host not found");
    case QNetworkReply::TimeoutError: return QStringLiteral("timed out");
    case QNetworkReply::SslHandshakeFailedError: return QStringLiteral("secure connection failed");
    case QNetworkReply::TooManyRedirectsError: return QStringLiteral("too many redirects");
    case QNetworkReply::InsecureRedirectError:
    case QNetworkReply::ProtocolUnknownError: return QStringLiteral("redirect refused");
    case QNetworkReply::AuthenticationRequiredError:
    case QNetworkReply::ProxyAuthenticationRequiredError: return QStringLiteral("the server asks for credentials");
    default: break;
    }
    if (httpStatus == 401 || httpStatus == 407)
        return QStringLiteral("the server asks for credentials");
    if (httpStatus >= 400)
        return QStringLiteral("HTTP status %1").arg(httpStatus);
    return QStringLiteral("network error %1").arg(int(error));
}

QString collapsedWhitespace(const QString& text)
{
    return text.simplified();
}

// --- HTML ------------------------------------------------------------------------------------

struct HeadFacts {
    QString ogTitle;
    QString title;
    QString charset;
};

HeadFacts readHead(const QByteArray& utf8)
{
    // Both statics are set up on the first call. Their initialisation is thread-safe, which
    // matters because parse() gets here from pool threads.
    static platform::LoadableModule module(kHtmlHeadModule);
    static ReadHtmlHeadFunction* const readHtmlHead = module.function<ReadHtmlHeadFunction>("tovan_readHtmlHead");
    // Without the module the page simply has no title.
    if (!readHtmlHead)
        return {};
    HtmlHead head;
    readHtmlHead(utf8.constData(), size_t(utf8.size()), &head);
    // The order follows HeadFacts, where ogTitle precedes title; HtmlHead has them the other way
    // round.
    return {QString::fromStdString(head.ogTitle), QString::fromStdString(head.title), QString::fromStdString(head.charset)};
}

QString charsetOf(const QByteArray& contentType)
{
    // Takes koi8-r from both charset=koi8-r and charset="koi8-r": the opening quote is skipped and
    // the closing one ends the match.
    static const QRegularExpression pattern(QStringLiteral("charset\\s*=\\s*\"?([^\\s;\"]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    const auto match = pattern.match(QString::fromLatin1(contentType));
    return match.hasMatch() ? match.captured(1) : QString();
}

// No charset named counts as UTF-8, so such a page is not converted.
bool isUtf8Name(const QString& charset)
{
    return charset.isEmpty() || charset.compare(u"utf-8", Qt::CaseInsensitive) == 0 ||
           charset.compare(u"utf8", Qt::CaseInsensitive) == 0;
}

} // namespace

// One fetch: owns its reply, its deadline and what was read so far; answers once and goes. Each
// hop (the link, then every redirect) first finds and checks the host's addresses.
class LinkMetadataFetcher::Request : public QObject {
public:
    Request(QNetworkAccessManager& network, const Limits& limits, const Dependencies& dependencies, const QUrl& url,
            Completion completion, QObject* parent)
        : QObject(parent)
        , network_(network)
        , limits_(limits)
        , d_(dependencies)
        , originalURL_(url)
        , completion_(std::move(completion))
    {
        deadline_.setSingleShot(true);
        connect(&deadline_, &QTimer::timeout, this, [this] { fail(QStringLiteral("timed out")); });
        // One deadline spans all hops, lookups included; a redirect does not restart it.
        deadline_.start(limits.deadline);
        begin(url);
    }

    ~Request() override { dropReply(); }

private:
    void begin(const QUrl& url)
    {
        currentURL_ = url;
        const QString host = url.host(QUrl::FullyEncoded);
        // A numeric host needs no lookup or name check, but connectTo() still checks the address.
        if (QHostAddress literal; literal.setAddress(host))
            return connectTo({literal});
        // Checked before the lookup, so a refused name is not even resolved.
        if (!d_.isAllowedName(host))
            return refuse(QStringLiteral("not a public address"));
        // The lookup may answer after the request is gone, or after the deadline has already ended
        // it; the pointer covers the first case and done_ the second.
        QPointer<Request> self(this);
        d_.resolve(host, [self](QList<QHostAddress> addresses) {
            if (self && !self->done_)
                self->connectTo(addresses);
        });
    }

    void connectTo(const QList<QHostAddress>& addresses)
    {
        if (addresses.isEmpty())
            return fail(QStringLiteral("host not found"));
        // One disallowed address refuses the host, even if the first, the one connected to, would
        // pass.
        if (!std::all_of(addresses.begin(), addresses.end(), d_.isAllowedAddress))
            return refuse(QStringLiteral("not a public address"));

        // The URL carries the checked address itself. With the name left in it, the network stack
        // would resolve the host again and could get an address that was not checked.
        QUrl target = currentURL_;
        target.setHost(addresses.first().toString());
        QNetworkRequest request(target);
        // The server still has to learn which site is meant. authority() keeps an explicit port,
        // such as host:8443; user info, which it would also include, was ruled out by
        // isFetchable().
        request.setRawHeader("Host", currentURL_.authority(QUrl::FullyEncoded).toLatin1());
        // Makes the certificate be matched against the host name; otherwise it would be matched
        // against the numeric address in the URL.
        request.setPeerVerifyName(currentURL_.host(QUrl::FullyEncoded));
        // Every redirect is a new hop, checked like the first. HTTP/2 would name the address,
        // not the host, as the authority.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        // Fetches share no state: cookies are neither sent nor kept, credentials are not reused,
        // and the cache is neither read nor written.
        request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
        request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
        request.setRawHeader("Accept", "text/html");
        request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Tovan link preview"));
        reply_ = network_.get(request);
        // Bounds what Qt buffers ahead of read(), so a fast server cannot fill the memory with a
        // huge page.
        reply_->setReadBufferSize(limits_.maxBodyBytes);

        connect(reply_, &QNetworkReply::metaDataChanged, this, &Request::checkHeaders);
        connect(reply_, &QNetworkReply::readyRead, this, &Request::read);
        connect(reply_, &QNetworkReply::finished, this, &Request::finished);
    }

    void followRedirect()
    {
        // Copied first, since dropReply() clears reply_.
        const QByteArray location = reply_->rawHeader("Location");
        dropReply();
        // With a limit of 3, the third redirect is followed and the fourth fails.
        if (++redirects_ > limits_.maxRedirects)
            return fail(QStringLiteral("too many redirects"));
        // A relative target is completed from the current hop: "c" seen at /a/b leads to /a/c on
        // the same host.
        const QUrl next = currentURL_.resolved(QUrl::fromEncoded(location));
        // An empty Location would resolve to the current page, hence its own test.
        if (location.isEmpty() || !isRedirectAllowed(currentURL_, next))
            return refuse(QStringLiteral("redirect refused"));
        begin(next);
    }

    // The answer's headers: a redirect is followed, and only an HTML page is read. An error
    // status is reported when the reply finishes.
    void checkHeaders()
    {
        // Called from three places, as the headers may first be noticed by any of them; the flag
        // makes the final answer's headers count once.
        if (done_ || headersChecked_)
            return;
        const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const int code = status.toInt();
        if (!status.isValid() || code < 200)
            return; // informational
        if (code >= 300 && code < 400)
            return followRedirect();
        headersChecked_ = true;
        if (code >= 400) {
            errorStatus_ = code;
            return;
        }
        contentType_ = reply_->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        // Drops parameters: "text/html; charset=utf-8" is compared as "text/html".
        const QByteArray mime = contentType_.split(';').first().trimmed().toLower();
        if (mime != "text/html")
            return answer({}); // not a web page: nothing to preview, and nothing wrong
    }

    void read()
    {
        // checkHeaders() may drop this reply and, for a numeric host, have the next hop's reply in
        // place on return. Comparing with the remembered pointer keeps this call from reading the
        // wrong one.
        QNetworkReply* const reply = reply_;
        if (!headersChecked_)
            checkHeaders();
        if (done_ || reply_ != reply || !headersChecked_ || errorStatus_)
            return; // answered, redirected to a new hop, or nothing to read
        // With a limit of 100 bytes and 90 held, at most 10 more are taken.
        const qint64 room = limits_.maxBodyBytes - body_.size();
        // Starts 6 bytes back, the length of "</head", so a tag split between two reads is found:
        // if 100 bytes are held and end in "</he", the search starts at 94 and meets the tag at
        // 96. A mixed-case tag is not recognised; the page is then read to its end or to the
        // limit.
        const qsizetype searchFrom = std::max<qsizetype>(0, body_.size() - 6);
        body_ += reply_->read(std::max<qint64>(room, 0));
        const bool headEnded = body_.indexOf("</head", searchFrom) >= 0 || body_.indexOf("</HEAD", searchFrom) >= 0;
        if (headEnded || body_.size() >= limits_.maxBodyBytes)
            parse(); // the rest of the page is never read
    }

    void finished()
    {
        QNetworkReply* const reply = reply_;
        if (!headersChecked_)
            checkHeaders();
        if (done_ || reply_ != reply)
            return; // answered, or redirected to a new hop
        const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // An error status noted by checkHeaders() takes precedence over the one read here.
        if (reply_->error() != QNetworkReply::NoError || errorStatus_)
            return fail(failureReason(reply_->error(), errorStatus_ ? errorStatus_ : status));
        // The reply ended without a final status, so there is no page to parse.
        if (!headersChecked_)
            return fail(QStringLiteral("no page in the answer"));
        // Takes what is still buffered. A page whose head is not closed is parsed as far as it
        // came.
        read();
        if (!done_)
            parse();
    }

    // Parses off the main thread and answers on it.
    void parse()
    {
        // Stops the deadline too, so parsing does not count against it.
        stopNetwork();
        // Set before the worker starts, so nothing else can answer meanwhile. The result therefore
        // goes to deliver() directly: answer() would drop it.
        done_ = true;
        QPointer<Request> self(this);
        // The worker gets copies of the body and the content type. It merely passes the pointer
        // along; the request is touched again on the main thread.
        QThreadPool::globalInstance()->start([self, body = body_, contentType = contentType_] {
            std::optional<QString> title = pageTitle(body, contentType);
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, title = std::move(title)] {
                    if (self)
                        self->deliver({Metadata{title, self->originalURL_}, std::nullopt});
                },
                Qt::QueuedConnection);
        });
    }

    void fail(const QString& reason) { answer({std::nullopt, originalURL_.host() + QStringLiteral(": ") + reason}); }
    // A refusal is a decision made by the rules here, not a failed transfer; the third member of
    // the outcome tells the two apart.
    void refuse(const QString& reason)
    {
        answer({std::nullopt, originalURL_.host() + QStringLiteral(": ") + reason, true});
    }

    // The first answer wins and later ones are dropped. done_ is set before the network is
    // stopped, so nothing set off by stopping can answer again.
    void answer(Outcome outcome)
    {
        if (done_)
            return;
        done_ = true;
        stopNetwork();
        deliver(std::move(outcome));
    }

    void deliver(Outcome outcome)
    {
        // Moved out, so the completion cannot be called a second time from here.
        Completion completion = std::move(completion_);
        // Deferred, because this often runs inside a slot of this very object.
        deleteLater();
        if (completion)
            completion(std::move(outcome));
    }

    void stopNetwork()
    {
        deadline_.stop();
        dropReply();
    }

    void dropReply()
    {
        if (!reply_)
            return;
        // Must come before abort(), which emits finished() at once and would re-enter finished()
        // here.
        reply_->disconnect(this);
        reply_->abort();
        // Deferred, since the caller may be handling a signal of this reply.
        reply_->deleteLater();
        reply_ = nullptr;
    }

    QNetworkAccessManager& network_;
    Limits limits_;
    const Dependencies& d_;
    // Metadata and error texts refer to the link as given, not to where redirects led.
    QUrl originalURL_;
    // The hop under way, with its host name; the URL actually requested has the address instead.
    // Relative redirects and the downgrade check start from it.
    QUrl currentURL_;
    Completion completion_;
    QNetworkReply* reply_ = nullptr;
    QTimer deadline_;
    QByteArray body_;
    QByteArray contentType_;
    // Stays false through informational answers and redirects, so each new hop has its own headers
    // checked.
    bool headersChecked_ = false;
    int errorStatus_ = 0;
    int redirects_ = 0;
    bool done_ = false;
};

LinkMetadataFetcher::Dependencies LinkMetadataFetcher::Dependencies::live()
{
    Dependencies d;
    d.resolve = [](const QString& host, std::function<void(QList<QHostAddress>)> done) {
        // A failed lookup is passed on as an empty list, which connectTo() reports as "host not
        // found".
        QHostInfo::lookupHost(host, QCoreApplication::instance(), [done = std::move(done)](const QHostInfo& info) {
            done(info.error() == QHostInfo::NoError ? info.addresses() : QList<QHostAddress>{});
        });
    };
    d.isAllowedAddress = &PublicNetwork::contains;
    d.isAllowedName = &PublicNetwork::mayName;
    return d;
}

LinkMetadataFetcher::LinkMetadataFetcher(Limits limits, Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , limits_(limits)
    , d_(std::move(dependencies))
    , network_(new QNetworkAccessManager(this))
{
    // No cache object is set, so nothing is ever written to disk; no proxy, since the addresses
    // checked are the ones connected to.
    network_->setProxy(QNetworkProxy::NoProxy);
}

LinkMetadataFetcher::LinkMetadataFetcher()
    : LinkMetadataFetcher(Limits{})
{
}

LinkMetadataFetcher::~LinkMetadataFetcher() = default;

void LinkMetadataFetcher::fetch(const QUrl& url, Completion completion)
{
    if (!isFetchable(url)) {
        // Queued, so on this path the completion runs after fetch() has returned.
        QMetaObject::invokeMethod(
            this,
            [completion = std::move(completion), host = url.host()] {
                completion({std::nullopt,
                            (host.isEmpty() ? QStringLiteral("link") : host) +
                                QStringLiteral(": only web addresses are previewed"),
                            true});
            },
            Qt::QueuedConnection);
        return;
    }
    // No pointer is kept: the request deletes itself once it has delivered.
    new Request(*network_, limits_, d_, url, std::move(completion), this);
}

bool LinkMetadataFetcher::isFetchable(const QUrl& url)
{
    // A link with a user name or password in it is turned down, so no credentials from a link are
    // sent.
    return url.isValid() && isWebScheme(url) && !url.host().isEmpty() && url.userInfo().isEmpty();
}

bool LinkMetadataFetcher::isRedirectAllowed(const QUrl& from, const QUrl& to)
{
    if (!isFetchable(to))
        return false;
    // Only the step from https down to http is refused; http to http and http to https may pass.
    return !(from.scheme().compare(u"https", Qt::CaseInsensitive) == 0 &&
             to.scheme().compare(u"http", Qt::CaseInsensitive) == 0);
}

std::optional<QString> LinkMetadataFetcher::pageTitle(const QByteArray& html, const QByteArray& contentType)
{
    // Read before the charset is settled, because the page's own meta may be the one place that
    // names it.
    HeadFacts facts = readHead(html);
    // The parser reads UTF-8; a page in another charset is converted and read again.
    QString charset = charsetOf(contentType);
    // The HTTP header takes precedence over the page's meta.
    if (charset.isEmpty())
        charset = facts.charset;
    if (!isUtf8Name(charset)) {
        // For a page in koi8-r, the bytes are decoded, re-encoded as UTF-8 and parsed a second
        // time. With a charset Qt does not know, the facts of the first reading stand.
        QStringDecoder decoder(charset.toLatin1().constData());
        if (decoder.isValid())
            facts = readHead(QString(decoder(html)).toUtf8());
    }
    // The og:title is preferred to the title element; line breaks and runs of spaces become single
    // spaces.
    const QString title = collapsedWhitespace(facts.ogTitle.isEmpty() ? facts.title : facts.ogTitle);
    if (title.isEmpty())
        return std::nullopt;
    return title;
}
