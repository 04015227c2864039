/*
 * Sends window commands through the bridge to a fake platform with known state and compares the
 * JSON replies. One test covers queries that succeed, the other commands that must fail with a
 * usable message.
 */
#include "services/window_control.hpp"

#include <gtest/gtest.h>

#include <boost/json/parse.hpp>

#include "tests/fake_platform.hpp"

namespace orbela::services {
namespace {

namespace json = boost::json;

// Two monitors sit side by side: A spans x 0 to 1919 and B x 1920 to 4479. A's work area starts 32
// pixels down, leaving 1048 of its 1080 rows.
struct WindowHost : testing::TestHost {
  WindowHost() {
    platform.window.title = "Orbela";
    platform.window.theme = "dark";
    platform.window.inner_size = {2400, 1600};
    platform.window.scale_factor = 2;
    platform.window.maximized = true;
    platform.screens = {{"A", {0, 0}, {1920, 1080}, {0, 32}, {1920, 1048}, 1},
                        {"B", {1920, 0}, {2560, 1440}, {1920, 0}, {2560, 1440}, 2}};
    host.add_service(std::make_unique<WindowControl>());
  }
};

TEST(WindowQueries, AnswerFromThePlatformsReading) {
  WindowHost w;
  struct Case {
    std::string_view command, args, expected;
  };
  // Sizes and scales are written with a decimal point because Boost.JSON does not treat an integer
  // and a double as equal. The point x 2000 falls in B, while x -5 lies left of both monitors.
  const Case cases[] = {
      {"window.title", "{}", R"("Orbela")"},
      {"window.theme", "{}", R"("dark")"},
      {"window.innerSize", "{}", R"({"width":2400.0,"height":1600.0})"},
      {"window.scaleFactor", "{}", "2.0"},
      {"window.isMaximized", "{}", "true"},
      {"window.isFullscreen", "{}", "false"},
      {"window.getAll", "{}", R"([{"label":"main"}])"},
      {"window.monitorFromPoint", R"({"x":2000,"y":10})", R"("B")"},
      {"window.monitorFromPoint", R"({"x":-5,"y":10})", "null"},
      {"window.primaryMonitor", "{}", R"("A")"},
  };
  for (const auto& [command, args, expected] : cases) {
    auto r = w.call("{\"command\":\"" + std::string(command) + "\",\"args\":" + std::string(args) + "}");
    ASSERT_TRUE(r) << command << ": " << r.error().message;
    json::value got = *r;
    // A monitor reply is reduced to its name, so the table can expect "B" instead of the full
    // object.
    if (got.is_object() && got.as_object().contains("name")) got = got.as_object()["name"];
    EXPECT_EQ(got, json::parse(expected)) << command;
  }
  auto monitors = w.call(R"({"command":"window.availableMonitors"})");
  ASSERT_TRUE(monitors);
  EXPECT_EQ(monitors->as_array().at(1).at("workArea").at("size").at("width"), json::value(2560.0));
}

TEST(WindowQueries, WhatThePlatformCannotDoIsAClearError) {
  WindowHost w;
  // The first two are refused by WindowControl itself. The others fail because FakePlatform does
  // not override the platform methods behind them, leaving the base class's answers.
  for (std::string_view command : {"window.activityName", "window.sceneIdentifier", "window.cursorPosition",
                                   "webview.size", "webview.internalToggleDevtools", "window.internalToggleMaximize"}) {
    auto r = w.call("{\"command\":\"" + std::string(command) + "\"}");
    ASSERT_FALSE(r) << command;
    EXPECT_FALSE(r.error().message.empty()) << command;
  }
  auto r = w.call(R"({"command":"window.activityName"})");
  EXPECT_NE(r.error().message.find("window.activityName"), std::string::npos);
  // A numeric string is not converted, so x given as "1" is an invalid argument.
  auto bad = w.call(R"({"command":"window.monitorFromPoint","args":{"x":"1","y":2}})");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().kind, bridge::ErrorKind::Invalid);
}

}  // namespace
}  // namespace orbela::services
