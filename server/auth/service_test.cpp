/*
 * Drives the account service through its public calls against an SQLite store in a temporary
 * directory, one per test. The base fixture opens the store and builds a service on request; a
 * second fixture adds a Google verifier fed with a key set that the tests sign for. Time is a
 * shared variable that the service reads through its clock, so waits and expiries are reached by
 * adding seconds instead of sleeping. A test must build its service before using it, and since
 * accounts live in the store while attempt counts live in the service, only the accounts would
 * outlast a rebuilt service.
 */
#include "auth/service.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "auth/encoding.hpp"
#include "store/api_keys.hpp"
#include "store/clock.hpp"
#include "store/sqlite/open.hpp"
#include "tests/support/rs256.hpp"

namespace orbela::auth {
namespace {

namespace fs = std::filesystem;
using Kind = AuthError::Kind;

const std::string kSecret = "unit-test-secret-unit-test-secret-0123";

// The service's clock in these tests: fixed at the start of each test, moved on by hand.
std::int64_t fixed_now = 0;
// The service takes its clock as a plain function pointer, which cannot capture anything, so the
// time has to sit in a namespace variable.
std::int64_t fixed_clock() { return fixed_now; }

class AuthServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Starts from the real time because some tests mix this clock with store::now_seconds(), in
    // store calls and Google claims; an arbitrary start such as 0 would put the two far apart.
    fixed_now = store::now_seconds();
    // Process id plus test name keeps tests that run in parallel out of each other's database.
    dir_ = fs::temp_directory_path() / ("orbela-auth-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A crashed run may have left a directory of the same name; its accounts would make sign-ups
    // here fail as taken.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    store_ = std::move(*store::open_sqlite_store((dir_ / "db.sqlite").string()));
  }
  void TearDown() override {
    // The service holds a reference to the store, so it goes first; the store is closed before its
    // files are deleted.
    service_.reset();
    store_.reset();
    fs::remove_all(dir_);
  }

