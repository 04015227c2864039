/*
 * Checks the hash and verify pair together, at the minimal cost except for one test that reads the
 * default cost out of the encoded string.
 */
#include "auth/password.hpp"

#include <gtest/gtest.h>

namespace orbela::auth {
namespace {

const auto kCost = PasswordCost::minimal();

TEST(Password, HashIsSaltedArgon2idAndVerifies) {
  auto a = hash_password("correct horse", kCost);
  auto b = hash_password("correct horse", kCost);
  EXPECT_TRUE(a.starts_with("$argon2id$"));
  EXPECT_NE(a, b) << "each hash has its own salt";
  EXPECT_EQ(a.find("correct horse"), std::string::npos);
  EXPECT_TRUE(verify_password(a, "correct horse"));
  EXPECT_TRUE(verify_password(b, "correct horse"));
}

TEST(Password, RefusesWrongPasswordsAndForeignHashes) {
  auto h = hash_password("pässwörd-1", kCost);
  // Near misses: another last digit, a capital, a trailing space, nothing at all, and plain
  // letters for the umlauts.
  for (const char* wrong : {"pässwörd-2", "Pässwörd-1", "pässwörd-1 ", "", "passwort-1"}) {
    EXPECT_FALSE(verify_password(h, wrong)) << wrong;
  }
  EXPECT_FALSE(verify_password("", "x"));
  EXPECT_FALSE(verify_password("plain text password", "plain text password"));
  // An older argon2i string is not accepted as an account hash.
  EXPECT_FALSE(verify_password("$argon2i$v=19$m=4096,t=3,p=1$c2FsdHNhbHQ$aGFzaA", "x"));
}

TEST(Password, EmbeddedNulBytesCount) {
  // The explicit length 7 keeps the bytes after the NUL; from the bare literal the string would
  // end at "abc".
  std::string with_nul("abc\0def", 7);
  auto h = hash_password(with_nul, kCost);
  EXPECT_TRUE(verify_password(h, with_nul));
  EXPECT_FALSE(verify_password(h, "abc"));
}

TEST(Password, InteractiveCostIsTheDefault) {
  auto h = hash_password("long enough");
  // The parameter is in KiB: 65536 KiB are 64 MiB.
  EXPECT_NE(h.find("m=65536"), std::string::npos) << h;
  EXPECT_TRUE(verify_password(h, "long enough"));
}

}  // namespace
}  // namespace orbela::auth
