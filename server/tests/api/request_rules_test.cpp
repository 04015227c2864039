// What the real binary refuses before any handler runs: hidden files of the web folder, ambiguous framing, and
// writes to the JSON endpoints whose body is not sent as JSON.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/api/harness.hpp"

namespace orbela::apitest {
namespace {

namespace fs = std::filesystem;

// Sends requests that must be turned down for their path, their framing or their media type, and
// checks the status along with what the answer gives away. Each test starts its own server and
// puts accepted cases beside the refused ones, so a rule that refuses too much fails as well as
// one that refuses too little. The last test checks that a refusal still carries the header a
// browser needs to show it to the calling page.
TEST(RequestRules, HiddenFilesOfTheWebFolderAreNeverServed) {
  TempDir dir;
  fs::path web = dir.path() / "web";
  fs::create_directories(web / "a/.b");
  fs::create_directories(web / ".git");
  std::ofstream(web / "index.html") << "<!doctype html><title>Orbela</title>";
  std::ofstream(web / ".hidden") << "secret";
  std::ofstream(web / ".git/config") << "secret";
  std::ofstream(web / "a/.b/c.txt") << "secret";
  std::ofstream(web / "a/.b.txt") << "secret";
  std::ofstream(web / "a/visible.txt") << "shown";
  // The link has a visible name but leads to a hidden file, so judging the requested name alone is
  // not enough.
  fs::create_symlink(web / ".hidden", web / "link.txt");
  ServerProcess server({.args = {"--web", web.string()}});
  auto c = server.client();
  // "%2e" and "%2E" are encoded dots: the rule has to hold for the decoded path, in either case of
  // the hex digit.
  for (const char* path : {"/.hidden", "/.git/config", "/.git/", "/a/.b", "/a/.b/c.txt", "/a/.b.txt", "/%2ehidden",
                           "/a/%2Eb/c.txt", "/link.txt"}) {
    // A browser opening a page asks for text/html. Even then a hidden path must give 404 and not
    // index.html, whose title is searched for below.
    for (const char* accept : {"*/*", "text/html"}) {
      auto res = c.get(path, {{"Accept", accept}});
      EXPECT_EQ(res.status, 404) << path << " " << accept;
      EXPECT_EQ(res.body.find("secret"), std::string::npos) << path;
      EXPECT_EQ(res.body.find("<title>"), std::string::npos) << path << ": not the page either";
    }
  }
  EXPECT_EQ(c.get("/a/visible.txt").body, "shown");
}

TEST(RequestRules, TwoHostHeadersOrACodingBesideChunkedAre400) {
  ServerProcess server;
  auto c = server.client();
  // One chunk of two bytes, "{}", followed by the zero-length chunk that ends the body.
  const std::string chunked_body = "2\r\n{}\r\n0\r\n\r\n";
  struct Case {
    std::string headers;
    int status;
  };
  // A 405 proves that the framing was accepted and the request got as far as the route, while 400
  // means it was refused before that. The last case shows that the coding's name is matched
  // without regard to capitals.
  const Case cases[] = {
      {"Host: a\r\nHost: b\r\n", 400},
      {"Host: a\r\nTransfer-Encoding: gzip, chunked\r\n", 400},
      {"Host: a\r\nTransfer-Encoding: chunked, chunked\r\n", 400},
      {"Host: a\r\nTransfer-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n", 400},
      {"Host: a\r\nTransfer-Encoding: identity, chunked\r\n", 400},
      // Read whole and answered by the route (which takes only GET).
      {"Host: a\r\nTransfer-Encoding: chunked\r\n", 405},
      {"Host: a\r\nTransfer-Encoding: Chunked\r\n", 405},
  };
  for (const auto& k : cases) {
    // Each headers string ends with its own line break, so the fixed header lines can follow it
    // directly.
    auto res = c.raw("POST /api/ping HTTP/1.1\r\n" + k.headers +
                     "Content-Type: application/json\r\nConnection: close\r\n\r\n" + chunked_body);
    EXPECT_EQ(res.status, k.status) << k.headers << res.body;
  }
  EXPECT_EQ(c.raw("GET /api/ping HTTP/1.1\r\nHost: a\r\nHost: a\r\nConnection: close\r\n\r\n").status, 400)
      << "even when both name the same host";
}

// Sends the same well-formed JSON everywhere, so a 415 can come only from the declared media type
// and not from the content.
TEST(RequestRules, WritesToJsonEndpointsMustSendJson) {
  ServerProcess server;
  auto c = server.client();
  auto token = std::string(c.register_account("ann@example.com", "long enough").json().at("token").as_string());
  const std::string login = R"({"username":"ann@example.com","password":"long enough"})";
  // "application/jsonp" begins like the accepted type and "text/json" ends like it, so a
  // comparison of only part of the name would let one of them through.
  const char* refused_types[] = {"text/plain", "text/plain;charset=UTF-8", "application/x-www-form-urlencoded",
                                 "multipart/form-data; boundary=x", "application/jsonp", "text/json"};
  // Unauthenticated endpoints, signed-in ones, unknown paths and the assistant endpoint alike.
  const std::pair<const char*, const char*> writes[] = {
      {"POST", "/api/auth/login"}, {"POST", "/api/auth/register"}, {"POST", "/api/auth/refresh"},
      {"POST", "/api/auth/app/redeem"}, {"POST", "/api/roles"}, {"PUT", "/api/reviews/2026-03-02"},
      {"PATCH", "/api/nothing"}, {"POST", "/api/mcp"}};
  for (const auto& [method, path] : writes) {
    for (const char* type : refused_types) {
      auto res = c.request(method, path, login, {{"Content-Type", type}, {"Authorization", "Bearer " + token}});
      EXPECT_EQ(res.status, 415) << method << " " << path << " " << type;
      EXPECT_EQ(res.error(), "The request body must be JSON (Content-Type: application/json).");
    }
    // bearer() supplies the authorization alone: a body that declares no type is refused like one
    // of the wrong type.
    EXPECT_EQ(c.request(method, path, login, bearer(token)).status, 415) << method << " " << path << ": no type";
  }
  // Parameters after the type and the capitals in its name make no difference.
  for (const char* type : {"application/json", "application/json; charset=utf-8", "Application/JSON"}) {
    EXPECT_EQ(c.request("POST", "/api/auth/login", login, {{"Content-Type", type}}).status, 200) << type;
  }
  // A write with no body at all names no media type; reads are never refused for one.
  EXPECT_EQ(c.request("POST", "/api/trash/role/999/restore", "", bearer(token)).status, 404);
  EXPECT_EQ(c.request("GET", "/api/ping", "", {{"Content-Type", "text/plain"}}).status, 200);
}

// A page on another origin can read an answer only if it carries the allow-origin header. Without
// it on the 415, the page would see a bare network failure instead of the reason.
TEST(RequestRules, ARefusedMediaTypeStillTellsAnAllowedOriginWhy) {
  ServerProcess server;
  auto res = server.client().request("POST", "/api/auth/login", "a=b",
                                     {{"Content-Type", "text/plain"}, {"Origin", server.origin()}});
  EXPECT_EQ(res.status, 415);
  EXPECT_EQ(res.header("access-control-allow-origin"), server.origin());
}

}  // namespace
}  // namespace orbela::apitest
