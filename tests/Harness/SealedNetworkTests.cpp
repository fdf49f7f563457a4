// `make test` runs the tests through scripts/sealed.sh, in a network namespace of their own with
// only loopback up: a history that shows a public-looking link can make nothing leave the
// machine. Run any other way (ctest by hand, a system without namespaces) there is nothing to
// check, and the case says so by skipping.
#include "support/WaitUntil.h"

#include <QCoreApplication>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <optional>

namespace {

bool sealed()
{
    return qEnvironmentVariable("TOVAN_NETWORK_SEALED") == QLatin1String("1");
}

} // namespace

TEST(SealedNetwork, OnlyLoopbackIsReachable)
{
    if (!sealed())
        GTEST_SKIP() << "not run sealed from the network (scripts/sealed.sh)";

    for (const QHostAddress& address : QNetworkInterface::allAddresses())
        EXPECT_TRUE(address.isLoopback()) << "an address besides loopback: " << address.toString().toStdString();

    // A public name finds no server to ask.
    std::optional<QHostInfo> lookup;
    QHostInfo::lookupHost(QStringLiteral("example.org"), QCoreApplication::instance(), [&](const QHostInfo& info) { lookup = info; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return lookup.has_value(); })) << "the name lookup never ended";
    EXPECT_NE(lookup->error(), QHostInfo::NoError) << "example.org was found: "
                                                    << (lookup->addresses().isEmpty() ? "" : lookup->addresses().constFirst().toString().toStdString());

    // An address of another machine (TEST-NET-1) has no route: refused at once, not after a timeout.
    QTcpSocket outside;
    std::optional<QAbstractSocket::SocketError> refused;
    QObject::connect(&outside, &QAbstractSocket::errorOccurred, [&](QAbstractSocket::SocketError error) { refused = error; });
    outside.connectToHost(QHostAddress(QStringLiteral("192.0.2.1")), 80);
    ASSERT_TRUE(testsupport::waitUntil([&] { return refused.has_value() || outside.state() == QAbstractSocket::ConnectedState; }))
        << "a connection to another machine neither failed nor went through";
    EXPECT_NE(outside.state(), QAbstractSocket::ConnectedState);
    EXPECT_EQ(refused, QAbstractSocket::NetworkError) << "failed otherwise than for want of a network";

    // Loopback is up: what the tests themselves talk over.
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost)) << server.errorString().toStdString();
    QTcpSocket inside;
    inside.connectToHost(QHostAddress::LocalHost, server.serverPort());
    EXPECT_TRUE(testsupport::waitUntil([&] { return inside.state() == QAbstractSocket::ConnectedState; }))
        << "loopback is not up: " << inside.errorString().toStdString();
}
