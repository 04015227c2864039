// Google sign-in and the desktop sign-in handshake, with a key pair the test makes and a key set file it writes.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "tests/api/harness.hpp"
#include "tests/support/rs256.hpp"

namespace orbela::apitest {
namespace {

// The tests play Google's part themselves: the fixture writes the key set of key_ to a file,
// starts a server that reads it, and signs credentials with the same key. A credential is then
// posted to sign in, to link Google to an open session, or to record the browser half of the
// desktop handshake. What came of it is checked from outside, by trying passwords, access tokens
// and refresh tokens. The limit on failed redemptions is tested on a server of its own, started
// with a low limit.
std::string str(const json::value& v, const char* field) { return std::string(v.at(field).as_string()); }

// Given to the server and put into the claims as the audience; the two must agree for a credential
// to be accepted.
const std::string kClientId = "1234-test.apps.googleusercontent.com";

// Whole seconds since the epoch, the unit of a token's time claims.
std::int64_t now() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// googletest builds a new fixture for each test, so accounts and challenges from one test are not
// there in the next.
class GoogleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before the server starts.
    std::ofstream(dir_.path() / "jwks.json") << key_.jwks();
    server_ = std::make_unique<ServerProcess>(ServerOptions{
        .args = {"--google-client-id", kClientId, "--google-jwks", (dir_.path() / "jwks.json").string()}});
  }

  // `sub` identifies the Google account and `email` is only its address, so tests can vary one
  // without the other. The time is taken at the call, which keeps the credential fresh.
  std::string credential(const std::string& sub, const std::string& email) const {
    return key_.sign(testing::google_claims(kClientId, sub, email, now()));
  }

  // Members are destroyed in reverse order: server_ goes first, while the directory with its key
  // set file still exists.
  TempDir dir_;
  testing::TestKeyPair key_{"test-key-1"};
  std::unique_ptr<ServerProcess> server_;
};

TEST_F(GoogleTest, ClientIdIsPublishedOnlyWhenConfigured) {
  auto res = server_->client().get("/api/auth/google");
  ASSERT_EQ(res.status, 200);
  EXPECT_EQ(res.json(), (json::object{{"clientId", kClientId}}));

  ServerProcess plain;
  EXPECT_EQ(plain.client().get("/api/auth/google").status, 404);
  // The credential is a good one, so the 404 comes from the missing configuration.
  EXPECT_EQ(plain.client().post("/api/auth/google", {{"credential", credential("s", "a@example.com")}}).status, 404);
}

TEST_F(GoogleTest, SignInCreatesTheAccountOnceAndAnswersASession) {
  auto c = server_->client();
  auto first = c.post("/api/auth/google", {{"credential", credential("sub-1", "gina@example.com")}});
  ASSERT_EQ(first.status, 200) << first.body;
  auto s = first.json();
  EXPECT_EQ(s.at("username").as_string(), "gina@example.com");
  // Null on the first sign-in: the account was only just made.
  EXPECT_TRUE(s.at("onboardedAt").is_null());
  EXPECT_EQ(c.get("/api/me", bearer(std::string(s.at("token").as_string()))).status, 200);
  ASSERT_EQ(c.refresh(std::string(s.at("refreshToken").as_string())).status, 200);

  auto again = c.post("/api/auth/google", {{"credential", credential("sub-1", "gina@example.com")}});
  ASSERT_EQ(again.status, 200);
  // Same account: the address cannot be registered again with a password.
  EXPECT_EQ(c.register_account("gina@example.com", "long enough").status, 409);
  // ...and it has no password to sign in with.
  EXPECT_EQ(c.login("gina@example.com", "").status, 401);
}

