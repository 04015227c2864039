// The operator's account command, run as a process on the store of a running service.
#include <gtest/gtest.h>

#include "tests/api/account_support.hpp"
#include "tests/api/notes_support.hpp"

namespace orbela::apitest {
namespace {

// Each test starts its own server, signs users up over HTTP and runs the command against the same
// data directory while the server keeps running. The outcome is then judged from outside: which
// passwords sign in, which refresh tokens renew and which access tokens still open /api/me. Steps
// within a test build on each other, as a session left by one step is what the next one checks.
const std::string kPassword = "long enough password";  // the password User signs up with

TEST(AccountCommand, ResetPasswordSetsItAndEndsEverySession) {
  ServerProcess server;
  User ann(server, "ann@example.com");
  User bob(server, "bob@example.com");
  auto c = server.client();
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string input;
    std::string password;  // the password afterwards
  };
  // The first row gives the address in capitals with a trailing blank, so it passes only if the
  // command normalises the address before looking the account up. With --password-stdin one line
  // is enough; without it the password must come twice and agree.
  const Case cases[] = {
      {"piped with --password-stdin", {"reset-password", "ANN@example.com ", "--password-stdin"}, "piped password\n",
       "piped password"},
      {"typed twice", {"reset-password", "ann@example.com"}, "typed password\ntyped password\n", "typed password"},
  };
  // Holds the newest refresh token: the first round must end the sign-up session, the second the
  // session opened by the first round's login.
  std::string refresh = str(ann.session(), "refreshToken");
  for (const auto& k : cases) {
    auto run = account::account_command(server.data_dir(), k.args, k.input);
    ASSERT_EQ(run.status, 0) << k.name << ": " << run.error_output;
    EXPECT_EQ(c.refresh(refresh).status, 401) << k.name;
    auto login = c.login("ann@example.com", k.password);
    ASSERT_EQ(login.status, 200) << k.name;
    refresh = str(login.json(), "refreshToken");
  }
  EXPECT_EQ(c.login("ann@example.com", kPassword).status, 401);
  EXPECT_EQ(c.refresh(str(bob.session(), "refreshToken")).status, 200);

  // The loop over these rows does not read the password member, so it stays empty.
  const Case refused[] = {
      {"too short", {"reset-password", "ann@example.com", "--password-stdin"}, "short\n", ""},
      {"two different passwords", {"reset-password", "ann@example.com"}, "one password\nanother one\n", ""},
      {"no such account", {"reset-password", "nobody@example.com", "--password-stdin"}, "whatever password\n", ""},
      {"nothing typed", {"reset-password", "ann@example.com", "--password-stdin"}, "", ""},
  };
  for (const auto& k : refused) {
    auto run = account::account_command(server.data_dir(), k.args, k.input);
    EXPECT_NE(run.status, 0) << k.name;
    EXPECT_FALSE(run.error_output.empty()) << k.name;
  }
  EXPECT_EQ(c.login("ann@example.com", "typed password").status, 200) << "no refusal changed the password";
}

TEST(AccountCommand, DeleteAsksForTheAddressUnlessTold) {
  ServerProcess server;
  User ann(server, "ann@example.com");
  User bob(server, "bob@example.com");
  User cid(server, "cid@example.com");
  auto c = server.client();

  auto declined = account::account_command(server.data_dir(), {"delete", "ann@example.com"}, "bob@example.com\n");
  EXPECT_NE(declined.status, 0);
  EXPECT_EQ(ann.get("/api/me").status, 200) << "another address does not confirm";

  auto confirmed = account::account_command(server.data_dir(), {"delete", "ann@example.com"}, " Ann@Example.com\n");
  ASSERT_EQ(confirmed.status, 0) << confirmed.error_output;
  // The access token was issued before the deletion, so the running server has to notice that its
  // account is gone.
  EXPECT_EQ(ann.get("/api/me").status, 401);
  EXPECT_EQ(c.refresh(str(ann.session(), "refreshToken")).status, 401);

  auto told = account::account_command(server.data_dir(), {"delete", "bob@example.com", "--yes"}, "");
  ASSERT_EQ(told.status, 0) << told.error_output;
  EXPECT_EQ(bob.get("/api/me").status, 401);

  EXPECT_EQ(cid.get("/api/me").status, 200);
  // A 201 shows that the deletion released the address for a new sign-up.
  EXPECT_EQ(c.register_account("ann@example.com", kPassword).status, 201);
  EXPECT_NE(account::account_command(server.data_dir(), {"delete", "nobody@example.com", "--yes"}, "").status, 0);
  // An unknown subcommand has its own exit status, 2; for the refusals above any non-zero status
  // will do.
  EXPECT_EQ(account::account_command(server.data_dir(), {"rename", "cid@example.com"}, "").status, 2);
}

}  // namespace
}  // namespace orbela::apitest
