// The database going away under a running service, and coming back: a throwaway PostgreSQL server of the test's
// own (scripts/postgres), halted and resumed while the service runs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/api/notes_support.hpp"

namespace orbela::apitest {
namespace {

namespace fs = std::filesystem;

// Runs a private PostgreSQL cluster through a shell script, points the service at it, and checks
// the answers while the database is halted and after it resumes. Cluster starts the database in
// its constructor and keeps the URL the script prints, which the test hands to the server through
// its environment. The cluster is declared before the server, so the server is destroyed first and
// its database outlives it. The script is found by climbing four parents from this source file,
// through api, tests and server to the root.
const fs::path kScript = fs::path(__FILE__).parent_path().parent_path().parent_path().parent_path() / "scripts" /
                         "postgres";

std::string run(const std::string& command) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) throw std::runtime_error("cannot run " + command);
  char buf[256];
  while (std::fgets(buf, sizeof buf, p)) out += buf;
  // pclose gives the command's exit status, so a script that fails stops the test here with the
  // output read so far.
  if (::pclose(p) != 0) throw std::runtime_error(command + " failed: " + out);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

// A cluster of this test alone, removed at the end of the scope.
class Cluster {
 public:
  // The process id keeps test processes that run at the same time out of each other's directory.
  Cluster() : dir_(fs::temp_directory_path() / ("orbela-outage-" + std::to_string(::getpid()))) {
    url_ = run(kScript.string() + " start " + dir_.string());
  }
  // Uses std::system rather than run(), because run() throws on failure and a destructor must not.
  ~Cluster() { std::system((kScript.string() + " stop " + dir_.string() + " >/dev/null 2>&1").c_str()); }
  const std::string& url() const { return url_; }
  void halt() const { run(kScript.string() + " halt " + dir_.string()); }
  void resume() const { run(kScript.string() + " resume " + dir_.string()); }

 private:
  fs::path dir_;
  std::string url_;
};

std::size_t count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(DatabaseOutage, AnswersServiceUnavailableWithRetryAfterAndRecoversWithoutRestart) {
  if (!uses_postgres()) GTEST_SKIP() << "runs with the PostgreSQL suite";
  Cluster cluster;
  ServerOptions options;
  options.env["ORBELA_DATABASE_URL"] = cluster.url();
  options.env["ORBELA_TOKEN_SECRET"] = "outage-test-secret-outage-test-secret-0123";
  ServerProcess server(options);
  User ann(server, "ann@example.com");
  ann.expect(ann.post("/api/tokens", {{"name", "Before"}}), 201);

  cluster.halt();
  for (int i = 0; i < 3; ++i) {
    auto write = ann.post("/api/tokens", {{"name", "During"}});
    EXPECT_EQ(write.status, 503) << write.body;
    EXPECT_FALSE(write.header("retry-after").empty());
    EXPECT_FALSE(write.error().empty());
    EXPECT_EQ(write.body.find("Internal error"), std::string::npos);
  }
  // A renewal and a sign-in meet the same outage: 503, so no session ends.
  auto renewal = ann.client().refresh(str(ann.session(), "refreshToken"));
  EXPECT_EQ(renewal.status, 503) << renewal.body;
  EXPECT_FALSE(renewal.header("retry-after").empty());
  EXPECT_EQ(ann.client().login("ann@example.com", "long enough password").status, 503);
  // Five requests have failed by now, yet the log may mention the outage only once.
  EXPECT_EQ(count(server.error_output(), "unreachable"), 1u) << server.error_output();

  cluster.resume();
  ann.expect(ann.post("/api/tokens", {{"name", "After"}}), 201);
  // Only "Before" and "After" exist: the three writes answered with 503 must not have been stored.
  EXPECT_EQ(ann.expect(ann.get("/api/tokens"), 200).as_array().size(), 2u);
  EXPECT_EQ(count(server.error_output(), "reachable again"), 1u) << server.error_output();
}

}  // namespace
}  // namespace orbela::apitest
