/*
 * Checks the policy text by searching for whole directives, with and without an API origin.
 */
#include "assets/page_policy.hpp"

#include <gtest/gtest.h>

namespace orbela::assets {
namespace {

TEST(PagePolicy, ScriptsOnlyFromTheBundleAndCallsOnlyToItAndTheApi) {
  const std::string policy = page_security_policy("https://api.example.org");
  // The closing semicolon is part of the match, so an extra source after 'self' would fail the
  // test.
  EXPECT_NE(policy.find("script-src 'self';"), std::string::npos) << policy;
  EXPECT_EQ(policy.find("'unsafe-eval'"), std::string::npos);
  EXPECT_NE(policy.find("connect-src 'self' https://api.example.org;"), std::string::npos) << policy;
  EXPECT_NE(policy.find("object-src 'none'"), std::string::npos);
  EXPECT_NE(policy.find("base-uri 'self'"), std::string::npos);
  // One inline exception only, for styles.
  EXPECT_EQ(policy.find("'unsafe-inline'"), policy.rfind("'unsafe-inline'"));
  EXPECT_LT(policy.find("style-src"), policy.find("'unsafe-inline'"));
}

TEST(PagePolicy, WithoutAnApiOriginCallsStayOnTheBundle) {
  // Again the semicolon matters: it shows that an empty origin adds nothing to the list.
  EXPECT_NE(page_security_policy("").find("connect-src 'self';"), std::string::npos);
}

}  // namespace
}  // namespace orbela::assets
