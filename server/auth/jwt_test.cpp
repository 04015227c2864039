/*
 * Exercises TokenSigner from issuing to refusal, with times passed in as plain numbers so that no
 * clock is involved. Refused tokens are built by recombining the segments of a good one, or by
 * signing arbitrary payloads directly through libsodium. Expected errors are exact, which also
 * pins the order of checks in verify.
 */
#include "auth/jwt.hpp"

#include <gtest/gtest.h>

#include "auth/encoding.hpp"

namespace orbela::auth {
namespace {

const std::string kSecret = "a-test-secret-that-is-long-enough-0123456789";

// Splits a token into its three segments.
std::array<std::string, 3> parts(const std::string& token) {
  // b is searched from just after a, so "h.p.s" gives 1 and 3 and the middle segment has length 3
  // - 1 - 1 = 1.
  auto a = token.find('.'), b = token.find('.', a + 1);
  return {token.substr(0, a), token.substr(a + 1, b - a - 1), token.substr(b + 1)};
}

TEST(AccessToken, RoundTripsTheAccountId) {
  TokenSigner signer(kSecret);
  auto token = signer.sign(42, 1000, 1900);
  auto user = signer.verify(token, 1000);
  ASSERT_TRUE(user.has_value());
  EXPECT_EQ(*user, 42);
}

TEST(AccessToken, PayloadCarriesSubAndExpForClients) {
  // Clients read `exp` from the middle segment; `sub` is the account id as a string.
  TokenSigner signer(kSecret);
  auto payload = base64url_decode(parts(signer.sign(7, 100, 1000))[1]);
  ASSERT_TRUE(payload);
  // The comparison is on the exact text, so a change in member order or spacing fails here too.
  EXPECT_EQ(*payload, R"({"sub":"7","iat":100,"exp":1000})");
}

TEST(AccessToken, ExpiresAtExp) {
  TokenSigner signer(kSecret);
  auto token = signer.sign(1, 0, 900);
  EXPECT_TRUE(signer.verify(token, 899).has_value());
  EXPECT_EQ(signer.verify(token, 900).error(), TokenError::expired);
  EXPECT_EQ(signer.verify(token, 5000).error(), TokenError::expired);
}

TEST(AccessToken, RefusesTamperedAndForeignTokens) {
  TokenSigner signer(kSecret);
  TokenSigner other("another-secret-that-is-long-enough-9876543210");
  auto good = signer.sign(1, 0, 10'000);
  auto [h, p, s] = parts(good);
  std::string other_user = base64url_encode(R"({"sub":"2","iat":0,"exp":10000})");
  std::string none_header = base64url_encode(R"({"alg":"none","typ":"JWT"})");
  std::string hs512_header = base64url_encode(R"({"alg":"HS512","typ":"JWT"})");
  std::string flipped = s;
  // The fourth character carries six full bits of the third byte, so the altered signature still
  // decodes and differs in value. The last character also holds unused bits, and changing it could
  // fail as bad encoding instead.
  flipped[3] = flipped[3] == 'A' ? 'B' : 'A';

  struct Case {
    const char* what;
    std::string token;
    TokenError error;
  };
  // An empty signature is valid Base64 for zero bytes and fails on length as bad_signature. A
  // wrong algorithm is malformed because the header is judged before the signature.
  const Case cases[] = {
      {"signed with another secret", other.sign(1, 0, 10'000), TokenError::bad_signature},
      {"payload swapped for another user", h + "." + other_user + "." + s, TokenError::bad_signature},
      {"signature altered", h + "." + p + "." + flipped, TokenError::bad_signature},
      {"signature removed", h + "." + p + ".", TokenError::bad_signature},
      {"alg none", none_header + "." + p + ".", TokenError::malformed},
      {"alg none with the old signature", none_header + "." + p + "." + s, TokenError::malformed},
      {"another algorithm", hs512_header + "." + p + "." + s, TokenError::malformed},
      {"two segments", h + "." + p, TokenError::malformed},
      {"four segments", good + ".x", TokenError::malformed},
      {"padding in a segment", h + "=." + p + "." + s, TokenError::malformed},
      {"not base64", "!!!." + p + "." + s, TokenError::malformed},
      {"empty", "", TokenError::malformed},
  };
  for (const auto& c : cases) {
    // Time 1 is well before the expiry of 10000, so no case can be refused merely for its age.
    auto r = signer.verify(c.token, 1);
    // This must stop the test, since error() may not be called on a result that holds a value.
    ASSERT_FALSE(r.has_value()) << c.what;
    EXPECT_EQ(r.error(), c.error) << c.what;
  }
}

TEST(AccessToken, RefusesWellSignedTokensWithUnusableClaims) {
  // Signed with the right key but not issued by us in this shape.
  TokenSigner signer(kSecret);
  // Signs any payload text with kSecret, which sign() cannot do because it builds its own
  // well-formed claims.
  auto forge = [&](std::string_view payload_json) {
    std::string input = base64url_encode(R"({"alg":"HS256","typ":"JWT"})") + "." + base64url_encode(payload_json);
    // Re-sign through a token of the same signer: take its key by signing the same input via a fresh token.
    crypto_auth_hmacsha256_state st;
    crypto_auth_hmacsha256_init(&st, reinterpret_cast<const unsigned char*>(kSecret.data()), kSecret.size());
    crypto_auth_hmacsha256_update(&st, reinterpret_cast<const unsigned char*>(input.data()), input.size());
    unsigned char mac[32];
    crypto_auth_hmacsha256_final(&st, mac);
    return input + "." + base64url_encode(std::string_view(reinterpret_cast<char*>(mac), 32));
  };
  // The control case: a forged token with usable claims passes, so the refusals below come from
  // the payload and not the signature. It also shows that iat is not required.
  ASSERT_TRUE(signer.verify(forge(R"({"sub":"5","exp":100})"), 1).has_value());
  // In turn: no exp, a numeric sub, zero, a negative id, trailing text, a quoted exp, an array,
  // and text that is not JSON.
  for (const char* payload : {R"({"sub":"5"})", R"({"sub":5,"exp":100})", R"({"sub":"0","exp":100})",
                              R"({"sub":"-3","exp":100})", R"({"sub":"5x","exp":100})", R"({"sub":"5","exp":"100"})",
                              R"(["sub"])", "not json"}) {
    EXPECT_EQ(signer.verify(forge(payload), 1).error(), TokenError::malformed) << payload;
  }
}

// Nine bytes fall below the 32-byte minimum, and the constructor throws before any keying.
TEST(AccessToken, ShortSecretIsRefused) { EXPECT_THROW(TokenSigner("too-short"), std::invalid_argument); }

}  // namespace
}  // namespace orbela::auth
