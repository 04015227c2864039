// Start, stop and restart of the real binary.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/api/harness.hpp"

namespace orbela::apitest {
namespace {

namespace fs = std::filesystem;

TEST(Lifecycle, RestartKeepsAccountsSessionsAndTheSigningSecret) {
  TempDir dir;
  auto data = dir.path() / "data";
  json::value session;
  {
    ServerProcess server({.data_dir = data});
    session = server.client().register_account("ann@example.com", "long enough").json();
    EXPECT_EQ(server.stop(), 0) << server.error_output();
  }
  // On PostgreSQL the nodes share a configured secret: none is generated.
  if (!uses_postgres()) {
    struct stat st{};
    ASSERT_EQ(::stat((data / "token-secret").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "the generated secret is readable by its owner only";
  }

  ServerProcess again({.data_dir = data});
  auto c = again.client();
  EXPECT_EQ(c.login("ann@example.com", "long enough").status, 200);
  EXPECT_EQ(c.register_account("ann@example.com", "long enough").status, 409);
  EXPECT_EQ(c.get("/api/me", bearer(std::string(session.at("token").as_string()))).status, 200)
      << "tokens signed before the restart still hold";
  EXPECT_EQ(c.refresh(std::string(session.at("refreshToken").as_string())).status, 200);
}

TEST(Lifecycle, StopsCleanlyOnSigterm) {
  ServerProcess server;
  ASSERT_EQ(server.client().get("/api/ping").status, 200);
  EXPECT_EQ(server.stop(), 0);
}

TEST(Lifecycle, RefusesToStartWithUnusableSettings) {
  TempDir dir;
  // Nodes on one PostgreSQL database share the signing secret: none configured, no start.
  auto pg = run_server_to_exit({"--data", dir.path().string(), "--database", "postgresql://u@localhost/orbela"});
  EXPECT_NE(pg.status, 0);
  EXPECT_NE(pg.error_output.find("ORBELA_TOKEN_SECRET"), std::string::npos) << pg.error_output;
  // A database that cannot be reached stops the start, and the message keeps the URL's password to itself.
  auto unreachable = run_server_to_exit(
      {"--data", dir.path().string(), "--listen", "127.0.0.1:0"},
      {{"ORBELA_DATABASE_URL", "postgresql://orbela:hunter2-in-the-url@127.0.0.1:1/orbela"},
       {"ORBELA_TOKEN_SECRET", "configured-secret-configured-secret-42"}});
  EXPECT_NE(unreachable.status, 0);
  EXPECT_NE(unreachable.error_output.find("127.0.0.1"), std::string::npos) << unreachable.error_output;
  EXPECT_EQ(unreachable.error_output.find("hunter2"), std::string::npos) << unreachable.error_output;

  auto short_secret = run_server_to_exit({"--data", dir.path().string()}, {{"ORBELA_TOKEN_SECRET", "short"}});
  EXPECT_NE(short_secret.status, 0);
  EXPECT_EQ(short_secret.error_output.find("short"), std::string::npos) << "the secret is never echoed";

  auto no_web = run_server_to_exit({"--data", dir.path().string(), "--listen", "127.0.0.1:0", "--web",
                                    (dir.path() / "missing").string()});
  EXPECT_NE(no_web.status, 0);
  EXPECT_NE(no_web.error_output.find("web root"), std::string::npos) << no_web.error_output;

  EXPECT_NE(run_server_to_exit({"--listen", "nowhere"}).status, 0);
}

TEST(Lifecycle, SecretsStayOutOfTheLogs) {
  const std::string secret = "configured-secret-configured-secret-42";
  ServerProcess server({.env = {{"ORBELA_TOKEN_SECRET", secret}}});
  auto c = server.client();
  c.register_account("ann@example.com", "a password to hide");
  c.login("ann@example.com", "a wrong password");
  server.stop();
  auto log = server.error_output();
  EXPECT_EQ(log.find(secret), std::string::npos);
  EXPECT_EQ(log.find("a password to hide"), std::string::npos);
  EXPECT_EQ(log.find("a wrong password"), std::string::npos);
}

}  // namespace
}  // namespace orbela::apitest
