#include "auth/service.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "auth/encoding.hpp"
#include "store/clock.hpp"
#include "store/sqlite/open.hpp"
#include "tests/support/rs256.hpp"

namespace orbela::auth {
namespace {

namespace fs = std::filesystem;
using Kind = AuthError::Kind;

const std::string kSecret = "unit-test-secret-unit-test-secret-0123";

class AuthServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("orbela-auth-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    store_ = std::move(*store::open_sqlite_store((dir_ / "db.sqlite").string()));
  }
  void TearDown() override {
    service_.reset();
    store_.reset();
    fs::remove_all(dir_);
  }

  AuthService& service(AuthSettings settings = {}, std::unique_ptr<GoogleVerifier> google = nullptr) {
    settings.password_cost = PasswordCost::minimal();
    service_ = std::make_unique<AuthService>(*store_, kSecret, settings, std::move(google));
    return *service_;
  }

  fs::path dir_;
  std::unique_ptr<store::Store> store_;
  std::unique_ptr<AuthService> service_;
};

TEST_F(AuthServiceTest, RegisterValidatesTheFieldsAndNamesThem) {
  auto& auth = service();
  struct Case {
    const char* username;
    const char* password;
    const char* field;
    const char* message;
  };
  const Case cases[] = {
      {"ann@example.c", "long enough", "username", "Enter a valid email address."},
      {"   ", "long enough", "username", "Enter a valid email address."},
      {"ann@example.com", "1234567", "password", "Password must be at least 8 characters."},
      {"ann@example.com", "", "password", "Password must be at least 8 characters."},
  };
  for (const auto& c : cases) {
    auto r = auth.register_account(c.username, c.password, "client");
    ASSERT_FALSE(r) << c.username;
    EXPECT_EQ(r.error().kind, Kind::invalid_field);
    EXPECT_EQ(r.error().field, c.field);
    EXPECT_EQ(r.error().message, c.message);
  }
  EXPECT_TRUE(auth.register_account("ann@example.com", "12345678", "client"));
}

TEST_F(AuthServiceTest, TakenAddressIsComparedTrimmedAndCaseInsensitively) {
  auto& auth = service();
  auto first = auth.register_account("  Ann@Example.com ", "long enough", "client");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->account.username, "Ann@Example.com");
  auto again = auth.register_account("ann@EXAMPLE.com", "other password", "client");
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().kind, Kind::taken);
  // And the sign-in finds it the same way.
  EXPECT_TRUE(auth.login(" ANN@example.com", "long enough", "c"));
}

TEST_F(AuthServiceTest, RefreshRotatesAndReuseRevokesTheWholeChain) {
  auto& auth = service();
  auto s0 = auth.register_account("ann@example.com", "long enough", "client");
  ASSERT_TRUE(s0);
  auto s1 = auth.refresh(s0->refresh_token);
  ASSERT_TRUE(s1);
  EXPECT_NE(s1->refresh_token, s0->refresh_token);
  EXPECT_EQ(auth.authenticate(s1->token), s0->account.id);
  auto s2 = auth.refresh(s1->refresh_token);
  ASSERT_TRUE(s2);

  // The first token again: a replay. The chain is revoked, the newest token included.
  auto replay = auth.refresh(s0->refresh_token);
  ASSERT_FALSE(replay);
  EXPECT_EQ(replay.error().kind, Kind::rejected);
  EXPECT_FALSE(auth.refresh(s2->refresh_token));
  EXPECT_FALSE(auth.refresh(s1->refresh_token));
}

TEST_F(AuthServiceTest, ReuseRevokesOnlyItsOwnChain) {
  auto& auth = service();
  auto laptop = auth.register_account("ann@example.com", "long enough", "client");
  auto phone = auth.login("ann@example.com", "long enough", "c");
  ASSERT_TRUE(laptop && phone);
  auto laptop2 = auth.refresh(laptop->refresh_token);
  ASSERT_TRUE(laptop2);
  ASSERT_TRUE(auth.refresh(laptop2->refresh_token));
  EXPECT_FALSE(auth.refresh(laptop->refresh_token));  // replay on the laptop's chain
  EXPECT_TRUE(auth.refresh(phone->refresh_token));    // the phone's session lives on
}

