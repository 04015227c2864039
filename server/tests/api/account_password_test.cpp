// Changing the password from a signed-in session: the refusals, and the other sessions ending while the caller's
// stays.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/api/account_support.hpp"
#include "tests/api/notes_support.hpp"

namespace orbela::apitest {
namespace {

// The tests send PUT /api/me/password from a signed-in user and then find out by logins and
// refreshes which passwords and sessions still hold. They cover bad input, a successful change,
// the limit on wrong guesses and an account made through Google. Each test has its own server, so
// counted attempts and changed passwords do not carry over.
const std::string kOld = "long enough password";  // the password User signs up with
const std::string kNew = "a new long password";

// Always writes both fields, so the case with a missing new password builds its object by hand.
json::object change(const std::string& current, const std::string& next) {
  return {{"currentPassword", current}, {"newPassword", next}};
}

TEST(PasswordChange, RefusalsNameTheFieldAndChangeNothing) {
  ServerProcess server;
  User ann(server, "ann@example.com");
  struct Case {
    const char* name;
    json::object body;
    int status;
    const char* field;
  };
  const Case cases[] = {
      {"wrong current password", change("not the password", kNew), 400, "currentPassword"},
      {"new password too short", change(kOld, "short"), 400, "newPassword"},
      {"new password missing", {{"currentPassword", kOld}}, 400, "newPassword"},
  };
  for (const auto& c : cases) {
    auto res = ann.put("/api/me/password", c.body);
    ASSERT_EQ(res.status, c.status) << c.name << ": " << res.body;
    EXPECT_EQ(account::field_of(res), c.field) << c.name;
    EXPECT_FALSE(res.error().empty()) << c.name;
  }
  // The old password still signs in after all three refusals, so none of them stored anything.
  EXPECT_EQ(ann.client().login("ann@example.com", kOld).status, 200);
  // Both passwords are acceptable here; the 401 comes from the missing Authorization header.
  EXPECT_EQ(server.client().request("PUT", "/api/me/password", json::serialize(change(kOld, kNew)),
                                    {{"Content-Type", "application/json"}}).status,
            401);
}

TEST(PasswordChange, EndsEveryOtherSessionAndKeepsTheCallers) {
  ServerProcess server;
  User ann(server, "ann@example.com");
  auto c = server.client();
  // This session has to be opened before the change, since it stands for the other device that the
  // change must sign out.
  auto other = c.login("ann@example.com", kOld).json();
  User bob(server, "bob@example.com");

  ASSERT_EQ(ann.put("/api/me/password", change(kOld, kNew)).status, 204);

  EXPECT_EQ(c.refresh(str(other, "refreshToken")).status, 401) << "the other device is signed out";
  EXPECT_EQ(c.refresh(str(ann.session(), "refreshToken")).status, 200) << "the caller's own session stays";
  EXPECT_EQ(ann.get("/api/me").status, 200);
  // The pair of logins shows that the new password replaced the old one and was not added beside
  // it.
  EXPECT_EQ(c.login("ann@example.com", kOld).status, 401);
  EXPECT_EQ(c.login("ann@example.com", kNew).status, 200);
  EXPECT_EQ(c.refresh(str(bob.session(), "refreshToken")).status, 200) << "another account is untouched";
}

TEST(PasswordChange, WrongCurrentPasswordsArePacedLikeSignIns) {
  // With a limit of 2, the two wrong passwords below each get 400 and use it up. The third request
  // is stopped with 429 although its current password is right, so the limit is applied whatever
  // password is sent.
  ServerProcess server(ServerOptions{.args = {"--login-attempts", "2"}});
  User ann(server, "ann@example.com");
  EXPECT_EQ(ann.put("/api/me/password", change("wrong one", kNew)).status, 400);
  EXPECT_EQ(ann.put("/api/me/password", change("wrong two", kNew)).status, 400);
  auto paused = ann.put("/api/me/password", change(kOld, kNew));
  EXPECT_EQ(paused.status, 429) << paused.body;
  // The answer must carry a Retry-After header, so that a client knows how long to wait.
  EXPECT_FALSE(paused.header("retry-after").empty());
  // The same pause holds for signing in with the address from this client.
  EXPECT_EQ(ann.client().login("ann@example.com", kOld).status, 429);
}

TEST(PasswordChange, AGoogleOnlyAccountHasNoPasswordToChange) {
  const std::string client_id = "1234-test.apps.googleusercontent.com";
  TempDir dir;
  testing::TestKeyPair key("test-key-1");
  std::ofstream(dir.path() / "jwks.json") << key.jwks();
  ServerProcess server(ServerOptions{
      .args = {"--google-client-id", client_id, "--google-jwks", (dir.path() / "jwks.json").string()}});
  auto c = server.client();
  auto now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
  // The first sign-in with Google creates the account, which therefore has no password.
  auto session = c.post("/api/auth/google",
                        {{"credential", key.sign(testing::google_claims(client_id, "sub-1", "gina@example.com",
                                                                         now.count()))}});
  ASSERT_EQ(session.status, 200) << session.body;
  // The current password is sent empty, as there is none to give. The answer is 409 and not the
  // 400 of a wrong password, because no value could succeed.
  auto res = c.request("PUT", "/api/me/password", json::serialize(change("", kNew)),
                       {{"Authorization", "Bearer " + str(session.json(), "token")},
                        {"Content-Type", "application/json"}});
  ASSERT_EQ(res.status, 409) << res.body;
  EXPECT_EQ(account::field_of(res), "currentPassword");
}

}  // namespace
}  // namespace orbela::apitest