  // Builds the service under test and replaces the former one, so a reference from an earlier call
  // is dead afterwards. The settings come by value: the caller's copy keeps its own password cost.
  AuthService& service(AuthSettings settings = {}, std::unique_ptr<GoogleVerifier> google = nullptr) {
    // Overrides whatever cost the caller set, since the tests hash many passwords and do not
    // depend on the strength of the hash.
    settings.password_cost = PasswordCost::minimal();
    // The empty counter factory keeps the counts in memory, so each service starts with none.
    service_ = std::make_unique<AuthService>(*store_, kSecret, settings, std::move(google),
                                             store::AttemptCounterFactory{}, fixed_clock);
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
  // The passwords sit right at the bound: 7 characters are refused here and 8 are accepted after
  // the loop. The five attempts from one client stay below the default limit of 20 sign-ups.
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
  // Only the comparison ignores case: the stored name loses its outer spaces but keeps the
  // capitals as typed.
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
  // authenticate yields an optional, so this fails both for a refused token and for another
  // account's id.
  EXPECT_EQ(auth.authenticate(s1->token), s0->account.id);
  auto s2 = auth.refresh(s1->refresh_token);
  ASSERT_TRUE(s2);

  // The first token again: a replay. The chain is revoked, the newest token included.
  auto replay = auth.refresh(s0->refresh_token);
  ASSERT_FALSE(replay);
  EXPECT_EQ(replay.error().kind, Kind::rejected);
  // s2 was never used, so only the revocation can make it fail; this is the check that proves the
  // chain ended.
  EXPECT_FALSE(auth.refresh(s2->refresh_token));
  EXPECT_FALSE(auth.refresh(s1->refresh_token));
}

TEST_F(AuthServiceTest, ReuseRevokesOnlyItsOwnChain) {
  auto& auth = service();
  auto laptop = auth.register_account("ann@example.com", "long enough", "client");
  // Sign-up and sign-in each start a chain of their own for the same account.
  auto phone = auth.login("ann@example.com", "long enough", "c");
  ASSERT_TRUE(laptop && phone);
  auto laptop2 = auth.refresh(laptop->refresh_token);
  ASSERT_TRUE(laptop2);
  // Spends laptop2 before the first token comes back, so that token is two rotations old when it
  // is replayed.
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

TEST_F(AuthServiceTest, WrongPasswordsPaceTheirOwnClientAndNeverLockTheOwnerOut) {
  AuthSettings settings;
  settings.login_failures_per_address = 3;
  auto& auth = service(settings);
  ASSERT_TRUE(auth.register_account("ann@example.com", "long enough", "client"));

  auto unknown = auth.login("nobody@example.com", "long enough", "mallory");
  auto wrong = auth.login("ann@example.com", "wrong password", "mallory");
  ASSERT_FALSE(unknown);
  ASSERT_FALSE(wrong);
  EXPECT_EQ(unknown.error().message, wrong.error().message) << "no hint which addresses exist";

  // Three failures are free; from then on each failure of Ann from this client waits twice as long as the last.
  EXPECT_EQ(auth.login("ann@example.com", "wrong", "mallory").error().kind, Kind::bad_credentials);
  // Ann's third failure from this client, counting the one above; the try for the unknown address
  // belongs to another pair. This one starts the first pause of 2 seconds.
  EXPECT_EQ(auth.login("ann@example.com", "wrong", "mallory").error().kind, Kind::bad_credentials);
  for (std::int64_t pause : {2, 4, 8}) {
    // The right password is refused too, so the pause is decided before the password counts. The
    // refused try must not count as a failure, or the next pause would be longer than the list
    // expects.
    auto paused = auth.login("ann@example.com", "long enough", "mallory");
    ASSERT_FALSE(paused);
    EXPECT_EQ(paused.error().kind, Kind::rate_limited);
    EXPECT_EQ(paused.error().retry_after, pause);
    EXPECT_EQ(paused.error().message, "Too many sign-in attempts. Try again in " + std::to_string(pause) + " seconds.");
    // Moves exactly to the end of the pause, where a try is allowed again. The wrong password that
    // follows doubles the next pause: 2, then 4, then 8 seconds.
    fixed_now += pause;
    EXPECT_EQ(auth.login("ann@example.com", "wrong", "mallory").error().kind, Kind::bad_credentials);
  }
  EXPECT_TRUE(auth.login("ann@example.com", "long enough", "home")) << "the owner elsewhere is not paused";
  // 1800 seconds with the default window of 900, well past the end of counts that began with the
  // first failure.
  fixed_now += 2 * settings.login_window;
  EXPECT_TRUE(auth.login("ann@example.com", "long enough", "mallory")) << "the counts end with their window";
}

TEST_F(AuthServiceTest, OneClientAddressHasAHighBoundOverAllAddresses) {
  AuthSettings settings;
  settings.login_failures_per_client = 5;
  auto& auth = service(settings);
  ASSERT_TRUE(auth.register_account("bob@example.com", "long enough", "client"));
  // Each address fails only once, far from the limit of its own pair, so only the client's total
  // reaches 5.
  for (const char* who : {"v@example.com", "w@example.com", "x@example.com", "y@example.com", "z@example.com"}) {
    EXPECT_EQ(auth.login(who, "wrong", "spray").error().kind, Kind::bad_credentials);
  }
  auto blocked = auth.login("bob@example.com", "long enough", "spray");
  ASSERT_FALSE(blocked);
  EXPECT_EQ(blocked.error().kind, Kind::rate_limited);
  // The clock has not moved since the first failure, so the whole window of 900 seconds is still
  // to wait.
  EXPECT_EQ(blocked.error().retry_after, settings.login_window);
  EXPECT_TRUE(auth.login("bob@example.com", "long enough", "elsewhere"));
}

TEST_F(AuthServiceTest, SuccessfulLoginClearsTheAddressCount) {
  AuthSettings settings;
  settings.login_failures_per_address = 1;
  auto& auth = service(settings);
  ASSERT_TRUE(auth.register_account("ann@example.com", "long enough", "client"));
  EXPECT_FALSE(auth.login("ann@example.com", "typo", "c"));
  // With a limit of 1, the first failure already brings a pause of 2 seconds, which has to pass
  // before the good sign-in.
  fixed_now += 2;
  EXPECT_TRUE(auth.login("ann@example.com", "long enough", "c"));
  EXPECT_EQ(auth.login("ann@example.com", "typo", "c").error().kind, Kind::bad_credentials);
  // Two seconds suffice only if the success cleared the count. Had the earlier typo still counted,
  // this would be the second failure with a pause of 4 seconds, and the sign-in below would be
  // refused.
  fixed_now += 2;
  EXPECT_TRUE(auth.login("ann@example.com", "long enough", "c")) << "one failure after a success is not two";
}

// A SHA-256 digest has 32 bytes, which give 43 Base64 characters without padding; the desktop
// tests use verifiers and challenges of that length.
TEST(Challenge, IsUnpaddedUrlSafeSha256OfTheVerifier) {
  // The example pair of the PKCE standard.
  EXPECT_EQ(challenge_of("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"), "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
}

class GoogleSignInTest : public AuthServiceTest {
 protected:
  void SetUp() override {
    // Must run first: it creates the directory that the key set is written to and the store that
    // the service needs.
    AuthServiceTest::SetUp();
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the verifier is given its path.
    std::ofstream(dir_ / "jwks.json") << key_.jwks();
    auto verifier = std::make_unique<GoogleVerifier>("client-1", (dir_ / "jwks.json").string());
    service({}, std::move(verifier));
  }
  // `sub` is the Google identity and `email` only its address, so tests can pair one address with
  // different identities. The claims are dated by the test clock at the time of the call.
  std::string credential(const std::string& sub, const std::string& email) {
    return key_.sign(testing::google_claims("client-1", sub, email, fixed_now));
  }
  testing::TestKeyPair key_{"k1"};
};

TEST_F(GoogleSignInTest, CreatesTheAccountOnceAndFindsItAgain) {
  auto& auth = *service_;
  auto first = auth.google_sign_in(credential("sub-1", "gina@example.com"));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->account.username, "gina@example.com");
  auto second = auth.google_sign_in(credential("sub-1", "gina@example.com"));
  ASSERT_TRUE(second);
  EXPECT_EQ(second->account.id, first->account.id);
}

TEST_F(GoogleSignInTest, NeverJoinsAPasswordAccountWhoseOwnerDidNotProveIt) {
  auto& auth = *service_;
  // Someone signs up first with Paul's address and a password of their own.
  auto squatter = auth.register_account("Paul@Example.com", "squatter password", "client");
  ASSERT_TRUE(squatter);
  // Gives the account a key as well, to show below that a takeover ends more than passwords and
  // sessions.
  ASSERT_TRUE(store_->api_keys().create_api_key(squatter->account.id, "kept for later", "ob_x", "hash-of-key",
                                                "2027-01-01T00:00:00Z"));

  // The address differs in case from the one signed up, so the conflict also shows that Google
  // addresses are matched without regard to case.
  auto refused = auth.google_sign_in(credential("sub-2", "paul@example.com"));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind, Kind::conflict);
  EXPECT_EQ(refused.error().field, "replacePassword");
  EXPECT_FALSE(auth.google_app_sign_in(credential("sub-2", "paul@example.com"), challenge_of(std::string(43, 'v'))))
      << "nor through the desktop sign-in";

  // Paul chooses Google: the password and every session made with it end first.
  auto taken = auth.google_sign_in(credential("sub-2", "paul@example.com"), PasswordAccount::take_over);
  ASSERT_TRUE(taken);
  // The account is kept under its id and changes hands; no second account is created.
  EXPECT_EQ(taken->account.id, squatter->account.id);
  EXPECT_FALSE(taken->account.password_hash);
  // An account without a password answers like one with a wrong password.
  EXPECT_EQ(auth.login("paul@example.com", "squatter password", "c").error().kind, Kind::bad_credentials);
  EXPECT_FALSE(auth.refresh(squatter->refresh_token));
  EXPECT_TRUE(store_->api_keys().list_api_keys(squatter->account.id)->empty()) << "assistant keys end too";
  EXPECT_TRUE(auth.refresh(taken->refresh_token));
  // Works with the default `refuse`, because the identity is now found by its subject and no
  // password stands in the way.
  EXPECT_TRUE(auth.google_sign_in(credential("sub-2", "paul@example.com"))) << "bound now";
}

TEST_F(GoogleSignInTest, TheOwnerOfAPasswordAccountLinksGoogleAfterSigningIn) {
  auto& auth = *service_;
  auto own = auth.register_account("rita@example.com", "long enough", "client");
  ASSERT_TRUE(own);
  auto linked = auth.link_google(own->account.id, credential("sub-3", "rita@example.com"));
  ASSERT_TRUE(linked);
  EXPECT_EQ(linked->google_sub, "sub-3");
  auto google = auth.google_sign_in(credential("sub-3", "rita@example.com"));
  ASSERT_TRUE(google);
  EXPECT_EQ(google->account.id, own->account.id);
  EXPECT_TRUE(auth.login("rita@example.com", "long enough", "c")) << "linking keeps the password";

  auto other = auth.register_account("sam@example.com", "long enough", "client");
  ASSERT_TRUE(other);
  // sub-3 already belongs to Rita's account, so Sam's cannot have it. The next check is the
  // reverse: an account that has one Google identity does not take a second.
  EXPECT_EQ(auth.link_google(other->account.id, credential("sub-3", "rita@example.com")).error().kind,
            Kind::conflict)
      << "a Google account opens one account";
  EXPECT_EQ(auth.link_google(own->account.id, credential("sub-4", "rita@example.com")).error().kind, Kind::conflict);
}

TEST_F(GoogleSignInTest, RefusesCredentialsThatDoNotHold) {
  auto& auth = *service_;
  auto now = store::now_seconds();
  // Yields a fresh, valid set of claims on each call, so each case below spoils one thing and its
  // refusal has a single cause.
  auto claims = [&] { return testing::google_claims("client-1", "sub-1", "gina@example.com", now); };
  // Another key pair under the same key id: the lookup by id succeeds, and only the signature
  // check can refuse it.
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
    // Ten seconds past expiry must already be refused, so a clock tolerance longer than that would
    // break this case.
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
  // The signature is made with the right key, but the header names another algorithm; the token
  // must not pass on the strength of its key id.
  cases.push_back({"HS256 header", key_.sign(claims(), {{"alg", "HS256"}})});
  cases.push_back({"garbage", "a.b.c"});
  for (const auto& c : cases) {
    auto r = auth.google_sign_in(c.token);
    ASSERT_FALSE(r) << c.what;
    EXPECT_EQ(r.error().kind, Kind::rejected) << c.what;
  }
}

TEST_F(GoogleSignInTest, DesktopHandshakeIsRecordedOnceAndRedeemedOnceWithVerifierAndCode) {
  auto& auth = *service_;
  std::string verifier = "dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk";
  std::string challenge = challenge_of(verifier);
  EXPECT_EQ(auth.redeem_app_sign_in(verifier, "ABCDEFGH", "desk").error().kind, Kind::not_found)
      << "nothing recorded yet";

  auto code = auth.google_app_sign_in(credential("sub-1", "gina@example.com"), challenge);
  ASSERT_TRUE(code);
  EXPECT_EQ(code->size(), 8u);
  // The same person and then a different one: neither gets a new code, and the code already handed
  // out stays good for the redemption below.
  for (const char* who : {"gina@example.com", "mallory@example.com"}) {
    auto again = auth.google_app_sign_in(credential(who[0] == 'g' ? "sub-1" : "sub-2", who), challenge);
    ASSERT_FALSE(again) << who;
    EXPECT_EQ(again.error().kind, Kind::conflict) << "a challenge is recorded once, whoever asks: " << who;
  }

  EXPECT_FALSE(auth.redeem_app_sign_in(verifier, "", "desk")) << "the verifier alone is not enough";
  // This verifier is well formed but hashes to another challenge, so the code finds no waiting
  // sign-in.
  EXPECT_FALSE(auth.redeem_app_sign_in(std::string(43, 'A'), *code, "desk")) << "nor the code alone";
  std::string typed = code->substr(0, 4) + "-" + code->substr(4);
  // A code ABCDEFGH is sent as abcd-efgh and must be normalised back before it is compared. The
  // cast is needed because tolower is undefined for negative char values.
  for (auto& c : typed) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  auto session = auth.redeem_app_sign_in(verifier, typed, "desk");
  ASSERT_TRUE(session) << "typed in lower case with a dash";
  EXPECT_EQ(session->account.username, "gina@example.com");
  EXPECT_EQ(auth.redeem_app_sign_in(verifier, *code, "desk").error().kind, Kind::not_found) << "only once";
}

TEST_F(GoogleSignInTest, DesktopCodesExpireAndDieAfterTooManyWrongGuesses) {
  auto& auth = *service_;
  std::string verifier(43, 'a');
  auto code = auth.google_app_sign_in(credential("sub-1", "gina@example.com"), challenge_of(verifier));
  ASSERT_TRUE(code);
  for (int i = 0; i < auth.settings().app_wrong_codes; ++i) {
    // Each guess comes from another client, so no client limit is involved: the wrong codes add up
    // on the waiting sign-in itself.
    EXPECT_FALSE(auth.redeem_app_sign_in(verifier, "WRONG" + std::to_string(i), "desk-" + std::to_string(i)));
  }
  EXPECT_FALSE(auth.redeem_app_sign_in(verifier, *code, "desk")) << "dropped after the wrong guesses";

  // The first challenge is used up, so the expiry check needs a new verifier.
  std::string later(43, 'b');
  auto late = auth.google_app_sign_in(credential("sub-1", "gina@example.com"), challenge_of(later));
  ASSERT_TRUE(late);
  // Lands exactly on the lifetime, 300 seconds by default: a code is already dead at that second,
  // not one later.
  fixed_now += auth.settings().app_signin_ttl;
  EXPECT_FALSE(auth.redeem_app_sign_in(later, *late, "desk")) << "expired";
}

// Runs without a Google verifier: redeeming only looks up a recorded sign-in, so the answer is
// not_found, not unavailable.
TEST_F(AuthServiceTest, DesktopRedemptionsAreLimitedPerClientAddress) {
  AuthSettings settings;
  settings.app_redeems_per_client = 3;
  auto& auth = service(settings);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(auth.redeem_app_sign_in(std::string(43, 'a'), "GUESS", "guesser").error().kind, Kind::not_found);
  }
  // The same input as before, now the fourth try: the limit of 3 changes the answer from not_found
  // to rate_limited, while another client still gets not_found.
  auto limited = auth.redeem_app_sign_in(std::string(43, 'a'), "GUESS", "guesser");
  ASSERT_FALSE(limited);
  EXPECT_EQ(limited.error().kind, Kind::rate_limited);
  EXPECT_EQ(auth.redeem_app_sign_in(std::string(43, 'a'), "GUESS", "desk").error().kind, Kind::not_found);
}

TEST_F(GoogleSignInTest, DesktopHandshakeChecksItsInputs) {
  auto& auth = *service_;
  // The last two are near misses of a real challenge: one has the padding that makes it 44
  // characters, the other has the right 43 but a plus sign from the ordinary Base64 alphabet. The
  // credential is valid each time, so the challenge alone is at fault.
  for (const char* challenge : {"", "short", "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM=",
                                "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw+cM"}) {
    auto r = auth.google_app_sign_in(credential("sub-1", "gina@example.com"), challenge);
    ASSERT_FALSE(r) << challenge;
    EXPECT_EQ(r.error().field, "challenge");
  }
  // The last verifier is 57 characters long, so its spaces are what gets it refused.
  for (const char* verifier : {"", "short", "has space in it but is otherwise long enough to pass....."}) {
    auto r = auth.redeem_app_sign_in(verifier, "ABCDEFGH", "desk");
    ASSERT_FALSE(r) << verifier;
    EXPECT_EQ(r.error().field, "verifier");
  }
}

TEST_F(AuthServiceTest, GoogleIsUnavailableWithoutAClientId) {
  auto& auth = service();
  EXPECT_FALSE(auth.google_client_id());
  // The token is not a valid credential either, but the missing configuration is reported first,
  // as unavailable and not rejected.
  EXPECT_EQ(auth.google_sign_in("x.y.z").error().kind, Kind::unavailable);
}

}  // namespace
}  // namespace orbela::auth
