// The link preview service and its network fetcher, against loopback HTTP and HTTPS servers
// started by the tests; no test asks the system's resolver about a name.
#include "Marbletab/Services/LinkMetadataFetcher.h"
#include "Marbletab/Services/LinkPreviewManager.h"
#include "Marbletab/Services/PublicNetwork.h"
#include "Marbletab/Views/Rows/LinkPreviewView.h"
#include "Platform/Logging.h"
#include "Platform/UserDefaults.h"
#include "TestHttpServer.h"
#include "support/WaitUntil.h"

#include <QCoreApplication>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

using namespace std::chrono_literals;
using Response = TestHttpServer::Response;
using Request = TestHttpServer::Request;

namespace {

const QByteArray pageHTML = R"(<!doctype html><html><head>
<meta charset="utf-8"><title>  Quarterly
   report </title>
<meta property="og:description" content="Numbers for Q3">
<link rel="icon" href="/favicon.ico">
</head><body><p>Body text that is never needed.</p></body></html>)";

Response html(const QByteArray& body)
{
    Response response;
    response.body = body;
    return response;
}

Response redirect(const QByteArray& location)
{
    Response response;
    response.status = 302;
    response.contentType.clear();
    response.headers.append(qMakePair(QByteArray("Location"), location));
    return response;
}

// Runs one fetch to its end.
LinkMetadataFetcher::Outcome fetchNow(LinkMetadataFetcher& fetcher, const QUrl& url)
{
    std::optional<LinkMetadataFetcher::Outcome> outcome;
    fetcher.fetch(url, [&](LinkMetadataFetcher::Outcome result) { outcome = std::move(result); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, testsupport::kPatienceMs)) << url.toString().toStdString();
    return outcome.value_or(LinkMetadataFetcher::Outcome{});
}

// The fetcher's network for tests: only this test's own server on 127.0.0.1 may be reached, and
// names (any, the reserved ones for tests included) come from a table instead of the system's
// resolver.
LinkMetadataFetcher::Dependencies testNetwork(const QHash<QString, QList<QHostAddress>>& names = {})
{
    LinkMetadataFetcher::Dependencies d;
    d.resolve = [names](const QString& host, std::function<void(QList<QHostAddress>)> done) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [done, found = names.value(host)] { done(found); }, Qt::QueuedConnection);
    };
    d.isAllowedAddress = [](const QHostAddress& address) { return address == QHostAddress(QHostAddress::LocalHost); };
    d.isAllowedName = [](const QString&) { return true; };
    return d;
}

QUrl withHost(QUrl url, const QString& host)
{
    url.setHost(host);
    return url;
}

const QHostAddress allowed(QStringLiteral("127.0.0.1"));
const QHostAddress refusedAddress(QStringLiteral("127.0.0.2"));

struct FetcherFixture : ::testing::Test {
    QByteArray httpsTarget;
    // On another loopback address, which the tests' policy refuses: it must never be asked.
    TestHttpServer refused{[](const Request&) { return html(pageHTML); }, false, refusedAddress};
    TestHttpServer http{[this](const Request& request) { return answer(request); }};
    TestHttpServer https{[this](const Request& request) {
                             if (request.path == "/to-http")
                                 return redirect(httpsTarget);
                             if (request.path == "/to-https")
                                 return redirect("/page");
                             return answer(request);
                         },
                         true};
    const QHash<QString, QList<QHostAddress>> names{
        {QStringLiteral("site.test"), {allowed}},
        {QStringLiteral("localhost"), {allowed}},
        {QStringLiteral("intranet.test"), {refusedAddress}},
        {QStringLiteral("mixed.test"), {allowed, refusedAddress}},
    };
    // The standard limits, and a short deadline for the server that never answers.
    LinkMetadataFetcher fetcher{LinkMetadataFetcher::Limits{}, testNetwork(names)};
    LinkMetadataFetcher hasty{LinkMetadataFetcher::Limits{500ms, 5, 512 * 1024}, testNetwork(names)};

    static void SetUpTestSuite() { QSslConfiguration::setDefaultConfiguration(TestHttpServer::trustingConfiguration()); }

