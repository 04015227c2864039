// The headers every answer of the real binary carries: the content security policy of the web build's pages and
// files, no sniffing, no referrer, and HSTS only for a client that came over HTTPS through a trusted proxy.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/api/harness.hpp"

namespace orbela::apitest {
namespace {

namespace fs = std::filesystem;

// Starts the service on a small web folder and compares the security headers of its answers, one
// policy directive at a time. SetUp writes the folder, start() launches a server on it with the
// options a test adds, and directives() splits a policy into a map. The plain configuration is
// checked first, then the options for Google sign-in and a trusted proxy. Each server is a local
// of the test body, so it is gone before the fixture's directory is.
class PageHeadersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    web_ = dir_.path() / "web";
    fs::create_directories(web_ / "assets");
    std::ofstream(web_ / "index.html") << "<!doctype html><title>Orbela</title>";
    std::ofstream(web_ / "sw.js") << "self.addEventListener('fetch', () => {})";
    std::ofstream(web_ / "assets/index-3f9a1c.js") << "console.log(1)";
  }

  ServerProcess start(std::vector<std::string> args = {}) {
    // The web folder goes in front, so a test passes only the options it is about.
    args.insert(args.begin(), {"--web", web_.string()});
    return ServerProcess(ServerOptions{.args = std::move(args)});
  }

  TempDir dir_;
  fs::path web_;
};

// The directives of a policy by name: "script-src" → "'self' https://…".
std::map<std::string, std::string> directives(const std::string& policy) {
  std::map<std::string, std::string> out;
  std::size_t at = 0;
  while (at < policy.size()) {
    auto end = policy.find(';', at);
    std::string item = policy.substr(at, end == std::string::npos ? std::string::npos : end - at);
    // The last directive may lack a semicolon; moving to the end of the text then stops the loop.
    at = end == std::string::npos ? policy.size() : end + 1;
    while (!item.empty() && item.front() == ' ') item.erase(0, 1);
    auto space = item.find(' ');
    // The name ends at the first space. "script-src 'self'" gives the key "script-src" and the
    // value "'self'"; a directive without sources gets an empty value, and a repeated name keeps
    // the last one.
    out[item.substr(0, space)] = space == std::string::npos ? "" : item.substr(space + 1);
  }
  return out;
}

TEST_F(PageHeadersTest, PagesAndFilesCarryAStrictPolicyAndEveryAnswerNoSniffNoReferrer) {
  auto server = start();
  auto c = server.client();
  // "/week" and "/missing.png" match no file written by SetUp; they must carry the same policy,
  // whatever their status.
  for (const char* path : {"/", "/week", "/index.html", "/sw.js", "/assets/index-3f9a1c.js", "/missing.png"}) {
    auto res = c.get(path, {{"Accept", "text/html"}});
    auto policy = directives(res.header("content-security-policy"));
    EXPECT_EQ(policy["script-src"], "'self'") << path << ": no inline script, no other origin";
    EXPECT_EQ(policy["frame-ancestors"], "'none'") << path;
    EXPECT_EQ(policy["object-src"], "'none'") << path;
    EXPECT_EQ(policy["frame-src"], "'none'") << path << ": no Google frame without Google sign-in";
    EXPECT_EQ(policy["connect-src"], "'self' " + server.origin()) << path;
    EXPECT_EQ(policy["style-src"], "'self' 'unsafe-inline'") << path << ": styles made at run time";
    EXPECT_EQ(policy["default-src"], "'self'") << path;
  }
  // Besides pages and successful calls, this takes in a call without a token, a failed login and a
  // request with two Host headers, so refusals are held to the same headers.
  std::vector<HttpResponse> answers = {
      c.get("/"), c.get("/assets/index-3f9a1c.js"), c.get("/api/ping"), c.get("/api/me"),
      c.post("/api/auth/login", json::object{{"username", "nobody@example.com"}, {"password", "wrong one"}}),
      c.raw("GET / HTTP/1.1\r\nHost: a\r\nHost: b\r\n\r\n")};
  for (const auto& res : answers) {
    EXPECT_EQ(res.header("x-content-type-options"), "nosniff") << res.status << " " << res.body;
    EXPECT_EQ(res.header("referrer-policy"), "no-referrer") << res.status << " " << res.body;
    EXPECT_FALSE(res.has_header("strict-transport-security")) << "plain HTTP from no proxy";
  }
  auto api = directives(c.get("/api/ping").header("content-security-policy"));
  EXPECT_EQ(api["default-src"], "'none'");
  EXPECT_EQ(api["frame-ancestors"], "'none'");
}

TEST_F(PageHeadersTest, GoogleSignInOpensOnlyItsOwnScriptStyleFrameAndCalls) {
  auto server = start({"--google-client-id", "client-1.apps.example.com"});
  auto policy = directives(server.client().get("/").header("content-security-policy"));
  EXPECT_EQ(policy["script-src"], "'self' https://accounts.google.com/gsi/client");
  EXPECT_EQ(policy["style-src"], "'self' 'unsafe-inline' https://accounts.google.com/gsi/style");
  // Replaces 'none' instead of joining it, since 'none' has its meaning only when it stands alone
  // in a directive.
  EXPECT_EQ(policy["frame-src"], "https://accounts.google.com/gsi/");
  EXPECT_EQ(policy["connect-src"], "'self' " + server.origin() + " https://accounts.google.com/gsi/");
  EXPECT_EQ(policy["frame-ancestors"], "'none'");
}

TEST_F(PageHeadersTest, HstsOnlyWhenATrustedProxySaysTheClientUsedHttps) {
  const Headers https = {{"X-Forwarded-Proto", "https"}};
  {
    // Without --trusted-proxy anyone could have sent the header, so it must be ignored. The block
    // ends this server before the next one starts.
    auto server = start();
    EXPECT_FALSE(server.client().get("/", https).has_header("strict-transport-security")) << "from no proxy";
  }
  // The range covers the loopback address from which the test client connects, which makes the
  // client itself the trusted proxy.
  auto server = start({"--trusted-proxy", "127.0.0.0/8"});
  auto c = server.client();
  for (const char* path : {"/", "/api/ping"}) {
    // The age is one year in seconds: 365 × 86400 = 31536000.
    EXPECT_EQ(c.get(path, https).header("strict-transport-security"), "max-age=31536000") << path;
    EXPECT_FALSE(c.get(path).has_header("strict-transport-security")) << path;
    EXPECT_FALSE(c.get(path, {{"X-Forwarded-Proto", "http"}}).has_header("strict-transport-security")) << path;
  }
}

}  // namespace
}  // namespace orbela::apitest