TEST_F(GoogleTest, RefusesCredentialsThatDoNotHold) {
  auto c = server_->client();
  auto claims = testing::google_claims(kClientId, "sub-1", "gina@example.com", now());
  // Copies the good claims, replaces one and signs again with the right key, so a refusal can only
  // come from that one claim. With "exp" at now() - 60 the token is well signed but a minute too
  // old.
  auto with = [&](const char* field, json::value v) {
    auto copy = claims;
    copy[field] = std::move(v);
    return key_.sign(copy);
  };
  // The same key id as the server's key but another key pair: the id is found in the key set, and
  // only the signature check can refuse the token.
  testing::TestKeyPair stranger("test-key-1");
  const std::pair<const char*, std::string> cases[] = {
      {"another app's audience", with("aud", "someone-else.apps.googleusercontent.com")},
      {"another issuer", with("iss", "https://accounts.example.com")},
      {"expired", with("exp", now() - 60)},
      {"unverified address", with("email_verified", false)},
      {"signed by a stranger's key", stranger.sign(claims)},
      {"not a token", "credential"},
  };
  for (const auto& [what, token] : cases) {
    auto res = c.post("/api/auth/google", {{"credential", token}});
    EXPECT_EQ(res.status, 401) << what;
    EXPECT_FALSE(res.error().empty()) << what;
  }
  // A missing credential is a malformed request, 400, unlike one that was sent and doesn't hold.
  EXPECT_EQ(c.post("/api/auth/google", json::object{}).status, 400);
}

TEST_F(GoogleTest, APasswordAccountIsJoinedOnlyByItsProvenOwner) {
  auto c = server_->client();
  // Registering with a password took no proof of owning the address, so this account may belong to
  // someone else.
  auto squatter = c.register_account("paul@example.com", "squatter password");
  ASSERT_EQ(squatter.status, 201);

  auto refused = c.post("/api/auth/google", {{"credential", credential("sub-2", "paul@example.com")}});
  EXPECT_EQ(refused.status, 409);
  EXPECT_NE(refused.error().find("password"), std::string::npos) << refused.body;
  // The field names what the client has to send to go on: the same request with replacePassword
  // set to true.
  EXPECT_EQ(str(refused.json(), "field"), "replacePassword");
  EXPECT_EQ(c.login("paul@example.com", "squatter password").status, 200) << "nothing was joined";

  // The owner proven by Google takes the account over. The old password and the old refresh token
  // must both stop working, or whoever registered first would keep a way in.
  auto taken = c.post("/api/auth/google",
                      {{"credential", credential("sub-2", "paul@example.com")}, {"replacePassword", true}});
  ASSERT_EQ(taken.status, 200) << taken.body;
  EXPECT_EQ(c.login("paul@example.com", "squatter password").status, 401);
  EXPECT_EQ(c.refresh(str(squatter.json(), "refreshToken")).status, 401) << "the squatter's session is over";
  EXPECT_EQ(c.refresh(str(taken.json(), "refreshToken")).status, 200);
}

TEST_F(GoogleTest, ASignedInOwnerLinksGoogleToTheirPasswordAccount) {
  auto c = server_->client();
  auto own = c.register_account("rita@example.com", "long enough");
  ASSERT_EQ(own.status, 201);
  EXPECT_EQ(c.post("/api/me/google", {{"credential", credential("sub-3", "rita@example.com")}}).status, 401)
      << "only with a session";
  auto token = bearer(str(own.json(), "token"));
  // The session proves ownership of the account here, so nothing has to be replaced.
  auto linked = c.post("/api/me/google", {{"credential", credential("sub-3", "rita@example.com")}}, token);
  ASSERT_EQ(linked.status, 200) << linked.body;
  EXPECT_EQ(str(linked.json(), "username"), "rita@example.com");

  auto google = c.post("/api/auth/google", {{"credential", credential("sub-3", "rita@example.com")}});
  ASSERT_EQ(google.status, 200) << google.body;
  // Unlike a takeover with replacePassword, linking leaves two ways to sign in.
  EXPECT_EQ(c.login("rita@example.com", "long enough").status, 200) << "the password still opens it";
  // A good session doesn't make up for a bad credential.
  EXPECT_EQ(c.post("/api/me/google", {{"credential", "x.y.z"}}, token).status, 401);
}

