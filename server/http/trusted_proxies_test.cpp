/*
 * Checks the proxy rules through the public interface with tables of cases: which addresses a
 * configured list covers, which address is taken as the client, and when a forwarded scheme
 * counts. Each test parses its own list, so none depends on another or on their order.
 */
#include "http/trusted_proxies.hpp"

#include <gtest/gtest.h>

namespace orbela::http {
namespace {

TEST(TrustedProxies, NetworksMatchByPrefixForBothFamilies) {
  auto proxies = TrustedProxies::parse({"10.0.0.0/8", "192.168.1.7", "fd00::/8", "::1", "172.16.0.0/12"});
  // ASSERT ends the test here when parsing fails, because the loop below dereferences the result.
  ASSERT_TRUE(proxies) << proxies.error();
  struct Case {
    const char* address;
    bool trusted;
  };
  const Case cases[] = {
      {"10.0.0.1", true},       {"10.255.255.255", true}, {"11.0.0.1", false},        {"192.168.1.7", true},
      {"192.168.1.8", false},   {"fd12::1", true},        {"fe80::1", false},         {"::1", true},
      {"::2", false},           {"172.31.0.1", true},     {"172.32.0.1", false},      {"::ffff:10.1.2.3", true},
      {"not an address", false}, {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(proxies->trusts(c.address), c.trusted) << c.address;
  EXPECT_FALSE(TrustedProxies().trusts("127.0.0.1")) << "none configured: none trusted";
  EXPECT_TRUE(TrustedProxies::parse({"0.0.0.0/0"})->trusts("203.0.113.9"));
  // The /0 is stored as the 96 bits of the IPv4-mapped prefix, which 2001:db8::1 lacks.
  EXPECT_FALSE(TrustedProxies::parse({"0.0.0.0/0"})->trusts("2001:db8::1")) << "an IPv4 network holds no IPv6 address";
  // Among these are a host name, prefixes just past 32 and 128, and a slash with no number after
  // it.
  for (const char* bad : {"proxy.example.com", "10.0.0.0/33", "::/129", "10.0.0.0/", "1.2.3.4/-1", "fe80::1%eth0"}) {
    EXPECT_FALSE(TrustedProxies::parse({bad})) << bad;
  }
}

TEST(TrustedProxies, TheClientIsTheRightMostForwardedAddressThatIsNoTrustedProxy) {
  auto proxies = *TrustedProxies::parse({"10.0.0.0/8", "127.0.0.1"});
  struct Case {
    const char* peer;
    const char* forwarded_for;
    const char* client;
  };
  const Case cases[] = {
      {"127.0.0.1", "203.0.113.5", "203.0.113.5"},
      {"127.0.0.1", "198.51.100.1, 203.0.113.5", "203.0.113.5"},      // only the nearest untrusted hop counts
      {"127.0.0.1", "203.0.113.5, 10.0.0.2,10.0.0.3", "203.0.113.5"},  // trusted hops are passed over
      {"127.0.0.1", "10.0.0.2, 10.0.0.3", "10.0.0.2"},                 // all trusted: the farthest
      {"127.0.0.1", "203.0.113.5, garbage", "127.0.0.1"},              // unreadable: the peer stands
      {"127.0.0.1", "garbage, 10.0.0.2", "10.0.0.2"},
      {"127.0.0.1", "", "127.0.0.1"},
      {"127.0.0.1", "2001:db8::7", "2001:db8::7"},
      {"127.0.0.1", "[2001:db8::7]", "2001:db8::7"},
      {"127.0.0.1", "::ffff:203.0.113.5", "203.0.113.5"},
      {"203.0.113.9", "198.51.100.1", "203.0.113.9"},  // an untrusted peer's header is ignored
  };
  for (const auto& c : cases) {
    EXPECT_EQ(proxies.client_address(c.peer, c.forwarded_for), c.client) << c.peer << " / " << c.forwarded_for;
  }
}

TEST(TrustedProxies, HttpsCountsOnlyFromATrustedPeersNearestValue) {
  auto proxies = *TrustedProxies::parse({"127.0.0.1"});
  EXPECT_TRUE(proxies.forwarded_https("127.0.0.1", "https"));
  // Covers two rules at once: the right-most value decides, and letter case does not matter.
  EXPECT_TRUE(proxies.forwarded_https("127.0.0.1", "http, HTTPS"));
  EXPECT_FALSE(proxies.forwarded_https("127.0.0.1", "https, http"));
  EXPECT_FALSE(proxies.forwarded_https("127.0.0.1", ""));
  // Begins like https but has six characters, so a comparison of the first five alone would accept
  // it.
  EXPECT_FALSE(proxies.forwarded_https("127.0.0.1", "httpsx"));
  EXPECT_FALSE(proxies.forwarded_https("203.0.113.9", "https"));
}

}  // namespace
}  // namespace orbela::http