    Response answer(const Request& request)
    {
        const QByteArray path = request.path;
        if (path == "/page")
            return html(pageHTML);
        if (path == "/og")
            return html("<html><head><title>Plain title</title><meta property=\"og:title\" content=\"Open Graph &amp; more\">"
                        "</head></html>");
        if (path == "/untitled")
            return html("<html><head></head><body>no title</body></html>");
        if (path == "/latin1") {
            Response response = html("<html><head><title>Caf\xe9 cr\xe8me</title></head></html>");
            response.contentType = "text/html; charset=ISO-8859-1";
            return response;
        }
        if (path == "/redirect")
            return redirect("/page");
        if (path == "/to-ftp")
            return redirect("ftp://127.0.0.1/file.txt");
        if (path == "/to-refused")
            return redirect(refused.url(QStringLiteral("/page")).toEncoded());
        if (path == "/to-intranet")
            return redirect(withHost(refused.url(QStringLiteral("/page")), QStringLiteral("intranet.test")).toEncoded());
        if (path.startsWith("/hop/")) // an endless chain of redirects
            return redirect("/hop/" + QByteArray::number(path.mid(5).toInt() + 1));
        if (path == "/slow") {
            Response response;
            response.hang = true;
            return response;
        }
        if (path == "/huge") {
            // A head that never ends: only the first 512 KiB may be read.
            Response response = html("<html><head><title>Huge</title>");
            response.fillerBytes = 5 * 1024 * 1024;
            return response;
        }
        if (path == "/image") {
            Response response;
            response.contentType = "image/png";
            response.body = QByteArray(2048, 'x');
            return response;
        }
        if (path == "/cookie") {
            Response response = html(pageHTML);
            response.headers.append(qMakePair(QByteArray("Set-Cookie"), QByteArray("session=secret; Path=/")));
            return response;
        }
        if (path == "/private") {
            Response response = html("<html><head><title>Sign in</title></head></html>");
            response.status = 401;
            response.headers.append(qMakePair(QByteArray("WWW-Authenticate"), QByteArray("Basic realm=\"tovan\"")));
            return response;
        }
        Response missing = html("<html><head><title>Not here</title></head></html>");
        missing.status = 404;
        return missing;
    }
};

} // namespace

TEST_F(FetcherFixture, ReadsTheTitleOfHtmlPagesAndNothingElse)
{
    struct Case {
        const char* path;
        std::optional<QString> title;
    };
    const Case cases[] = {
        {"/page", QStringLiteral("Quarterly report")},
        {"/og", QStringLiteral("Open Graph & more")},
        {"/untitled", std::nullopt},
        {"/latin1", QStringLiteral("Café crème")},
        {"/redirect", QStringLiteral("Quarterly report")},
    };
    for (const Case& c : cases) {
        const QUrl url = http.url(QString::fromLatin1(c.path));
        const LinkMetadataFetcher::Outcome outcome = fetchNow(fetcher, url);
        ASSERT_TRUE(outcome.metadata) << c.path << ": " << outcome.error.value_or(QString()).toStdString();
        EXPECT_EQ(outcome.metadata->title, c.title) << c.path;
        EXPECT_EQ(outcome.metadata->originalURL, url) << "the URL asked for, not the one redirected to";
    }
    // The page's description and icon are not fetched: one request per page, no favicon.
    for (const Request& request : http.requests())
        EXPECT_NE(request.path, "/favicon.ico");
}

TEST_F(FetcherFixture, RefusesWhatIsNotAWebPageOrOutOfBounds)
{
    struct Case {
        QUrl url;
        std::optional<QString> error; // nullopt: neither metadata nor error
        bool refused = false;         // the address's own answer, the same every time
    };
    const QString host = QStringLiteral("127.0.0.1");
    const Case cases[] = {
        {http.url("/image"), std::nullopt},
        {http.url("/slow"), host + ": timed out"},
        {http.url("/to-ftp"), host + ": redirect refused", true},
        {http.url("/hop/1"), host + ": too many redirects"},
        {http.url("/missing"), host + ": HTTP status 404"},
        {http.url("/private"), host + ": the server asks for credentials"},
        {https.url("/to-http"), host + ": redirect refused", true},
    };
    httpsTarget = http.url("/page").toEncoded();
    for (const Case& c : cases) {
        const bool slow = c.url.path() == u"/slow";
        const LinkMetadataFetcher::Outcome outcome = fetchNow(slow ? hasty : fetcher, c.url);
        EXPECT_FALSE(outcome.metadata) << c.url.toString().toStdString();
        EXPECT_EQ(outcome.error, c.error) << c.url.toString().toStdString();
        EXPECT_EQ(outcome.refused, c.refused) << c.url.toString().toStdString();
    }
    for (const Request& request : http.requests())
        EXPECT_NE(request.path, "/page") << "the redirect from https down to http was never followed";
    EXPECT_FALSE(http.requests().isEmpty());
    // Credentials are never offered: one request to the protected page.
    EXPECT_EQ(std::count_if(http.requests().begin(), http.requests().end(),
                            [](const Request& r) { return r.path == "/private"; }),
              1);
}