TEST_F(GoogleTest, DesktopHandshakeNeedsTheVerifierAndTheOneTimeCode) {
  auto c = server_->client();
  std::string verifier = testing::b64url(std::string(32, '\x5a'));  // 43 characters
  // The browser half hands over only this hash; the verifier itself is first sent on redeeming,
  // where the server can hash it and compare.
  std::string challenge = testing::sha256_b64url(verifier);
  auto redeem = [&](const std::string& v, const std::string& code) {
    return c.post("/api/auth/app/redeem", {{"verifier", v}, {"code", code}});
  };

  // This must run before the challenge is recorded, as it shows that a verifier alone leads to
  // nothing.
  EXPECT_NE(redeem(verifier, "ABCDEFGH").status, 200) << "nothing is recorded before the browser half";

  auto recorded = c.post("/api/auth/google/app",
                         {{"credential", credential("sub-7", "dora@example.com")}, {"challenge", challenge}});
  ASSERT_EQ(recorded.status, 200) << recorded.body;
  std::string code = str(recorded.json(), "code");

  EXPECT_NE(c.post("/api/auth/app/redeem", {{"verifier", verifier}}).status, 200) << "the verifier alone is not enough";
  // The right code with a verifier one byte value off. This failure and the one before it must not
  // use up the code, which is redeemed just below.
  EXPECT_NE(redeem(testing::b64url(std::string(32, '\x5b')), code).status, 200);

  auto ok = redeem(verifier, code);
  ASSERT_EQ(ok.status, 200) << ok.body;
  auto s = ok.json();
  EXPECT_EQ(s.at("username").as_string(), "dora@example.com");
  EXPECT_EQ(c.get("/api/me", bearer(std::string(s.at("token").as_string()))).status, 200);

  EXPECT_NE(redeem(verifier, code).status, 200) << "a second redeem gets nothing";
}

TEST(GoogleRedeem, FailedRedemptionsAreLimitedPerClientAddress) {
  // With a limit of 2, the loop's two failures still get 404 and the third try gets 429.
  ServerProcess server({.args = {"--app-redeem-attempts", "2"}});
  auto c = server.client();
  std::string verifier = testing::b64url(std::string(32, '\x5a'));
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(c.post("/api/auth/app/redeem", {{"verifier", verifier}, {"code", "GUESS"}}).status, 404);
  }
  auto limited = c.post("/api/auth/app/redeem", {{"verifier", verifier}, {"code", "GUESS"}});
  EXPECT_EQ(limited.status, 429);
  // stoi throws when the header is missing or holds no number, so that fails the test as well.
  EXPECT_GT(std::stoi(limited.header("retry-after")), 0);
}

TEST_F(GoogleTest, DesktopHandshakeRefusesBadInput) {
  auto c = server_->client();
  std::string challenge = testing::sha256_b64url("v");
  // Uses the challenge that is recorded further down: the 200 there shows that a refused
  // credential doesn't take the challenge up.
  auto bad_credential = c.post("/api/auth/google/app", {{"credential", "x.y.z"}, {"challenge", challenge}});
  EXPECT_EQ(bad_credential.status, 401);
  // The credential is good here, so the 400 is about the challenge: "abc" is no encoded SHA-256
  // hash.
  auto bad_challenge = c.post("/api/auth/google/app",
                              {{"credential", credential("s", "a@example.com")}, {"challenge", "abc"}});
  EXPECT_EQ(bad_challenge.status, 400);
  EXPECT_NE(bad_challenge.error().find("challenge"), std::string::npos);
  // A challenge is recorded once: neither another account nor the same one can record it again.
  ASSERT_EQ(c.post("/api/auth/google/app", {{"credential", credential("s1", "a@example.com")}, {"challenge", challenge}})
                .status, 200);
  EXPECT_EQ(c.post("/api/auth/google/app", {{"credential", credential("s2", "m@example.com")}, {"challenge", challenge}})
                .status, 409);
  EXPECT_EQ(c.post("/api/auth/google/app", {{"credential", credential("s1", "a@example.com")}, {"challenge", challenge}})
                .status, 409);
}

}  // namespace
}  // namespace orbela::apitest
