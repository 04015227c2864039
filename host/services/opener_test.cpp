// The URL opener and the other small services, through the bridge as the page reaches them.
#include "services/opener.hpp"

#include <gtest/gtest.h>

#include <boost/json/parse.hpp>

#include <algorithm>

#include "app/context.hpp"
#include "app/host.hpp"
#include "bridge/page_scripts.hpp"
#include "services/app_info.hpp"
#include "services/process_control.hpp"
#include "services/window_control.hpp"
#include "tests/fake_platform.hpp"

namespace orbela::services {
namespace {

namespace json = boost::json;

const assets::AssetTable kNoAssets({}, {});

// Members are built in the order they are declared, and host is made from context and platform, so
// it has to stay last.
struct Services {
  app::GeneratedContext context = app::build_generated_context(kNoAssets);
  testing::FakePlatform platform;
  app::Host host{context, platform};
  explicit Services(bool intercept = true) {
    host.add_service(std::make_unique<AppInfo>());
    host.add_service(std::make_unique<WindowControl>());
    host.add_service(std::make_unique<ProcessControl>());
    host.add_service(std::make_unique<UrlOpener>(intercept));
  }
  bridge::Result call(std::string_view m) { return testing::invoke(host, m); }
};

// The fake platform keeps the addresses in the order they came, so one comparison covers both
// calls and shows that they arrive unchanged.
TEST(UrlOpener, HandsAllowedAddressesToTheSystem) {
  Services s;
  EXPECT_TRUE(s.call(R"({"command":"opener.openUrl","args":{"url":"https://example.org/a"}})"));
  EXPECT_TRUE(s.call(R"({"command":"opener.openUrl","args":{"url":"mailto:a@example.org"}})"));
  EXPECT_EQ(s.platform.opened, (std::vector<std::string>{"https://example.org/a", "mailto:a@example.org"}));
}

TEST(UrlOpener, RefusedAddressesNeverReachTheSystem) {
  Services s;
  auto r = s.call(R"({"command":"opener.openUrl","args":{"url":"file:///etc/passwd"}})");
  ASSERT_FALSE(r);
  // The opener does not look at the scheme itself; the refusal comes from the permission check
  // ahead of its handler, which is why nothing was opened.
  EXPECT_EQ(r.error().kind, bridge::ErrorKind::Refused);
  EXPECT_TRUE(s.platform.opened.empty());
}

TEST(UrlOpener, SystemFailureRejectsTheCall) {
  Services s;
  s.platform.open_error = "no handler for https";
  auto r = s.call(R"({"command":"opener.openUrl","args":{"url":"https://example.org"}})");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, bridge::ErrorKind::Failed);
  // The platform's text arrives as it was given, without the "cannot reveal" prefix that the other
  // command puts before its errors.
  EXPECT_EQ(r.error().message, "no handler for https");
}

TEST(UrlOpener, InterceptionScriptFollowsTheBridgeScript) {
  auto has = [](const Services& s, std::string_view script) {
    const auto& scripts = s.host.page_scripts();
    return std::find(scripts.begin(), scripts.end(), script) != scripts.end();
  };
  // The two hosts differ in this flag alone, so the script's presence in one and absence in the
  // other come down to it.
  Services with(true), without(false);
  // Must hold before front() is called, which is undefined on an empty list.
  ASSERT_FALSE(with.host.page_scripts().empty());
  EXPECT_EQ(with.host.page_scripts().front(), bridge::host_bridge_script);
  EXPECT_TRUE(has(with, bridge::link_interception_script));
  EXPECT_FALSE(has(without, bridge::link_interception_script));
}

TEST(HostServices, AppInfoFocusAndRestart) {
  Services s;
  EXPECT_EQ(*s.call(R"({"command":"app.getName"})"), json::value("Orbela"));
  EXPECT_EQ(*s.call(R"({"command":"app.getVersion"})"), json::value("0.1.8"));
  EXPECT_EQ(*s.call(R"({"command":"app.getHostVersion"})"), json::value("2.50.0"));
  EXPECT_TRUE(s.call(R"({"command":"app.getIdentifier"})")->as_string().ends_with(".desktop"));
  EXPECT_TRUE(s.call(R"({"command":"window.setFocus"})"));
  // The command carries no arguments, and the window labelled "main" is the one that gets the
  // focus.
  EXPECT_EQ(s.platform.focused, (std::vector<std::string>{"main"}));
  EXPECT_TRUE(s.call(R"({"command":"process.restart"})"));
  // The fake platform counts the request, so the test process itself keeps running.
  EXPECT_EQ(s.platform.restarts, 1);
}

TEST(UrlOpener, RevealsExistingAbsolutePathsOnly) {
  Services s;
  // The temporary directory is a path that is both absolute and present, as the command demands.
  const std::string here = ::testing::TempDir();
  EXPECT_TRUE(s.call(R"({"command":"opener.revealItemInDir","args":{"path":")" + here + "\"}}"));
  EXPECT_EQ(s.platform.revealed, (std::vector<std::string>{here}));
  // The first path fails for want of a leading slash, the second because nothing exists there.
  for (std::string_view bad : {R"({"command":"opener.revealItemInDir","args":{"path":"relative/x"}})",
                               R"({"command":"opener.revealItemInDir","args":{"path":"/nonexistent/x"}})"})
    EXPECT_FALSE(s.call(bad)) << bad;
  s.platform.reveal_error = "no file manager";
  auto r = s.call(R"({"command":"opener.revealItemInDir","args":{"path":")" + here + "\"}}");
  ASSERT_FALSE(r);
  // The reply wraps the platform's reason in a sentence with the path, so the test searches for
  // the reason instead of comparing the whole text.
  EXPECT_NE(r.error().message.find("no file manager"), std::string::npos);
  // One from the first call and one from the call that failed, which the fake platform records
  // too. The two bad paths never got that far.
  EXPECT_EQ(s.platform.revealed.size(), 2u);
}

// Registers through the app commands but emits through the host's event hub, which shows that both
// use the same listeners. Registering answers with the handler number.
TEST(HostServices, ApplicationListenersAreEventListeners) {
  Services s;
  EXPECT_EQ(*s.call(R"({"command":"app.registerListener","args":{"event":"app:back","handler":9}})"), json::value(9));
  s.host.events().emit("app:back", nullptr);
  ASSERT_EQ(s.platform.delivered.size(), 1u);
  EXPECT_EQ(s.platform.delivered[0].callback, 9u);
  EXPECT_TRUE(s.call(R"({"command":"app.removeListener","args":{"event":"app:back","handler":9}})"));
  s.host.events().emit("app:back", nullptr);
  // The count stays at one, so the second emit no longer reached the removed handler.
  EXPECT_EQ(s.platform.delivered.size(), 1u);
  EXPECT_FALSE(s.call(R"({"command":"app.registerListener","args":{"event":"bad name","handler":9}})"));
}

TEST(HostServices, NothingRunsForAForeignPage) {
  Services s;
  for (std::string_view m : {R"({"command":"process.restart"})", R"({"command":"window.setFocus"})",
                             R"({"command":"opener.openUrl","args":{"url":"https://example.org"}})"}) {
    // The last argument replaces the origin the message comes from. The commands belong to three
    // different services, so the refusal does not hang on any one of them.
    auto r = testing::invoke(s.host, m, "https://example.org");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind, bridge::ErrorKind::Refused);
  }
  // An error reply alone would not prove that the action was held back, so the platform's records
  // are checked as well.
  EXPECT_EQ(s.platform.restarts, 0);
  EXPECT_TRUE(s.platform.focused.empty());
  EXPECT_TRUE(s.platform.opened.empty());
}

}  // namespace
}  // namespace orbela::services
