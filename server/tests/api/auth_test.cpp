// Accounts and sessions against the real binary.
#include <gtest/gtest.h>
#include <openssl/hmac.h>

#include <chrono>
#include <thread>

#include "tests/api/harness.hpp"
#include "tests/support/rs256.hpp"

namespace orbela::apitest {
namespace {

// Each test starts a server of its own, so accounts, failure counts and sessions do not carry over
// from one test to the next. The Accounts tests cover registration and sign-in with its limits.
// The Sessions tests take the token pair that a registration answers and follow it: refresh tokens
// go back to the refresh route, access tokens go to /api/me. Tokens can also be built by hand with
// hs256; the server accepts them only where a test hands it kSecret through the environment, so
// that both sides sign with the same key.
const std::string kSecret = "api-test-secret-api-test-secret-0123456789";

// A missing field makes at() throw, which ends the test as a failure instead of giving an empty
// string that a comparison might accept.
std::string str(const json::value& v, const char* field) { return std::string(v.at(field).as_string()); }

// An HS256 token over any payload, signed with `secret`.
std::string hs256(const std::string& payload_json, const std::string& secret,
                  const std::string& header_json = R"({"alg":"HS256","typ":"JWT"})") {
  // The signature covers the encoded text, header and payload joined by a dot, so changing either
  // part afterwards makes it invalid.
  std::string input = testing::b64url(header_json) + "." + testing::b64url(payload_json);
  // SHA-256 gives 32 bytes, which is all the room HMAC needs here.
  unsigned char mac[32];
  unsigned int len = 0;
  HMAC(EVP_sha256(), secret.data(), static_cast<int>(secret.size()),
       reinterpret_cast<const unsigned char*>(input.data()), input.size(), mac, &len);
  // The mac is raw bytes and may hold zeros, so its length comes from len and not from a
  // terminator.
  return input + "." + testing::b64url(std::string_view(reinterpret_cast<char*>(mac), len));
}

// Whole seconds since the Unix epoch, the unit of a JWT's exp and iat.
std::int64_t now() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

TEST(Accounts, RegisterAnswersASessionThatOpensTheApi) {
  ServerProcess server;
  auto c = server.client();
  // The blanks around the address are dropped, but its capitals are kept in the username that
  // comes back.
  auto res = c.register_account("  Ann@Example.com ", "long enough");
  ASSERT_EQ(res.status, 201) << res.body;
  EXPECT_EQ(res.header("content-type"), "application/json; charset=utf-8");
  EXPECT_EQ(res.header("cache-control"), "no-store");
  auto s = res.json();
  EXPECT_EQ(str(s, "username"), "Ann@Example.com");
  EXPECT_TRUE(s.at("onboardedAt").is_null());
  EXPECT_FALSE(str(s, "refreshToken").empty());

  // The access token is a JWT whose payload a client can read `exp` from.
  std::string token = str(s, "token");
  auto payload = testing::jwt_payload(token);
  // Comparing the two claims with each other, not with the clock, keeps the check independent of
  // how long the request took: 15 × 60 = 900.
  EXPECT_EQ(payload.at("exp").as_int64() - payload.at("iat").as_int64(), 900) << "fifteen minutes by default";
  // The first account of a fresh server has the subject "1", as a string. The hand-made tokens
  // further down rely on this.
  EXPECT_EQ(payload.at("sub").as_string(), "1");

  auto me = c.get("/api/me", bearer(token));
  ASSERT_EQ(me.status, 200) << me.body;
  // The whole object is compared, so an additional field in the answer fails the test too.
  EXPECT_EQ(me.json(), json::parse(R"({"username":"Ann@Example.com","onboardedAt":null})"));
}

TEST(Accounts, RegisterRefusesTakenAddressesAndBadFields) {
  ServerProcess server;
  auto c = server.client();
  ASSERT_EQ(c.register_account("ann@example.com", "long enough").status, 201);

  // Only the case and a leading blank differ from the stored address, so uniqueness must ignore
  // both.
  auto dup = c.register_account(" ANN@example.COM", "another one");
  EXPECT_EQ(dup.status, 409);
  EXPECT_EQ(dup.error(), "An account with this email already exists.");

  struct Case {
    json::value body;
    const char* error;
  };
  // Each object has a single fault, so the expected message does not depend on the order in which
  // fields are checked. The seven-character password is one short of the limit, and a null counts
  // as missing while a number is a wrong type.
  const Case cases[] = {
      {{{"username", "ann@example.c"}, {"password", "long enough"}}, "Enter a valid email address."},
      {{{"username", "bob@example.com"}, {"password", "1234567"}}, "Password must be at least 8 characters."},
      {{{"password", "long enough"}}, "username is required."},
      {{{"username", "bob@example.com"}}, "password is required."},
      {{{"username", 5}, {"password", "long enough"}}, "username must be a string."},
      {{{"username", "bob@example.com"}, {"password", nullptr}}, "password is required."},
      {json::array{"bob@example.com"}, "The request body must be a JSON object."},
  };
  for (const auto& cs : cases) {
    auto res = c.post("/api/auth/register", cs.body);
    EXPECT_EQ(res.status, 400) << json::serialize(cs.body);
    EXPECT_EQ(res.error(), cs.error) << json::serialize(cs.body);
  }
}

TEST(Accounts, LoginAnswersOneGenericMessage) {
  ServerProcess server;
  auto c = server.client();
  ASSERT_EQ(c.register_account("ann@example.com", "long enough").status, 201);

  auto ok = c.login(" Ann@Example.com", "long enough");
  ASSERT_EQ(ok.status, 200) << ok.body;
  EXPECT_EQ(str(ok.json(), "username"), "ann@example.com");

  // The wrong password differs only in the case of its last letter. The unknown address comes with
  // a password that is right for another account.
  auto wrong = c.login("ann@example.com", "long enougH");
  auto unknown = c.login("nobody@example.com", "long enough");
  EXPECT_EQ(wrong.status, 401);
  EXPECT_EQ(unknown.status, 401);
  EXPECT_EQ(wrong.error(), "Invalid email or password.");
  // Equal messages keep the answer from telling whether an address has an account.
  EXPECT_EQ(unknown.error(), wrong.error());
}

TEST(Accounts, RepeatedFailuresPauseTheirClient) {
  // The limit per client is raised to 100 so that the failures below reach only the limit per
  // address, which is 3.
  ServerProcess server({.args = {"--login-attempts", "3", "--login-client-attempts", "100"}});
  auto c = server.client();
  ASSERT_EQ(c.register_account("ann@example.com", "long enough").status, 201);
  // The third failure is still answered 401; the pause shows from the next attempt on, even with
  // the right password.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(c.login("ann@example.com", "guess " + std::to_string(i)).status, 401);

  // A pause of two seconds, measured in whole seconds: at least one of them is still to come.
  auto limited = c.login("ann@example.com", "long enough");
  EXPECT_EQ(limited.status, 429);
  // rfind with position 0 matches at the start only. The number of seconds that follows is left
  // open because it may be 1 or 2.
  EXPECT_EQ(limited.error().rfind("Too many sign-in attempts. Try again in ", 0), 0u) << limited.body;
  int retry = std::stoi(limited.header("retry-after"));
  EXPECT_GE(retry, 1);
  EXPECT_LE(retry, 2);
  EXPECT_EQ(c.register_account("bob@example.com", "long enough").status, 201);
  EXPECT_EQ(c.login("bob@example.com", "long enough").status, 200) << "only that address is paused";
}

TEST(Accounts, RepeatedFailuresFromOneClientAreLimited) {
  ServerProcess server({.args = {"--login-client-attempts", "4"}});
  auto c = server.client();
  ASSERT_EQ(c.register_account("ann@example.com", "long enough").status, 201);
  // Every guess names another address, so each address fails just once and only the client's total
  // reaches 4.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(c.login("guess" + std::to_string(i) + "@example.com", "x").status, 401);
  // This address has no failure of its own and the password is right, so the refusal can only come
  // from the client's total.
  EXPECT_EQ(c.login("ann@example.com", "long enough").status, 429);
}

TEST(Sessions, RefreshRotatesAndAReusedTokenEndsTheChain) {
  ServerProcess server;
  auto c = server.client();
  auto first = c.register_account("ann@example.com", "long enough").json();

  auto r1 = c.refresh(str(first, "refreshToken"));
  ASSERT_EQ(r1.status, 200) << r1.body;
  auto second = r1.json();
  EXPECT_NE(str(second, "refreshToken"), str(first, "refreshToken"));
  EXPECT_EQ(str(second, "username"), "ann@example.com");
  EXPECT_TRUE(second.at("onboardedAt").is_null());
  EXPECT_EQ(c.get("/api/me", bearer(str(second, "token"))).status, 200);

  // Someone replays the first token after its replacement was renewed in turn: refused, and the legitimate
  // newest token dies with the chain.
  auto r2 = c.refresh(str(second, "refreshToken"));
  ASSERT_EQ(r2.status, 200) << r2.body;
  auto replay = c.refresh(str(first, "refreshToken"));
  EXPECT_EQ(replay.status, 401);
  // r2 holds the third token, which was never used before. Its refusal shows that the replay ended
  // the whole chain and not only the token that was replayed.
  EXPECT_EQ(c.refresh(str(r2.json(), "refreshToken")).status, 401);
}

TEST(Sessions, RefreshRefusesAnythingElseWith401) {
  ServerProcess server;
  auto c = server.client();
  EXPECT_EQ(c.refresh("made-up").status, 401);
  EXPECT_EQ(c.refresh("").status, 401);
  // Registration answers 400 to a bad body, but here a missing field, a wrong type and unreadable
  // JSON are all 401, like an unknown token.
  EXPECT_EQ(c.post("/api/auth/refresh", json::object{}).status, 401);
  EXPECT_EQ(c.post("/api/auth/refresh", json::object{{"refreshToken", 12}}).status, 401);
  EXPECT_EQ(c.request("POST", "/api/auth/refresh", "{not json", {{"Content-Type", "application/json"}}).status, 401);
}

TEST(Sessions, BearerCheckRefusesMissingMalformedForgedAndExpiredTokens) {
  ServerProcess server({.env = {{"ORBELA_TOKEN_SECRET", kSecret}}});
  auto c = server.client();
  auto session = c.register_account("ann@example.com", "long enough").json();
  std::string good = str(session, "token");
  // This is the control for the cases below: since a hand-made token passes, their refusal comes
  // from the fault put into them and not from the way hs256 builds tokens.
  auto valid = hs256(R"({"sub":"1","exp":)" + std::to_string(now() + 600) + "}", kSecret);
  ASSERT_EQ(c.get("/api/me", bearer(valid)).status, 200) << "a token made with the configured secret is accepted";

  struct Case {
    const char* what;
    Headers headers;
  };
  // The last case keeps the first dot with the header and the last dot with the signature: from
  // "h.p.s" it takes "h." and ".s" and puts a payload for account 2 between them. The "alg none"
  // token ends in a dot because its signature part is empty.
  const Case cases[] = {
      {"no header", {}},
      {"empty bearer", {{"Authorization", "Bearer "}}},
      {"basic scheme", {{"Authorization", "Basic YTpi"}}},
      {"token without scheme", {{"Authorization", good}}},
      {"garbage", bearer("not.a.token")},
      {"expired", bearer(hs256(R"({"sub":"1","exp":)" + std::to_string(now() - 1) + "}", kSecret))},
      {"other secret", bearer(hs256(R"({"sub":"1","exp":)" + std::to_string(now() + 600) + "}",
                                    "some-other-secret-some-other-secret-000"))},
      {"alg none", bearer(testing::b64url(R"({"alg":"none"})") + "." +
                          testing::b64url(R"({"sub":"1","exp":)" + std::to_string(now() + 600) + "}") + ".")},
      {"good token with a changed payload",
       bearer(good.substr(0, good.find('.') + 1) +
              testing::b64url(R"({"sub":"2","exp":)" + std::to_string(now() + 600) + "}") +
              good.substr(good.rfind('.')))},
  };
  for (const auto& cs : cases) {
    auto res = c.get("/api/me", cs.headers);
    EXPECT_EQ(res.status, 401) << cs.what;
    EXPECT_EQ(res.error(), "Sign in to continue.") << cs.what;
    EXPECT_EQ(res.header("www-authenticate"), "Bearer") << cs.what;
  }
  EXPECT_EQ(c.get("/api/me", {{"Authorization", "bearer " + good}}).status, 200) << "the scheme is case-insensitive";
}

TEST(Sessions, AccessTokensExpireAfterTheConfiguredLifetime) {
  ServerProcess server({.args = {"--access-token-ttl", "1"}});
  auto c = server.client();
  auto session = c.register_account("ann@example.com", "long enough").json();
  // Expiry counts in whole seconds, so one second of sleep would not be enough. A token issued at
  // 10.9 has iat 10 and exp 11; after 2.1 seconds the clock reads 13. Issued at 10.0, it still
  // reads 12, which is past exp.
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  EXPECT_EQ(c.get("/api/me", bearer(str(session, "token"))).status, 401);
  // Renewal still works; the new token (itself only a second long) runs later than the old one.
  auto renewed = c.refresh(str(session, "refreshToken"));
  ASSERT_EQ(renewed.status, 200);
  EXPECT_GT(testing::jwt_payload(str(renewed.json(), "token")).at("exp").as_int64(),
            testing::jwt_payload(str(session, "token")).at("exp").as_int64());
}

TEST(Sessions, ClientDateHeaderIsCheckedWhenPresent) {
  ServerProcess server;
  auto c = server.client();
  auto token = str(c.register_account("ann@example.com", "long enough").json(), "token");
  auto with_date = [&](const char* date) {
    auto h = bearer(token);
    h.emplace_back("X-Client-Date", date);
    return c.get("/api/me", h);
  };
  EXPECT_EQ(with_date("2026-02-28").status, 200);
  // 2024 is a leap year and 2026 is not, so the same day is accepted here and refused below
  // although both are written correctly.
  EXPECT_EQ(with_date("2024-02-29").status, 200);
  for (const char* bad : {"2026-02-29", "28.02.2026", "2026-2-28", "yesterday"}) {
    auto res = with_date(bad);
    EXPECT_EQ(res.status, 400) << bad;
    EXPECT_NE(res.error().find("X-Client-Date"), std::string::npos) << bad;
  }
}

// The year 0000 is no date of the calendar: every route that plans by the caller's date refuses it up front,
// the lists that make due reminder tasks first included.
TEST(Sessions, ClientDateOfYearZeroIsRefusedOnEveryRoute) {
  ServerProcess server;
  auto c = server.client();
  auto token = str(c.register_account("ann@example.com", "long enough").json(), "token");
  // The date is well formed and the token valid, so only the year can cause the 400.
  for (const char* path : {"/api/anniversaries", "/api/weeks/2026-03-02/tasks", "/api/roles/goals", "/api/me"}) {
    auto h = bearer(token);
    h.emplace_back("X-Client-Date", "0000-01-01");
    auto res = c.get(path, h);
    EXPECT_EQ(res.status, 400) << path;
    EXPECT_EQ(res.error().rfind("X-Client-Date ", 0), 0u) << path << ": " << res.error();
  }
}

}  // namespace
}  // namespace orbela::apitest
