/*
 * Checks how glob patterns match and which invocations the granted permission set accepts. The set
 * comes from granted_to_interface(), and check() is asked about a window label, a command and its
 * arguments; URL cases come from a parameter table. No operation is run, only the verdict is
 * examined.
 */
#include "config/permissions.hpp"

#include <gtest/gtest.h>

#include <boost/json/parse.hpp>

namespace orbela::config {
namespace {

// Throws on malformed JSON or a non-object, so a mistyped literal fails the test instead of
// passing as a refusal.
boost::json::object args(std::string_view json) { return boost::json::parse(json).as_object(); }

TEST(Glob, StarMatchesAnyRun) {
  EXPECT_TRUE(glob_match("https://*", "https://example.org/a?b"));
  EXPECT_TRUE(glob_match("https://*", "https://"));
  EXPECT_TRUE(glob_match("mailto:*", "mailto:someone@example.org"));
  EXPECT_TRUE(glob_match("*", ""));
  EXPECT_TRUE(glob_match("a*b*c", "aXXbYYbc"));
  EXPECT_FALSE(glob_match("https://*", "http://example.org"));
  EXPECT_FALSE(glob_match("https://*", "xhttps://example.org"));
  EXPECT_FALSE(glob_match("https://*", "HTTPS://example.org"));
  EXPECT_FALSE(glob_match("a*b", "a"));
}

struct OpenCase {
  std::string url;
  bool allowed;
};

class OpenerScope : public ::testing::TestWithParam<OpenCase> {};

TEST_P(OpenerScope, OnlyWebMailAndTelephoneAddresses) {
  const auto set = PermissionSet::granted_to_interface();
  boost::json::object a;
  a["url"] = GetParam().url;
  EXPECT_EQ(set.check("main", "opener.openUrl", a).has_value(), GetParam().allowed) << GetParam().url;
}

INSTANTIATE_TEST_SUITE_P(
    Urls, OpenerScope,
    ::testing::Values(OpenCase{"https://example.org/", true}, OpenCase{"http://127.0.0.1:8080/app-signin?c=1", true},
                      OpenCase{"mailto:a@example.org", true}, OpenCase{"tel:+390612345", true},
                      OpenCase{"file:///etc/passwd", false}, OpenCase{"javascript:alert(1)", false},
                      OpenCase{"orbela://signed-in", false}, OpenCase{"ftp://example.org", false},
                      OpenCase{"/relative/path", false}, OpenCase{"", false},
                      OpenCase{" https://example.org", false}, OpenCase{"HTTPS://example.org", false},
                      // Only whole single-line addresses: no control character anywhere.
                      OpenCase{"https://x\nfile:///etc/passwd", false}, OpenCase{"https://example.org/\n", false},
                      OpenCase{"https://x\r\nfile:///etc/passwd", false}, OpenCase{"mailto:a@b\tc", false},
                      OpenCase{std::string("https://x\0file:///etc/passwd", 28), false},
                      OpenCase{"https://example.org/\x7f", false}, OpenCase{"https://example.org/\u0085", false},
                      OpenCase{"https://example.org/caf\u00e9?q=a%0Ab", true}));

TEST(PermissionSet, OpenerNeedsAUrlText) {
  const auto set = PermissionSet::granted_to_interface();
  EXPECT_FALSE(set.check("main", "opener.openUrl", args("{}")));
  EXPECT_FALSE(set.check("main", "opener.openUrl", args(R"({"url": 5})")));
}

// An empty argument object is enough for these operations; opener.openUrl is left out because it
// needs a url.
TEST(PermissionSet, GrantsEachFamilyToTheMainWindowOnly) {
  const auto set = PermissionSet::granted_to_interface();
  for (std::string_view op : {"app.getVersion", "event.listen", "event.emitTo", "window.setFocus", "window.isFocused",
                              "webview.size", "image.size", "menu.popup", "path.join", "resources.close",
                              "opener.revealItemInDir", "deepLink.getCurrent", "process.restart", "updater.check",
                              "updater.downloadAndInstall", "notification.show", "notification.withdraw"}) {
    EXPECT_TRUE(set.check("main", op, {})) << op;
    EXPECT_FALSE(set.check("other", op, {})) << op;
  }
}

// One granted operation does not open its whole family: process.restart is allowed above,
// process.exit is not.
TEST(PermissionSet, RefusesWhatIsNotGranted) {
  const auto set = PermissionSet::granted_to_interface();
  for (std::string_view op : {"process.exit", "window.setSize", "window.setPosition", "window.setTitle",
                              "window.create", "window.close", "webview.create", "opener.openPath",
                              "deepLink.register", "deepLink.unregister", "tray.new", "notification.requestPermission", "", "app.getName.extra"}) {
    auto refused = set.check("main", op, {});
    // Ends the test on a command that was granted, since error() may only be read from a refusal.
    ASSERT_FALSE(refused) << op;
    EXPECT_NE(refused.error().find("not allowed"), std::string::npos);
  }
}

// The two grants are identical, so the repeated command name alone makes the constructor throw.
TEST(PermissionSet, DuplicateGrantIsAProgrammingError) {
  EXPECT_THROW(PermissionSet("main", {{"a.b", Family::Events, {}}, {"a.b", Family::Events, {}}}), std::logic_error);
}

}  // namespace
}  // namespace orbela::config