TEST_F(AuthServiceTest, RefreshRefusesUnknownAndExpiredTokens) {
  AuthSettings settings;
  settings.refresh_token_ttl = 60;
  auto& auth = service(settings);
  EXPECT_FALSE(auth.refresh(""));
  EXPECT_FALSE(auth.refresh("not-a-token-we-issued"));
  EXPECT_FALSE(auth.refresh(std::string(10'000, 'x')));

  auto s = auth.register_account("ann@example.com", "long enough", "client");
  ASSERT_TRUE(s);
  // The store decides expiry against the time it is given: rotate as if two minutes had passed.
  auto rotation = store_->rotate_refresh_token(to_hex(sha256(s->refresh_token)),
                                               {0, "", "hash-of-next", 0, 0}, store::now_seconds() + 120);
  ASSERT_TRUE(rotation);
  EXPECT_EQ(rotation->outcome, store::RotateOutcome::unknown);
}

TEST_F(AuthServiceTest, LoginIsGenericAndLimitedPerAddressAndPerClient) {
  AuthSettings settings;
  settings.login_failures_per_address = 3;
  settings.login_failures_per_client = 5;
  auto& auth = service(settings);
  ASSERT_TRUE(auth.register_account("ann@example.com", "long enough", "client"));
  ASSERT_TRUE(auth.register_account("bob@example.com", "long enough", "client"));

  auto unknown = auth.login("nobody@example.com", "long enough", "client-a");
  auto wrong = auth.login("ann@example.com", "wrong password", "client-a");
  ASSERT_FALSE(unknown);
  ASSERT_FALSE(wrong);
  EXPECT_EQ(unknown.error().message, wrong.error().message) << "no hint which addresses exist";

  // Per address: the third failure for Ann blocks Ann, even with the right password and from another client.
  EXPECT_EQ(auth.login("ann@example.com", "wrong", "client-b").error().kind, Kind::bad_credentials);
  EXPECT_EQ(auth.login("ann@example.com", "wrong", "client-b").error().kind, Kind::bad_credentials);
  auto blocked = auth.login("ann@example.com", "long enough", "client-c");
  ASSERT_FALSE(blocked);
  EXPECT_EQ(blocked.error().kind, Kind::rate_limited);
  EXPECT_GT(blocked.error().retry_after, 0);
  EXPECT_TRUE(auth.login("bob@example.com", "long enough", "client-c")) << "other addresses are unaffected";

  // Per client: client-a has failed twice; three more failures on other addresses block it entirely.
  for (const char* who : {"x@example.com", "y@example.com", "z@example.com"}) {
    EXPECT_EQ(auth.login(who, "wrong", "client-a").error().kind, Kind::bad_credentials);
  }
  EXPECT_EQ(auth.login("bob@example.com", "long enough", "client-a").error().kind, Kind::rate_limited);
}

TEST_F(AuthServiceTest, SuccessfulLoginClearsTheAddressCount) {
  AuthSettings settings;
  settings.login_failures_per_address = 2;
  auto& auth = service(settings);
  ASSERT_TRUE(auth.register_account("ann@example.com", "long enough", "client"));
  EXPECT_FALSE(auth.login("ann@example.com", "typo", "c"));
  EXPECT_TRUE(auth.login("ann@example.com", "long enough", "c"));
  EXPECT_FALSE(auth.login("ann@example.com", "typo", "c"));
  EXPECT_TRUE(auth.login("ann@example.com", "long enough", "c")) << "one failure after a success is not two";
}

TEST(Challenge, IsUnpaddedUrlSafeSha256OfTheVerifier) {
  // The example pair of the PKCE standard.
  EXPECT_EQ(challenge_of("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"), "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
}

class GoogleSignInTest : public AuthServiceTest {
 protected:
  void SetUp() override {
    AuthServiceTest::SetUp();
    std::ofstream(dir_ / "jwks.json") << key_.jwks();
    auto verifier = std::make_unique<GoogleVerifier>("client-1", (dir_ / "jwks.json").string());
    service({}, std::move(verifier));
  }
  std::string credential(const std::string& sub, const std::string& email) {
    return key_.sign(testing::google_claims("client-1", sub, email, store::now_seconds()));
  }
  testing::TestKeyPair key_{"k1"};
};

TEST_F(GoogleSignInTest, CreatesTheAccountOnceAndLinksAnExistingAddress) {
  auto& auth = *service_;
  auto first = auth.google_sign_in(credential("sub-1", "gina@example.com"));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->account.username, "gina@example.com");
  auto second = auth.google_sign_in(credential("sub-1", "gina@example.com"));
  ASSERT_TRUE(second);
  EXPECT_EQ(second->account.id, first->account.id);

  ASSERT_TRUE(auth.register_account("Paul@Example.com", "long enough", "client"));
  auto linked = auth.google_sign_in(credential("sub-2", "paul@example.com"));
  ASSERT_TRUE(linked);
  EXPECT_EQ(linked->account.username, "Paul@Example.com");
  EXPECT_TRUE(auth.login("paul@example.com", "long enough", "c")) << "the password still works";
}

TEST_F(GoogleSignInTest, RefusesCredentialsThatDoNotHold) {
  auto& auth = *service_;
  auto now = store::now_seconds();
  auto claims = [&] { return testing::google_claims("client-1", "sub-1", "gina@example.com", now); };
  testing::TestKeyPair stranger("k1");

  struct Case {
    const char* what;
    std::string token;
  };
  std::vector<Case> cases;
  {
    auto c = claims();
    c["aud"] = "someone-else";
    cases.push_back({"other audience", key_.sign(c)});
  }
  {
    auto c = claims();
    c["iss"] = "https://evil.example";
    cases.push_back({"other issuer", key_.sign(c)});
  }
  {
    auto c = claims();
    c["exp"] = now - 10;
    cases.push_back({"expired", key_.sign(c)});
  }
  {
    auto c = claims();
    c["email_verified"] = false;
    cases.push_back({"unverified address", key_.sign(c)});
  }
  {
    auto c = claims();
    c.erase("email");
    cases.push_back({"no address", key_.sign(c)});
  }
  cases.push_back({"signed by another key under the same kid", stranger.sign(claims())});
  cases.push_back({"unknown kid", key_.sign(claims(), {{"kid", "k9"}})});
  cases.push_back({"HS256 header", key_.sign(claims(), {{"alg", "HS256"}})});
  cases.push_back({"garbage", "a.b.c"});
  for (const auto& c : cases) {
    auto r = auth.google_sign_in(c.token);
    ASSERT_FALSE(r) << c.what;
    EXPECT_EQ(r.error().kind, Kind::rejected) << c.what;
  }
}

TEST_F(GoogleSignInTest, DesktopHandshakeRedeemsOnceWithTheRightVerifier) {
  auto& auth = *service_;
  std::string verifier = "dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk";
  std::string challenge = challenge_of(verifier);
  EXPECT_EQ(auth.redeem_app_sign_in(verifier).error().kind, Kind::not_found) << "nothing recorded yet";

  ASSERT_TRUE(auth.google_app_sign_in(credential("sub-1", "gina@example.com"), challenge));
  ASSERT_TRUE(auth.google_app_sign_in(credential("sub-1", "gina@example.com"), challenge)) << "same user again";
  EXPECT_EQ(auth.google_app_sign_in(credential("sub-2", "mallory@example.com"), challenge).error().kind,
            Kind::conflict);

  EXPECT_EQ(auth.redeem_app_sign_in(std::string(43, 'A')).error().kind, Kind::not_found);
  auto session = auth.redeem_app_sign_in(verifier);
  ASSERT_TRUE(session);
  EXPECT_EQ(session->account.username, "gina@example.com");
  EXPECT_EQ(auth.redeem_app_sign_in(verifier).error().kind, Kind::not_found) << "only once";
}

TEST_F(GoogleSignInTest, DesktopHandshakeChecksItsInputs) {
  auto& auth = *service_;
  for (const char* challenge : {"", "short", "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM=",
                                "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw+cM"}) {
    auto r = auth.google_app_sign_in(credential("sub-1", "gina@example.com"), challenge);
    ASSERT_FALSE(r) << challenge;
    EXPECT_EQ(r.error().field, "challenge");
  }
  for (const char* verifier : {"", "short", "has space in it but is otherwise long enough to pass....."}) {
    auto r = auth.redeem_app_sign_in(verifier);
    ASSERT_FALSE(r) << verifier;
    EXPECT_EQ(r.error().field, "verifier");
  }
}

TEST_F(AuthServiceTest, GoogleIsUnavailableWithoutAClientId) {
  auto& auth = service();
  EXPECT_FALSE(auth.google_client_id());
  EXPECT_EQ(auth.google_sign_in("x.y.z").error().kind, Kind::unavailable);
}

}  // namespace
}  // namespace orbela::auth
