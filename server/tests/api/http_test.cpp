// Transport-level behaviour of the real binary: ping, CORS, static files, limits and error bodies.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/api/harness.hpp"

namespace orbela::apitest {
namespace {

namespace fs = std::filesystem;

// Checks the statuses and headers that browsers and other clients depend on, against a server
// started anew for each test. API tests talk to it through Client, which opens a new connection
// per call, so a later success shows that the server survived an earlier refusal. The static file
// tests share a fixture that writes a small web root and then starts the server on it. Header
// names are looked up in lower case because the harness stores them that way, and an absent header
// reads as "".
TEST(Http, PingAnswersWithoutSignIn) {
  ServerProcess server;
  auto res = server.client().get("/api/ping");
  EXPECT_EQ(res.status, 200);
  EXPECT_EQ(res.header("content-type"), "application/json; charset=utf-8");
}

TEST(Http, UnknownApiPathsNeedSignInThenAnswer404) {
  ServerProcess server;
  auto c = server.client();
  // The same path gives 401 without a token and 404 with one, so an anonymous caller does not
  // learn whether it exists.
  auto anonymous = c.get("/api/nothing/here");
  EXPECT_EQ(anonymous.status, 401);
  auto token = std::string(c.register_account("ann@example.com", "long enough").json().at("token").as_string());
  auto res = c.get("/api/nothing/here", bearer(token));
  EXPECT_EQ(res.status, 404);
  EXPECT_EQ(res.error(), "Not found.");
  // The bare prefix without a trailing slash must count as an API path too.
  EXPECT_EQ(c.get("/api", bearer(token)).status, 404);
}

TEST(Http, WrongMethodIs405WithAllow) {
  ServerProcess server;
  auto res = server.client().get("/api/auth/login");
  EXPECT_EQ(res.status, 405);
  EXPECT_EQ(res.header("allow"), "POST");
  EXPECT_FALSE(res.error().empty());

  // HEAD gets the status and length of the answer without its body, and the connection stays usable.
  auto head = server.client().request("HEAD", "/api/ping");
  // HEAD is refused here although GET on the same path answers 200; static files do accept it.
  EXPECT_EQ(head.status, 405);
  EXPECT_TRUE(head.body.empty());
  EXPECT_NE(head.header("content-length"), "0");
}

TEST(Http, BadJsonIs400NeverA500) {
  ServerProcess server;
  auto c = server.client();
  const Headers json_type = {{"Content-Type", "application/json"}};
  // These cover cut-off JSON, an empty body, valid JSON that is not an object (null and a string),
  // and a trailing comma. For the empty body the client still sends a POST with a length of 0.
  for (const char* body : {"{", "", "[1,2", "null", "\"text\"", "{\"username\": \"a@b.co\", }"}) {
    auto res = c.request("POST", "/api/auth/login", body, json_type);
    EXPECT_EQ(res.status, 400) << body;
    EXPECT_FALSE(res.error().empty()) << body;
  }
}

TEST(Http, OversizedBodiesAre413) {
  ServerProcess server({.args = {"--body-limit", "4096"}});
  auto c = server.client();
  // 5000 letters plus 30 characters of JSON around them make 5030 bytes, over the limit of 4096.
  // The client announces this length in Content-Length.
  std::string big = "{\"username\":\"" + std::string(5000, 'a') + "\",\"password\":\"x\"}";
  auto res = c.request("POST", "/api/auth/login", big, {{"Content-Type", "application/json"}});
  EXPECT_EQ(res.status, 413);
  EXPECT_FALSE(res.error().empty());

  // Without a length up front: a chunked body that grows past the limit.
  std::string chunked = "POST /api/auth/login HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n";
  // Chunk sizes are hexadecimal, so "400" is 1024 bytes. Four chunks reach exactly 4096 and the
  // fifth, at 5120, passes the limit; the server can only find out by counting as it reads.
  for (int i = 0; i < 5; ++i) chunked += "400\r\n" + std::string(1024, 'a') + "\r\n";
  chunked += "0\r\n\r\n";
  EXPECT_EQ(c.raw(chunked).status, 413);

  EXPECT_EQ(c.get("/api/ping").status, 200) << "the server carries on";
}

TEST(Http, MalformedRequestsAre400) {
  ServerProcess server;
  auto c = server.client();
  EXPECT_EQ(c.raw("NOT-HTTP\r\n\r\n").status, 400);
  EXPECT_EQ(c.raw("GET /api/ping HTTP/1.1\r\nHost: x\r\nContent-Length: abc\r\n\r\n").status, 400);
  // This request is well formed but its header is too large, which has a status of its own, 431,
  // instead of 400.
  auto huge_header = "GET /api/ping HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(20000, 'a') + "\r\n\r\n";
  EXPECT_EQ(c.raw(huge_header).status, 431);
}

TEST(Http, CorsAnswersOnlyTheAllowedOrigins) {
  ServerProcess server;
  auto c = server.client();
  // Imitates what a browser sends before a cross-origin call with a JSON body and a token. It
  // carries no Authorization header itself, so it has to be answered without sign-in.
  auto preflight = [&](const std::string& origin) {
    return c.request("OPTIONS", "/api/auth/login", "",
                     {{"Origin", origin},
                      {"Access-Control-Request-Method", "POST"},
                      {"Access-Control-Request-Headers", "content-type, authorization, x-client-date"}});
  };
  // The server's own origin contains a port picked at start, so it cannot be a fixed entry in a
  // list of defaults.
  for (const std::string& origin : {std::string("app://orbela"), server.origin()}) {
    auto res = preflight(origin);
    EXPECT_EQ(res.status, 204) << origin;
    EXPECT_EQ(res.header("access-control-allow-origin"), origin);
    EXPECT_EQ(res.header("access-control-allow-methods"), "GET, POST, PUT, PATCH, DELETE");
    EXPECT_EQ(res.header("access-control-allow-headers"), "Content-Type, Authorization, X-Client-Date, If-None-Match");
  }
  auto foreign = preflight("https://evil.example");
  // Integer division leaves the status class, for example 204 / 100 = 2. A browser takes a
  // preflight answer outside 2xx as a refusal, so the exact code does not matter here.
  EXPECT_NE(foreign.status / 100, 2);
  EXPECT_FALSE(foreign.has_header("access-control-allow-origin"));

  auto simple = c.get("/api/ping", {{"Origin", "app://orbela"}});
  EXPECT_EQ(simple.header("access-control-allow-origin"), "app://orbela");
  // The answer depends on the Origin header, so a cache must not reuse one origin's copy for
  // another.
  EXPECT_EQ(simple.header("vary"), "Origin");
  EXPECT_EQ(simple.header("access-control-expose-headers"), "Retry-After, ETag") << "the page can read validators";
  EXPECT_FALSE(c.get("/api/ping", {{"Origin", "https://evil.example"}}).has_header("access-control-allow-origin"));
  // Error answers carry the headers too, so the page can read the message.
  EXPECT_EQ(c.get("/api/me", {{"Origin", "app://orbela"}}).header("access-control-allow-origin"), "app://orbela");
}

TEST(Http, ConfiguredOriginsReplaceTheDefaults) {
  // The harness strips inherited ORBELA_* variables before adding these, so settings in the
  // developer's shell cannot change the result.
  ServerProcess server({.env = {{"ORBELA_ALLOWED_ORIGINS", "https://plan.example,https://beta.example"}}});
  auto c = server.client();
  auto origin_of = [&](const char* origin) {
    return c.get("/api/ping", {{"Origin", origin}}).header("access-control-allow-origin");
  };
  // Asking for the second entry shows that the list is split at the comma and not compared as one
  // string.
  EXPECT_EQ(origin_of("https://beta.example"), "https://beta.example");
  EXPECT_EQ(origin_of("app://orbela"), "");
}

// Gives each static file test its own web root and a server started with --web. The server's data
// directory is a separate one made by ServerProcess, so nothing under dir_ belongs to the store.
class StaticFilesTest : public ::testing::Test {
 protected:
  // Each ofstream is a temporary that closes at the end of its statement, so all files are
  // complete on disk before the server starts.
  void SetUp() override {
    web_ = dir_.path() / "web";
    fs::create_directories(web_ / "assets");
    std::ofstream(web_ / "index.html") << "<!doctype html><title>Orbela</title>";
    std::ofstream(web_ / "sw.js") << "self.addEventListener('install', () => {});";
    std::ofstream(web_ / "manifest.webmanifest") << "{}";
    std::ofstream(web_ / "assets/index-3f9a1c.js") << "console.log(1)";
    std::ofstream(web_ / "assets/index-3f9a1c.css") << "body{}";
    // Lies beside the web root, not in it. Its text is the marker that the path test looks for in
    // answers.
    std::ofstream(dir_.path() / "outside.txt") << "private";
    server_ = std::make_unique<ServerProcess>(ServerOptions{.args = {"--web", web_.string()}});
  }

