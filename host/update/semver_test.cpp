/*
 * Checks the order of version pairs and the refusal of malformed text. Both sides of a pair go
 * through parse_version, so the order cases exercise the parser as well.
 */
#include "update/semver.hpp"

#include <gtest/gtest.h>

namespace orbela::update {
namespace {

int order(std::string_view a, std::string_view b) {
  auto x = parse_version(a);
  auto y = parse_version(b);
  EXPECT_TRUE(x && y) << a << " / " << b;
  // 99 lies outside the results of compare (-1, 0 and 1), so a version that fails to parse cannot
  // match an expected order by accident.
  return x && y ? compare(*x, *y) : 99;
}

TEST(Version, OrdersBySemanticVersionRules) {
  struct Case {
    std::string_view a, b;
    int expected;
  };
  // The list type is spelled out because a bare braced list of braces has no type to deduce.
  for (const Case& c : std::initializer_list<Case>{
           {"0.1.9", "0.1.8", 1},
           {"v0.1.9", "0.1.8", 1},           // leading "v" ignored
           {"vv0.1.8", "0.1.8", 0},
           {"0.1.10", "0.1.9", 1},           // numeric, not textual
           {"0.2.0", "0.1.99", 1},
           {"1.0.0", "0.99.99", 1},
           {"0.1.8", "0.1.8", 0},
           {"0.1.7", "0.1.8", -1},
           {"0.1.8-beta.1", "0.1.8", -1},    // a pre-release is below its release
           {"0.1.9-alpha", "0.1.8", 1},
           {"1.0.0-alpha", "1.0.0-alpha.1", -1},
           {"1.0.0-alpha.1", "1.0.0-alpha.beta", -1},  // numeric identifiers below alphanumeric ones
           {"1.0.0-beta.2", "1.0.0-beta.11", -1},
           {"1.0.0-rc.1", "1.0.0-beta.11", 1},
           {"0.1.8+build.2", "0.1.8", 1},    // build metadata counts, after everything else
           {"0.1.8+build.2", "0.1.8+build.10", -1},
           {"0.1.8-rc.1+b.9", "0.1.8", -1},
       })
    EXPECT_EQ(order(c.a, c.b), c.expected) << c.a << " vs " << c.b;
}

TEST(Version, RefusesWhatIsNotASemanticVersion) {
  // The last entry has twenty digits and exceeds what 64 bits hold; " 1.2.3" shows that spaces are
  // not trimmed.
  for (std::string_view bad : {"", "v", "1", "1.2", "1.2.3.4", "01.2.3", "1.2.x", "1.2.3-", "1.2.3-01", "1.2.3-a..b",
                               "1.2.3+", "1.2.3-a_b", " 1.2.3", "99999999999999999999.0.0"})
    EXPECT_FALSE(parse_version(bad)) << bad;
  auto v = parse_version("v1.20.3-rc.1+sha.5114f85");
  ASSERT_TRUE(v);
  // The text is rebuilt from the parsed parts, so the leading "v" is gone.
  EXPECT_EQ(v->text(), "1.20.3-rc.1+sha.5114f85");
}

}  // namespace
}  // namespace orbela::update
