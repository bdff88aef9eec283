// Whose word the service takes on the client behind a connection, and the Origin a page
// behind a proxy must send.
#include "server/trusted_proxies.h"

#include <gtest/gtest.h>

namespace vornik::service {
namespace {

TEST(TrustedProxiesTest, BelievesTheForwardedAddressFromItsProxiesOnly) {
    const TrustedProxies proxies({QHostAddress("10.0.0.2"), QHostAddress("fd00::2")});
    const struct {
        const char* peer;
        QByteArray forwardedFor;
        const char* client;
    } rows[] = {
        {"10.0.0.2", "203.0.113.7", "203.0.113.7"},
        {"fd00::2", "2001:db8::7", "2001:db8::7"},
        // The proxy appends to what the client sent, which may be anything.
        {"10.0.0.2", "198.51.100.1, 203.0.113.7", "203.0.113.7"},
        {"10.0.0.2", "198.51.100.1,203.0.113.7 ", "203.0.113.7"},
        // An IPv4 socket on a dual-stack listener.
        {"::ffff:10.0.0.2", "203.0.113.7", "203.0.113.7"},
        // Without a usable address the proxy itself is counted, never nobody.
        {"10.0.0.2", "", "10.0.0.2"},
        {"10.0.0.2", "unknown", "10.0.0.2"},
        {"10.0.0.2", "203.0.113.7, ", "10.0.0.2"},
        // Anyone else's header is ignored, so that no client can pick its own address.
        {"10.0.0.3", "203.0.113.7", "10.0.0.3"},
        {"198.51.100.1", "10.0.0.2", "198.51.100.1"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.peer) + " " + row.forwardedFor.toStdString());
        const QHostAddress client = proxies.client(QHostAddress(row.peer), row.forwardedFor);
        EXPECT_TRUE(client.isEqual(QHostAddress(row.client), QHostAddress::ConvertV4MappedToIPv4))
            << client.toString().toStdString();
    }
    EXPECT_FALSE(TrustedProxies().trusts(QHostAddress("127.0.0.1")));
}

TEST(TrustedProxiesTest, WantsTheOriginThatTheBrowserAskedTheProxyFor) {
    const struct {
        const char* origin;
        const char* asked;
        QByteArray proto;
        bool matches;
    } rows[] = {
        {"http://127.0.0.1:8080", "ws://127.0.0.1:8080/ws/customer", "", true},
        {"http://[::1]:8080", "ws://[::1]:8080/ws/customer", "http", true},
        {"http://localhost:8080", "ws://localhost:8080/ws/customer", "", true},
        {"https://vornik.example.org", "ws://vornik.example.org/ws/customer", "https", true},
        {"https://vornik.example.org", "ws://vornik.example.org:443/ws/customer", "HTTPS", true},
        {"https://Vornik.Example.org", "ws://vornik.example.org/ws/customer", "https", true},
        // Another port, host or scheme than the browser used is another site.
        {"http://127.0.0.1:8081", "ws://127.0.0.1:8080/ws/customer", "", false},
        {"http://127.0.0.2:8080", "ws://127.0.0.1:8080/ws/customer", "", false},
        {"http://vornik.example.org", "ws://vornik.example.org/ws/customer", "https", false},
        {"https://vornik.example.org", "ws://vornik.example.org/ws/customer", "", false},
        {"https://vornik.example.org:8443", "ws://vornik.example.org/ws/customer", "https", false},
        // In the clear a name proves nothing: another site's name may point at the proxy.
        {"http://vornik.example.org", "ws://vornik.example.org/ws/customer", "", false},
        {"http://127.0.0.1:8080", "ws:///ws/customer", "", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.origin) + " " + row.asked + " " + row.proto.toStdString());
        EXPECT_EQ(originMatchesProxied(QUrl(row.origin), QUrl(row.asked), row.proto), row.matches);
    }
}

}  // namespace
}  // namespace vornik::service