TEST_F(FetcherFixture, FollowsSecureRedirectsAndNeverSendsCookies)
{
    const LinkMetadataFetcher::Outcome secure = fetchNow(fetcher, https.url("/to-https"));
    ASSERT_TRUE(secure.metadata) << secure.error.value_or(QString()).toStdString();
    EXPECT_EQ(secure.metadata->title, "Quarterly report");

    ASSERT_TRUE(fetchNow(fetcher, http.url("/cookie")).metadata);
    ASSERT_TRUE(fetchNow(fetcher, http.url("/page")).metadata);
    for (const Request& request : http.requests()) {
        EXPECT_FALSE(request.headers.contains("cookie")) << request.path.toStdString();
        EXPECT_FALSE(request.headers.contains("authorization")) << request.path.toStdString();
    }
}

TEST_F(FetcherFixture, StopsReadingAHugeHeadAtTheCap)
{
    const LinkMetadataFetcher::Outcome outcome = fetchNow(fetcher, http.url("/huge"));
    ASSERT_TRUE(outcome.metadata) << outcome.error.value_or(QString()).toStdString();
    EXPECT_EQ(outcome.metadata->title, "Huge");
    ASSERT_TRUE(testsupport::waitUntil([&] { return http.openConnections() == 0; }))
        << "the client never closed the connection";
    EXPECT_LT(http.bodyBytesSent(), 5 * 1024 * 1024 / 2) << "the client stopped the 5 MB transfer early";
}

TEST_F(FetcherFixture, ConnectsOnlyToCheckedAddressesWithTheNameAsHost)
{
    // By name: the connection goes to the address that was checked; the name travels as the Host
    // and, over TLS, is the name the certificate is verified against.
    const QUrl byName = withHost(http.url(QStringLiteral("/page")), QStringLiteral("site.test"));
    const LinkMetadataFetcher::Outcome plain = fetchNow(fetcher, byName);
    ASSERT_TRUE(plain.metadata) << plain.error.value_or(QString()).toStdString();
    EXPECT_EQ(plain.metadata->originalURL, byName);
    ASSERT_FALSE(http.requests().isEmpty());
    EXPECT_EQ(http.requests().last().headers.value("host"), "site.test:" + QByteArray::number(http.port()));
    const LinkMetadataFetcher::Outcome secure
        = fetchNow(fetcher, withHost(https.url(QStringLiteral("/page")), QStringLiteral("localhost")));
    ASSERT_TRUE(secure.metadata) << secure.error.value_or(QString()).toStdString();
    EXPECT_EQ(secure.metadata->title, "Quarterly report");

    // Anything that leads to a refused address, directly or after a redirect, is never asked.
    struct Case {
        QUrl url;
        QString error;
    };
    const QString intranet = QStringLiteral("intranet.test");
    const Case cases[] = {
        {refused.url(QStringLiteral("/page")), QStringLiteral("127.0.0.2: not a public address")},
        {withHost(refused.url(QStringLiteral("/page")), intranet), QStringLiteral("intranet.test: not a public address")},
        {withHost(http.url(QStringLiteral("/page")), QStringLiteral("mixed.test")),
         QStringLiteral("mixed.test: not a public address")},
        {http.url(QStringLiteral("/to-refused")), QStringLiteral("127.0.0.1: not a public address")},
        {http.url(QStringLiteral("/to-intranet")), QStringLiteral("127.0.0.1: not a public address")},
        {withHost(http.url(QStringLiteral("/page")), QStringLiteral("nowhere.test")),
         QStringLiteral("nowhere.test: host not found")},
    };
    for (const Case& c : cases) {
        const LinkMetadataFetcher::Outcome outcome = fetchNow(fetcher, c.url);
        EXPECT_FALSE(outcome.metadata) << c.url.toString().toStdString();
        EXPECT_EQ(outcome.error, c.error) << c.url.toString().toStdString();
        EXPECT_EQ(outcome.refused, c.error.endsWith(u"not a public address")) << c.url.toString().toStdString();
    }
    EXPECT_TRUE(refused.requests().isEmpty());
}

TEST(LinkMetadataFetcherLive, NeverFetchesFromThisMachine)
{
    TestHttpServer server([](const Request&) { return html(pageHTML); });
    LinkMetadataFetcher live;
    for (const QUrl& url : {server.url(QStringLiteral("/page")), withHost(server.url(QStringLiteral("/page")),
                                                                          QStringLiteral("localhost"))}) {
        const LinkMetadataFetcher::Outcome outcome = fetchNow(live, url);
        EXPECT_FALSE(outcome.metadata) << url.toString().toStdString();
        EXPECT_EQ(outcome.error, url.host() + QStringLiteral(": not a public address"));
    }
    EXPECT_TRUE(server.requests().isEmpty());
}