  // Declaration order matters: members are destroyed in reverse, so the server is stopped before
  // the directory it serves from is removed.
  TempDir dir_;
  fs::path web_;
  std::unique_ptr<ServerProcess> server_;
};

TEST_F(StaticFilesTest, ServesFilesWithTypesAndCaching) {
  auto c = server_->client();
  struct Case {
    const char* path;
    const char* type;
    const char* cache;
  };
  // Files under /assets/ carry a hash in their name and may be kept for a year (365 * 24 * 3600 =
  // 31536000 seconds). The others keep their names when their content changes, so no-cache makes
  // the browser ask again before using its copy.
  const Case cases[] = {
      {"/", "text/html; charset=utf-8", "no-cache"},
      {"/index.html", "text/html; charset=utf-8", "no-cache"},
      {"/sw.js", "text/javascript; charset=utf-8", "no-cache"},
      {"/manifest.webmanifest", "application/manifest+json", "no-cache"},
      {"/assets/index-3f9a1c.js", "text/javascript; charset=utf-8", "public, max-age=31536000, immutable"},
      {"/assets/index-3f9a1c.css", "text/css; charset=utf-8", "public, max-age=31536000, immutable"},
  };
  for (const auto& cs : cases) {
    auto res = c.get(cs.path);
    EXPECT_EQ(res.status, 200) << cs.path;
    EXPECT_EQ(res.header("content-type"), cs.type) << cs.path;
    EXPECT_EQ(res.header("cache-control"), cs.cache) << cs.path;
  }
  // Sending the received ETag back unchanged must give 304, which keeps the repeated checks that
  // no-cache causes cheap.
  auto etag = c.get("/sw.js").header("etag");
  EXPECT_EQ(c.get("/sw.js", {{"If-None-Match", etag}}).status, 304);
  auto head = c.request("HEAD", "/assets/index-3f9a1c.js");
  EXPECT_EQ(head.status, 200);
  // "console.log(1)" is 14 bytes, written without a line end: HEAD reports the length that GET
  // would send.
  EXPECT_EQ(head.header("content-length"), "14");
  EXPECT_TRUE(head.body.empty());
}

TEST_F(StaticFilesTest, PageLoadsFallBackToTheAppButApiPathsNever) {
  auto c = server_->client();
  // None of these exist as files. The page itself is returned with 200, and a query string does
  // not prevent that.
  for (const char* page : {"/week", "/app-signin?challenge=abc", "/roles/12"}) {
    auto res = c.get(page, {{"Accept", "text/html"}});
    EXPECT_EQ(res.status, 200) << page;
    EXPECT_EQ(res.body, "<!doctype html><title>Orbela</title>") << page;
    EXPECT_EQ(res.header("cache-control"), "no-cache") << page;
  }
  // Even with Accept: text/html these must stay JSON errors; with the page's HTML and a 200, an
  // API caller would mistake a wrong path for success.
  for (const char* api : {"/api/week", "/api/nothing", "/api/"}) {
    auto res = c.get(api, {{"Accept", "text/html"}});
    EXPECT_EQ(res.header("content-type"), "application/json; charset=utf-8") << api;
    EXPECT_NE(res.status, 200) << api;
  }
  EXPECT_EQ(c.get("/assets/missing-000000.js").status, 404) << "a missing asset is not the page";
  EXPECT_EQ(c.get("/favicon-missing.ico").status, 404);
  // The fallback is for loading pages only, so a POST to a page path is refused by its method.
  EXPECT_EQ(c.request("POST", "/week", "{}").status, 405);
}

TEST_F(StaticFilesTest, PathsCannotLeaveTheWebRoot) {
  auto c = server_->client();
  // The same climb in several spellings: plain dots, %2e for a dot, %2f for a slash and %5c for a
  // backslash. A check made before percent-decoding would miss the encoded ones.
  for (const char* target : {"/../outside.txt", "/assets/../../outside.txt", "/%2e%2e/outside.txt",
                             "/assets/%2e%2e%2f%2e%2e%2foutside.txt", "/..%5coutside.txt"}) {
    auto res = c.raw(std::string("GET ") + target + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    // The status is left open because a refusal and the app's page are both acceptable; only the
    // outside file's text must not appear.
    EXPECT_EQ(res.body.find("private"), std::string::npos) << target;
  }
}

}  // namespace
}  // namespace orbela::apitest
