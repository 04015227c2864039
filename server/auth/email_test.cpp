#include "auth/email.hpp"

#include <gtest/gtest.h>

namespace orbela::auth {
namespace {

TEST(EmailRule, AcceptsAndRefusesLikeTheSignUpScreen) {
  struct Case {
    const char* address;
    bool valid;
  };
  const Case cases[] = {
      {"ann@example.com", true},
      {"a@b.co", true},            // two characters after the dot are enough
      {"a@b.c", false},            // one is not
      {"a@b.", false},
      {"a@.co", false},            // nothing between "@" and "."
      {"@b.co", false},            // nothing before "@"
      {"ab.co", false},            // no "@"
      {"a@@b.co", false},
      {"a@b@c.co", false},
      {"a b@c.co", false},         // white space inside
      {"a@b.c o", false},
      {"a\t@b.co", false},
      {"a@b.co\n", false},         // callers trim first; untrimmed space is refused
      {"a\u00a0b@c.co", false},    // no-break space counts as white space
      {"a@b\u3000.co", false},     // so does the ideographic space
      {"first.last+tag@sub.example.org", true},
      {"a@b.c.d", true},           // "b" "." "c.d": the rule only asks for one such split
      {"a@b..co", true},
      {"a@.b.co", true},           // ".b" before the dot is one or more such characters
      {"\xd0\xb8\xd0\xb2\xd0\xb0\xd0\xbd@\xd0\xbf\xd1\x80\xd0\xb8\xd0\xbc\xd0\xb5\xd1\x80.\xd1\x80\xd1\x84", true},
      {"a@b.\xf0\x9f\x98\x80", true},  // one emoji is two UTF-16 code units, as the browser counts
      {"a@b.\xff\xfe", false},          // not UTF-8
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_valid_email(c.address), c.valid) << '"' << c.address << '"';
}

TEST(EmailRule, TrimRemovesUnicodeSpaceAtBothEndsOnly) {
  EXPECT_EQ(trim("  ann@example.com \t\n"), "ann@example.com");
  EXPECT_EQ(trim("\u00a0\u2003ann@example.com\u3000\ufeff"), "ann@example.com");
  EXPECT_EQ(trim("a b"), "a b");
  EXPECT_EQ(trim(" \t "), "");
  EXPECT_EQ(trim(""), "");
}

TEST(EmailRule, KeyComparesCaseInsensitivelyAfterTrimming) {
  EXPECT_EQ(username_key("  Ann@Example.COM "), "ann@example.com");
  EXPECT_EQ(username_key("ann@example.com"), username_key("ANN@EXAMPLE.COM"));
  EXPECT_NE(username_key("ann@example.com"), username_key("anne@example.com"));
}

TEST(EmailRule, PasswordLengthCountsLikeTheBrowser) {
  EXPECT_EQ(utf16_length("12345678"), 8u);
  EXPECT_EQ(utf16_length("\xd0\xbf\xd0\xb0\xd1\x80\xd0\xbe\xd0\xbb\xd1\x8c" "12"), 8u);  // Cyrillic letters count one each
  EXPECT_EQ(utf16_length("\xf0\x9f\x98\x80\xf0\x9f\x98\x80\xf0\x9f\x98\x80\xf0\x9f\x98\x80"), 8u);  // emoji count two
  EXPECT_EQ(utf16_length("       "), 7u);  // passwords are not trimmed
}

}  // namespace
}  // namespace orbela::auth
