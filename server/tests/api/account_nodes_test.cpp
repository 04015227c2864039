// The password change and the deletion seen from a second node on the same PostgreSQL database. Skipped without
// ORBELA_TEST_POSTGRES_URL (the harness gives services on one data directory one database and one secret).
#include <gtest/gtest.h>

#include "tests/api/account_support.hpp"
#include "tests/api/notes_support.hpp"

namespace orbela::apitest {
namespace {

const std::string kPassword = "long enough password";

TEST(AccountOnTwoNodes, EndedSessionsAndADeletedAccountAreRefusedOnTheOtherNode) {
  if (!uses_postgres()) GTEST_SKIP() << "ORBELA_TEST_POSTGRES_URL is not set: no shared database to run on";
  TempDir dir;
  ServerProcess a(ServerOptions{.data_dir = dir.path() / "data"});
  ServerProcess b(ServerOptions{.data_dir = dir.path() / "data"});
  User ann(a, "ann@example.com");
  auto on_b = b.client().login("ann@example.com", kPassword);
  ASSERT_EQ(on_b.status, 200) << on_b.body;
  const std::string b_token = str(on_b.json(), "token");

  ASSERT_EQ(ann.put("/api/me/password", {{"currentPassword", kPassword}, {"newPassword", "a new long password"}}).status,
            204);
  EXPECT_EQ(b.client().refresh(str(on_b.json(), "refreshToken")).status, 401);
  EXPECT_EQ(a.client().refresh(str(on_b.json(), "refreshToken")).status, 401);

  ASSERT_EQ(ann.call("DELETE", "/api/me", json::serialize(json::object{{"password", "a new long password"}})).status,
            204);
  // The access token B handed out still carries a valid signature, but names an account that is gone.
  EXPECT_EQ(b.client().get("/api/me", bearer(b_token)).status, 401);
  EXPECT_EQ(b.client().refresh(str(ann.session(), "refreshToken")).status, 401);
  EXPECT_EQ(b.client().register_account("ann@example.com", kPassword).status, 201);
}

}  // namespace
}  // namespace orbela::apitest
