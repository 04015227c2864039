// Per-client limits behind a reverse proxy: X-Forwarded-For names the client only when the connection comes from
// a trusted proxy, and then only its right-most untrusted address counts.
#include <gtest/gtest.h>

#include "tests/api/harness.hpp"

namespace orbela::apitest {
namespace {

// Signs up a new account "from" the given X-Forwarded-For; gives the status.
int sign_up(const Client& c, int n, const std::string& forwarded_for) {
  Headers headers;
  // An empty string leaves the header out altogether instead of sending it blank; the last sign-up
  // through the proxy relies on this.
  if (!forwarded_for.empty()) headers.emplace_back("X-Forwarded-For", forwarded_for);
  // Each call in a test passes its own n, so a refusal cannot come from a username already taken.
  return c.post("/api/auth/register",
                json::object{{"username", "user" + std::to_string(n) + "@example.com"}, {"password", "long enough"}},
                headers)
      .status;
}

TEST(TrustedProxy, ForwardedClientsAreCountedApartOnlyBehindATrustedProxy) {
  {
    ServerProcess direct({.args = {"--signup-attempts", "1"}});
    auto c = direct.client();
    EXPECT_EQ(sign_up(c, 1, "203.0.113.5"), 201);
    EXPECT_EQ(sign_up(c, 2, "203.0.113.6"), 429) << "an untrusted peer's header is ignored";
  }
  // The same steps run with the flag given twice and with one comma-separated variable. Each round
  // starts its own server, so no sign-up counts carry over.
  for (const auto& options : {ServerOptions{.args = {"--signup-attempts", "1", "--trusted-proxy", "127.0.0.1",
                                                      "--trusted-proxy", "10.0.0.0/8"}},
                              ServerOptions{.args = {"--signup-attempts", "1"},
                                            .env = {{"ORBELA_TRUSTED_PROXIES", "10.0.0.0/8, 127.0.0.0/8"}}}}) {
    ServerProcess proxied(options);
    auto c = proxied.client();
    EXPECT_EQ(sign_up(c, 1, "203.0.113.5"), 201);
    EXPECT_EQ(sign_up(c, 2, "203.0.113.5"), 429) << "the same client again";
    EXPECT_EQ(sign_up(c, 3, "203.0.113.6"), 201) << "another client";
    EXPECT_EQ(sign_up(c, 4, "198.51.100.1, 203.0.113.5"), 429) << "a client cannot pose as another by prepending";
    EXPECT_EQ(sign_up(c, 5, "203.0.113.7, 10.1.2.3"), 201) << "a trusted hop vouches for the one before it";
    EXPECT_EQ(sign_up(c, 6, "203.0.113.7"), 429);
    EXPECT_EQ(sign_up(c, 7, ""), 201) << "no header: the proxy itself is the client";
  }
}

TEST(TrustedProxy, AnEntryThatIsNoAddressOrNetworkStopsTheStart) {
  // A host name, prefixes beyond 32 bits for IPv4 and 128 for IPv6, an empty prefix, and one with
  // trailing text.
  for (const char* bad : {"proxy.example.com", "10.0.0.0/33", "::1/129", "10.0.0.0/", "10.0.0.1/8x"}) {
    auto flag = run_server_to_exit({"--trusted-proxy", bad});
    EXPECT_EQ(flag.status, 2) << bad;
    EXPECT_NE(flag.error_output.find(bad), std::string::npos) << flag.error_output;
    // The valid first entry shows that one bad item is enough to reject the whole list.
    auto env = run_server_to_exit({}, {{"ORBELA_TRUSTED_PROXIES", std::string("127.0.0.1,") + bad}});
    EXPECT_EQ(env.status, 2) << bad;
    EXPECT_NE(env.error_output.find("ORBELA_TRUSTED_PROXIES"), std::string::npos) << env.error_output;
  }
}

}  // namespace
}  // namespace orbela::apitest