// A name reserved for tests, examples or this machine never names a public host, so it is not
// looked up at all: a history full of example links (a demo, a benchmark) must not make the app
// ask the resolver, nor the network behind it, about each one. The live policy with a resolver
// that counts what it is asked and finds nothing.
TEST(LinkMetadataFetcherLive, ReservedNamesAreRefusedWithoutALookup)
{
    QStringList lookedUp;
    LinkMetadataFetcher::Dependencies live = LinkMetadataFetcher::Dependencies::live();
    live.resolve = [&lookedUp](const QString& host, std::function<void(QList<QHostAddress>)> done) {
        lookedUp.append(host);
        QMetaObject::invokeMethod(QCoreApplication::instance(), [done] { done({}); }, Qt::QueuedConnection);
    };
    struct Case {
        const char* url;
        bool reserved;
    };
    const Case cases[] = {
        {"https://docs.example.org/p1", true},    {"http://www.example.com/", true},
        {"https://git.example.net/a?q=1", true},  {"https://example.org", true},
        {"https://news.EXAMPLE.org./x", true},    {"https://site.test/", true},
        {"https://a.b.example/", true},           {"https://x.invalid/", true},
        {"http://localhost:8080/", true},         {"http://app.localhost/", true},
        {"https://myexample.com/", false},        {"https://example.com.evil.net/", false},
        {"https://example.co/", false},           {"https://test.org/", false},
    };
    for (const Case& c : cases) {
        lookedUp.clear();
        LinkMetadataFetcher fetcher(LinkMetadataFetcher::Limits{}, live);
        const QUrl url(QString::fromLatin1(c.url));
        const LinkMetadataFetcher::Outcome outcome = fetchNow(fetcher, url);
        EXPECT_EQ(lookedUp.isEmpty(), c.reserved) << c.url;
        EXPECT_EQ(outcome.refused, c.reserved) << c.url;
        EXPECT_EQ(outcome.error, url.host() + (c.reserved ? QStringLiteral(": not a public address")
                                                         : QStringLiteral(": host not found")))
            << c.url;
    }

    // Nor is a reserved name a redirect leads to.
    TestHttpServer server([](const Request&) { return redirect("http://docs.example.org/page"); });
    live.isAllowedAddress = [](const QHostAddress& address) { return address == QHostAddress(QHostAddress::LocalHost); };
    lookedUp.clear();
    LinkMetadataFetcher fetcher(LinkMetadataFetcher::Limits{}, live);
    const LinkMetadataFetcher::Outcome redirected = fetchNow(fetcher, server.url(QStringLiteral("/page")));
    EXPECT_TRUE(lookedUp.isEmpty()) << lookedUp.join(u' ').toStdString();
    EXPECT_TRUE(redirected.refused);
    EXPECT_EQ(redirected.error, QStringLiteral("127.0.0.1: not a public address"));
}

TEST(PublicNetwork, RefusesLocalPrivateAndSpecialAddresses)
{
    const char* refusedAddresses[] = {
        "127.0.0.1",     "127.255.0.9",     "0.0.0.0",        "10.1.2.3",        "172.16.0.1",   "172.31.255.254",
        "192.168.1.1",   "169.254.169.254", "100.64.0.1",     "100.127.255.254", "224.0.0.251",  "239.255.255.250",
        "255.255.255.255", "240.0.0.1",     "192.0.2.7",      "198.18.0.1",      "203.0.113.9",  "::1",
        "::",            "fe80::1",         "fc00::1",        "fd12:3456::1",    "fec0::1",      "ff02::1",
        "::ffff:127.0.0.1", "::ffff:10.0.0.1", "64:ff9b::a9fe:a9fe", "2001:db8::1", "2002:c0a8:101::1",
        "2001:0:4136:e378::1", "100::1",
    };
    for (const char* text : refusedAddresses)
        EXPECT_FALSE(PublicNetwork::contains(QHostAddress(QString::fromLatin1(text)))) << text;
    const char* publicAddresses[] = {
        "93.184.216.34", "1.1.1.1", "172.15.255.255", "172.32.0.1", "100.128.0.1", "169.255.0.1",
        "2606:4700:4700::1111", "2a00:1450:4001:80b::200e", "::ffff:93.184.216.34", "64:ff9b::5db8:d822",
    };
    for (const char* text : publicAddresses)
        EXPECT_TRUE(PublicNetwork::contains(QHostAddress(QString::fromLatin1(text)))) << text;
    EXPECT_FALSE(PublicNetwork::contains(QHostAddress()));
}

