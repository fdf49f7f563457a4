/*
 * Decides from fixed tables whether an address or a host name counts as public. An IPv4 address
 * passes unless a refused range holds it; an IPv6 address must lie in 2000::/3 and outside the
 * ranges refused there. An IPv6 address that carries an IPv4 one is unwrapped and judged again as
 * IPv4. Host names are compared as text only, so a name that passes says nothing about the address
 * it resolves to.
 */
#include "Marbletab/Services/PublicNetwork.h"

#include <QList>
#include <QPair>
#include <QStringList>

#include <algorithm>
#include <optional>

namespace {

using Subnet = QPair<QHostAddress, int>;

Subnet subnet(const char* text)
{
    return QHostAddress::parseSubnet(QLatin1String(text));
}

const QList<Subnet>& refusedIPv4()
{
    static const QList<Subnet> ranges{
        subnet("0.0.0.0/8"),       subnet("10.0.0.0/8"),      subnet("100.64.0.0/10"),   subnet("127.0.0.0/8"),
        subnet("169.254.0.0/16"),  subnet("172.16.0.0/12"),   subnet("192.0.0.0/24"),    subnet("192.0.2.0/24"),
        subnet("192.88.99.0/24"),  subnet("192.168.0.0/16"),  subnet("198.18.0.0/15"),   subnet("198.51.100.0/24"),
        subnet("203.0.113.0/24"),  subnet("224.0.0.0/4"),     subnet("240.0.0.0/4"),
    };
    return ranges;
}

// Global unicast (2000::/3) is public but for these; everything outside it (loopback, link-local,
// unique-local, site-local, multicast, discard, local NAT64) is not.
const QList<Subnet>& refusedGlobalIPv6()
{
    static const QList<Subnet> ranges{
        subnet("2001::/23"),     // protocol assignments, Teredo among them
        subnet("2001:db8::/32"), // documentation
        subnet("2002::/16"),     // 6to4
        subnet("3fff::/20"),     // documentation
    };
    return ranges;
}

bool isIn(const QHostAddress& address, const QList<Subnet>& ranges)
{
    return std::any_of(ranges.begin(), ranges.end(),
                       [&](const Subnet& range) { return address.isInSubnet(range); });
}

// The IPv4 address inside an IPv4-mapped (::ffff:0:0/96) or NAT64 (64:ff9b::/96) address.
std::optional<QHostAddress> embeddedIPv4(const QHostAddress& address)
{
    static const Subnet mapped = subnet("::ffff:0:0/96");
    static const Subnet nat64 = subnet("64:ff9b::/96");
    if (!address.isInSubnet(mapped) && !address.isInSubnet(nat64))
        return std::nullopt;
    const Q_IPV6ADDR bytes = address.toIPv6Address();
    return QHostAddress(quint32(bytes[12]) << 24 | quint32(bytes[13]) << 16 | quint32(bytes[14]) << 8 | bytes[15]);
}

} // namespace

bool PublicNetwork::contains(const QHostAddress& address)
{
    switch (address.protocol()) {
    case QAbstractSocket::IPv4Protocol:
        return !isIn(address, refusedIPv4());
    case QAbstractSocket::IPv6Protocol: {
        if (const std::optional<QHostAddress> inner = embeddedIPv4(address))
            return contains(*inner);
        static const Subnet globalUnicast = subnet("2000::/3");
        return address.isInSubnet(globalUnicast) && !isIn(address, refusedGlobalIPv6());
    }
    // A null address has neither protocol and is refused.
    default:
        return false;
    }
}

bool PublicNetwork::mayName(const QString& host)
{
    static const QStringList reserved{
        QStringLiteral("test"),        QStringLiteral("example"),     QStringLiteral("invalid"),
        QStringLiteral("localhost"),   QStringLiteral("example.com"), QStringLiteral("example.net"),
        QStringLiteral("example.org"),
    };
    QString name = host.toLower();
    if (name.endsWith(u'.')) // the fully qualified form
        name.chop(1);
    return std::none_of(reserved.begin(), reserved.end(), [&name](const QString& domain) {
        // The dot test keeps whole labels: "a.example.com" is refused, but "myexample.com" has a
        // "y" before the suffix and passes. Equality is tested first, so the name is longer than
        // the domain here and the index cannot be negative.
        return name == domain || (name.endsWith(domain) && name.at(name.size() - domain.size() - 1) == u'.');
    });
}
