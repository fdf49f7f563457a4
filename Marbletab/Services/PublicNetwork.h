#pragma once

#include <QHostAddress>
#include <QString>

// Whether an address is on the public internet: not loopback, private (10/8, 172.16/12,
// 192.168/16), shared (CGNAT 100.64/10), link-local (169.254/16, where cloud metadata services
// answer), multicast, reserved, documentation or benchmarking ranges, nor an IPv6 local,
// unique-local, site-local or multicast address. IPv6 forms that carry an IPv4 address (mapped,
// NAT64) are judged by that address; the other tunnelling forms (6to4, Teredo) are refused.
class PublicNetwork {
public:
    PublicNetwork() = delete;

    static bool contains(const QHostAddress& address);
    // Whether a host name may name a host on the public internet: not one of the names reserved
    // for tests, examples and this machine (.test, .example, .invalid, .localhost, example.com,
    // example.net, example.org, each with its subdomains), which are refused without a lookup.
    static bool mayName(const QString& host);
};