TEST(LinkMetadataFetcherRules, SchemesRedirectsAndTitles)
{
    struct Case {
        const char* url;
        bool fetchable;
    };
    const Case urls[] = {
        {"https://example.org/a", true},   {"http://example.org", true},       {"HTTP://example.org", true},
        {"ftp://example.org/f", false},     {"file:///etc/passwd", false},      {"javascript:alert(1)", false},
        {"https://user:pw@example.org", false}, {"https://user@example.org", false}, {"example.org", false},
        {"mailto:a@example.org", false},    {"", false},
    };
    for (const Case& c : urls)
        EXPECT_EQ(LinkMetadataFetcher::isFetchable(QUrl(QString::fromLatin1(c.url))), c.fetchable) << c.url;

    const QUrl https("https://a.example/"), http("http://a.example/");
    EXPECT_TRUE(LinkMetadataFetcher::isRedirectAllowed(http, https));
    EXPECT_TRUE(LinkMetadataFetcher::isRedirectAllowed(http, http));
    EXPECT_TRUE(LinkMetadataFetcher::isRedirectAllowed(https, https));
    EXPECT_FALSE(LinkMetadataFetcher::isRedirectAllowed(https, http));
    EXPECT_FALSE(LinkMetadataFetcher::isRedirectAllowed(http, QUrl("file:///etc/passwd")));

    EXPECT_EQ(LinkMetadataFetcher::pageTitle("<title>a <b>b</b>\n c</title>"), "a <b>b</b> c")
        << "a title is text, never markup";
    EXPECT_EQ(LinkMetadataFetcher::pageTitle("<meta charset=\"windows-1252\"><title>\x93quoted\x94</title>"),
              QString::fromUtf8("“quoted”"));
    EXPECT_EQ(LinkMetadataFetcher::pageTitle("<meta http-equiv=\"Content-Type\" content=\"text/html; CHARSET = koi8-r\">"
                                             "<title>\xf0\xd2\xc9\xd7\xc5\xd4</title>"),
              QString::fromUtf8("Привет"));
    EXPECT_EQ(LinkMetadataFetcher::pageTitle("<meta property=\"OG:title\" content=\"Shared\"><title>Own</title>"), "Shared");
    EXPECT_EQ(LinkMetadataFetcher::pageTitle("<html><head><title>   </title></head>"), std::nullopt);
}

// --- The service, over a fetcher the test answers by hand -----------------------------------

namespace {

struct ManagerFixture : ::testing::Test {
    QTemporaryDir dir;
    platform::UserDefaults defaults{dir.filePath("defaults.json")};
    QList<QUrl> fetched;
    QList<LinkMetadataFetcher::Completion> pending;
    QStringList printed;
    platform::LineCapture capture{[this](const QString& line) { printed.append(line); }};
    qint64 uptimeMs = 1'000'000;

    std::unique_ptr<LinkPreviewManager> makeManager(LinkPreviewManager::Bounds bounds = {})
    {
        LinkPreviewManager::Dependencies d;
        d.defaults = &defaults;
        d.uptimeMs = [this] { return uptimeMs; };
        d.bounds = bounds;
        d.fetch = [this](const QUrl& url, LinkMetadataFetcher::Completion completion) {
            fetched.append(url);
            pending.append(std::move(completion));
        };
        return std::make_unique<LinkPreviewManager>(d);
    }

    // Asks and returns what the completion got at once (nullopt when it has not answered yet).
    static std::optional<std::optional<LinkMetadata>> ask(LinkPreviewManager& manager, const QString& url)
    {
        // Later answers land in a value the completion owns.
        auto answer = std::make_shared<std::optional<std::optional<LinkMetadata>>>();
        manager.fetchMetadata(url, [answer](std::optional<LinkMetadata> metadata) { *answer = std::move(metadata); });
        return *answer;
    }
};

} // namespace

TEST_F(ManagerFixture, FetchesOnceCachesForGoodAndPersists)
{
    auto manager = makeManager();
    const QString url = QStringLiteral("https://example.org/report");
    EXPECT_FALSE(ask(*manager, url).has_value()) << "the first request waits for the fetch";
    const auto second = ask(*manager, url);
    ASSERT_TRUE(second.has_value());
    EXPECT_FALSE(second->has_value()) << "a second request while in flight gets no value at once";
    ASSERT_EQ(fetched.size(), 1);

    std::optional<LinkMetadata> delivered;
    manager->fetchMetadata(QStringLiteral("https://other.example/"), [&](std::optional<LinkMetadata> m) { delivered = m; });
    pending[1]({LinkMetadataFetcher::Metadata{std::nullopt, QUrl("https://other.example/")}, std::nullopt});
    ASSERT_TRUE(delivered);
    EXPECT_EQ(delivered->siteName, "other.example");
    EXPECT_FALSE(delivered->title);

    pending[0]({LinkMetadataFetcher::Metadata{QStringLiteral("Report"), QUrl(url)}, std::nullopt});
    EXPECT_FALSE(manager->isFetching(url));
    const auto cached = ask(*manager, url);
    ASSERT_TRUE(cached && *cached);
    EXPECT_EQ((*cached)->title, "Report");
    EXPECT_EQ(fetched.size(), 2);

    // A page without a title persists only "url" and "siteName"; a relaunch answers from the store.
    const QByteArray stored = defaults.data("linkPreviewCache").value_or(QByteArray());
    EXPECT_TRUE(stored.contains(R"("https://other.example/":{"url":"https://other.example/","siteName":"other.example"})"))
        << stored.toStdString();
    auto relaunched = makeManager();
    const auto afterRelaunch = ask(*relaunched, url);
    ASSERT_TRUE(afterRelaunch && *afterRelaunch);
    EXPECT_EQ((*afterRelaunch)->title, "Report");
    EXPECT_EQ(fetched.size(), 2) << "a cached URL never touches the network";

    relaunched->clearCache();
    EXPECT_EQ(defaults.data("linkPreviewCache"), QByteArray("{}"));
    EXPECT_TRUE(relaunched->cache().isEmpty());
}

TEST_F(ManagerFixture, RefusesNonWebAddressesWithoutFetching)
{
    auto manager = makeManager();
    for (const QString& url : {QString(), QStringLiteral("not a url"), QStringLiteral("ftp://example.org/file"),
                               QStringLiteral("file:///etc/passwd"), QStringLiteral("javascript:alert(1)"),
                               QStringLiteral("https://user:secret@example.org/")}) {
        const auto answer = ask(*manager, url);
        ASSERT_TRUE(answer.has_value()) << url.toStdString();
        EXPECT_FALSE(answer->has_value());
        EXPECT_FALSE(manager->isFetching(url));
    }
    EXPECT_TRUE(fetched.isEmpty());
}

TEST_F(ManagerFixture, FailuresAreReportedByHostAndRememberedForAWhile)
{
    auto manager = makeManager();
    const QString url = QStringLiteral("https://example.org/private?token=abc");
    ask(*manager, url);
    pending[0]({std::nullopt, QStringLiteral("example.org: timed out")});
    EXPECT_EQ(printed, QStringList{"LinkPreviewManager: Error fetching metadata: example.org: timed out"});
    EXPECT_FALSE(manager->isFetching(url));
    EXPECT_TRUE(manager->cache().isEmpty());

    // Every showing of the link asks again: within the hour it is answered at once, unfetched.
    uptimeMs += LinkPreviewManager::failureMemoryMs - 1;
    const auto remembered = ask(*manager, url);
    ASSERT_TRUE(remembered.has_value());
    EXPECT_FALSE(remembered->has_value());
    EXPECT_EQ(fetched.size(), 1);
    uptimeMs += 1;
    EXPECT_FALSE(ask(*manager, url).has_value()) << "an hour later it is fetched again";
    ASSERT_EQ(fetched.size(), 2);
    pending[1]({std::nullopt, std::nullopt}); // neither metadata nor error: silent, and not held against it
    EXPECT_EQ(printed.size(), 1);
    EXPECT_FALSE(ask(*manager, url).has_value());
    EXPECT_EQ(fetched.size(), 3);

    // An address the fetcher refuses is not asked about again until the next launch.
    const QString intranet = QStringLiteral("https://router.example/");
    ask(*manager, intranet);
    pending[3]({std::nullopt, QStringLiteral("router.example: not a public address"), true});
    uptimeMs += 10 * LinkPreviewManager::failureMemoryMs;
    ASSERT_TRUE(ask(*manager, intranet).has_value());
    EXPECT_EQ(fetched.size(), 4);
    auto relaunched = makeManager();
    EXPECT_FALSE(ask(*relaunched, intranet).has_value());
    EXPECT_EQ(fetched.size(), 5);
}

TEST_F(ManagerFixture, TitlesAreFoldedCutAndFreeOfReorderingControls)
{
    const QString huge = QStringLiteral("Title ") + QString(524'263, QLatin1Char('x'));
    const struct {
        QString fetched;
        std::optional<QString> kept;
    } cases[] = {
        {QStringLiteral("abc\u202Efdp.exe\u202C"), QStringLiteral("abcfdp.exe")},
        {QStringLiteral("\u2067evil\u2069 \u200F\u061C\u200Emark \u202Bx\u202A\u202D\u206A"), QStringLiteral("evil mark x")},
        {QStringLiteral("a\u0000b\u0007  \t c"), QStringLiteral("ab c")},
        {QStringLiteral("\u202E \u202C"), std::nullopt},
        {QStringLiteral("Caf\u00e9 \U0001F600 \u05E9\u05DC\u05D5\u05DD"), QStringLiteral("Caf\u00e9 \U0001F600 \u05E9\u05DC\u05D5\u05DD")},
        {huge, QStringLiteral("Title ") + QString(LinkMetadata::maxTitleLength - 7, QLatin1Char('x')) + QChar(0x2026)},
        // A cut never splits a character in two.
        {QString(LinkMetadata::maxTitleLength - 2, QLatin1Char('a')) + QStringLiteral("\U0001F600\U0001F600"),
         QString(LinkMetadata::maxTitleLength - 2, QLatin1Char('a')) + QChar(0x2026)},
    };
    auto manager = makeManager();
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const QString url = QStringLiteral("https://example.org/%1").arg(i);
        ask(*manager, url);
        pending[i]({LinkMetadataFetcher::Metadata{cases[i].fetched, QUrl(url)}, std::nullopt});
        EXPECT_EQ(manager->cache().value(url).title, cases[i].kept) << i;
    }
    // A record kept by an earlier version is held to the same rules when it is read.
    LinkMetadata::Cache old{{QStringLiteral("https://old.example/"),
                             {QStringLiteral("https://old.example/"), QStringLiteral("abc\u202Efdp.exe\u202C"), {}, {}, {}}}};
    defaults.set(QStringLiteral("linkPreviewCache"), LinkMetadata::encodeCache(old));
    EXPECT_EQ(makeManager()->cache().value(QStringLiteral("https://old.example/")).title, QStringLiteral("abcfdp.exe"));
}

TEST_F(ManagerFixture, TheCacheStaysWithinItsBoundsAndTheSettingsStayReadable)
{
    // Seven pages with titles of half a megabyte once made a settings file the next launch
    // refused, taking every setting with it.
    defaults.set(QStringLiteral("excludedApps"), QStringLiteral("KeePassXC"));
    auto manager = makeManager();
    const QString huge(524'269, QLatin1Char('T'));
    for (int i = 0; i < 7; ++i) {
        const QString url = QStringLiteral("https://pages.example/%1").arg(i);
        ask(*manager, url);
        pending.last()({LinkMetadataFetcher::Metadata{huge, QUrl(url)}, std::nullopt});
    }
    platform::UserDefaults relaunched(defaults.filePath());
    EXPECT_FALSE(relaunched.lastQuarantinedFile());
    EXPECT_EQ(relaunched.string(QStringLiteral("excludedApps")), QStringLiteral("KeePassXC"));
    EXPECT_EQ(makeManager()->cache().size(), 7);

    // Many links: the oldest records go first, by count and by bytes; a record larger than its
    // own bound is answered and not kept.
    const LinkPreviewManager::Bounds small{.entries = 20, .bytes = 8 * 1024, .recordBytes = 2 * 1024};
    manager = makeManager(small);
    const auto fetchMany = [&](int count, int urlLength) {
        for (int i = 0; i < count; ++i) {
            const QString url = QStringLiteral("https://many.example/%1/").arg(i).leftJustified(urlLength, QLatin1Char('x'));
            ask(*manager, url);
            pending.last()({LinkMetadataFetcher::Metadata{QStringLiteral("Page %1").arg(i), QUrl(url)}, std::nullopt});
        }
    };
    fetchMany(small.entries + 10, 0);
    EXPECT_EQ(manager->cache().size(), small.entries);
    EXPECT_FALSE(manager->cache().contains(QStringLiteral("https://many.example/9/")));
    EXPECT_TRUE(manager->cache().contains(QStringLiteral("https://many.example/10/")));
    fetchMany(20, 700); // records of about 1.5 kB
    const QByteArray stored = defaults.data(QStringLiteral("linkPreviewCache")).value_or(QByteArray());
    EXPECT_LE(stored.size(), small.bytes);
    EXPECT_GT(stored.size(), small.bytes - 2 * small.recordBytes);
    EXPECT_TRUE(manager->cache().value(QStringLiteral("https://many.example/19/").leftJustified(700, QLatin1Char('x'))).title);
    EXPECT_EQ(makeManager(small)->cache().size(), manager->cache().size()) << "read back within the same bounds";

    const QString enormous = QStringLiteral("https://enormous.example/") + QString(1000, QLatin1Char('q'));
    std::optional<LinkMetadata> answered;
    manager->fetchMetadata(enormous, [&](std::optional<LinkMetadata> m) { answered = m; });
    pending.last()({LinkMetadataFetcher::Metadata{QStringLiteral("Enormous"), QUrl(enormous)}, std::nullopt});
    ASSERT_TRUE(answered);
    EXPECT_EQ(answered->title, QStringLiteral("Enormous"));
    EXPECT_FALSE(manager->cache().contains(enormous));
}

TEST_F(ManagerFixture, UnreadableStoreStartsEmptyAndPruningKeepsLiveLinks)
{
    defaults.set("linkPreviewCache", QByteArray(R"({"https://a.example/":{"title":"no url"}})"));
    auto manager = makeManager();
    EXPECT_TRUE(manager->cache().isEmpty());
    ask(*manager, QStringLiteral("https://b.example/"));
    pending[0]({LinkMetadataFetcher::Metadata{QStringLiteral("B"), QUrl("https://b.example/")}, std::nullopt});
    ask(*manager, QStringLiteral("https://c.example/"));
    pending[1]({LinkMetadataFetcher::Metadata{QStringLiteral("C"), QUrl("https://c.example/")}, std::nullopt});
    auto decoded = LinkMetadata::decodeCache(defaults.data("linkPreviewCache").value_or(QByteArray()));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded.value().size(), 2);

    manager->pruneCache({QStringLiteral("https://c.example/")});
    EXPECT_EQ(manager->cache().keys(), QStringList{"https://c.example/"});
    decoded = LinkMetadata::decodeCache(defaults.data("linkPreviewCache").value_or(QByteArray()));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded.value().keys(), QStringList{"https://c.example/"});
}

TEST(LinkMetadataCoding, ReadsRecordsStrictlyAsOneDocument)
{
    const auto good = LinkMetadata::decodeCache(
        R"({"u":{"url":"u","title":null,"siteName":"s","extra":1},"v":{"url":"v","description":"d","imageURL":"i"}})");
    ASSERT_TRUE(good);
    EXPECT_EQ(good.value().value("u"), (LinkMetadata{"u", std::nullopt, std::nullopt, std::nullopt, QStringLiteral("s")}));
    EXPECT_EQ(good.value().value("v").description, "d");
    for (const char* bad : {R"({"u":{"title":"t"}})", R"({"u":{"url":1}})", R"({"u":{"url":"u","title":2}})", "[]", "{"})
        EXPECT_FALSE(LinkMetadata::decodeCache(bad)) << bad;
}

// --- The card ------------------------------------------------------------------------------

TEST(LinkPreviewCard, SiteTextAndOpenButtonSchemes)
{
    LinkPreviewView card(QStringLiteral("https://docs.example.org/guide"));
    EXPECT_EQ(card.face(), LinkPreviewView::Face::loading);
    card.setResult(LinkMetadata{card.url(), QStringLiteral("Guide"), std::nullopt, std::nullopt, QStringLiteral("docs")});
    EXPECT_EQ(card.face(), LinkPreviewView::Face::preview);
    EXPECT_EQ(card.siteText(), "docs");
    card.setResult(LinkMetadata{card.url(), {}, {}, {}, {}});
    EXPECT_EQ(card.siteText(), "docs.example.org");
    LinkPreviewView hostless(QStringLiteral("mailto:someone@example.org"));
    hostless.setResult(LinkMetadata{hostless.url(), {}, {}, {}, {}});
    EXPECT_EQ(hostless.siteText(), "Link");
    LinkPreviewView failed(QStringLiteral("https://example.org"));
    failed.setResult(std::nullopt);
    EXPECT_EQ(failed.face(), LinkPreviewView::Face::fallback);

    QList<QUrl> opened;
    const LinkPreviewView::Opener opener = [&](const QUrl& url) {
        opened.append(url);
        return true;
    };
    struct Case {
        const char* url;
        bool opens;
    };
    const Case cases[] = {
        {"https://example.org/a", true},    {"http://example.org", true},       {"mailto:a@example.org", true},
        {"file:///etc/passwd", false},       {"javascript:alert(1)", false},     {"ftp://example.org", false},
        {"vscode://file/etc/passwd", false}, {"/home/user/launcher.desktop", false}, {"", false},
        {"http://exa mple.org", false},
    };
    for (const Case& c : cases) {
        opened.clear();
        EXPECT_EQ(LinkPreviewView::open(QString::fromLatin1(c.url), opener), c.opens) << c.url;
        EXPECT_EQ(opened.size(), c.opens ? 1 : 0) << c.url;
    }
}
