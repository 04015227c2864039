// Desktop notifications: the argument checks, the platform calls and the click event, through the bridge.
#include "services/notifications.hpp"

#include <gtest/gtest.h>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include "tests/fake_platform.hpp"

namespace orbela::services {
namespace {

namespace json = boost::json;

struct Notified : testing::TestHost {
  Notified() { host.add_service(std::make_unique<Notifications>()); }
  // Turns the arguments into message text, so the JSON parser and the bridge's dispatch are part
  // of what is tested.
  bridge::Result show(const json::object& args) {
    return call(json::serialize(json::object{{"command", "notification.show"}, {"args", args}}));
  }
};

// Repeats the whole string, not a byte: "é" 200 times is 200 characters in 400 bytes, which tells
// a limit in characters from one in bytes.
json::string repeat(std::string_view s, std::size_t n) {
  json::string out;
  for (std::size_t i = 0; i < n; ++i) out += s;
  return out;
}

TEST(Notifications, ChecksTheArgumentsBeforeThePlatformSeesThem) {
  const json::object good{{"id", "reminder-1"}, {"title", "Call the bank"}, {"body", "Today 9:00"}};
  // Copies the valid arguments and changes one of them, so a refusal can be put down to that one.
  // A null value removes the key, except for taskId, where null is itself an input to test.
  auto with = [&](std::string_view key, json::value v) {
    json::object args = good;
    if (v.is_null() && key != "taskId") args.erase(key);
    else args[key] = std::move(v);
    return args;
  };
  struct Case {
    const char* what;
    json::object args;
    bool accepted;
  };
  // The lengths sit on both sides of the limits: 64 and 65 for the id, 200 and 201 for the title.
  // The C1 literal is split before "b" because b is a hex digit and would otherwise join the
  // escape. The NUL case gives its length, since a plain C string would end at the NUL.
  const Case cases[] = {
      {"plain", good, true},
      {"a task id", with("taskId", "7f0c2a9e-1b2c-4d5e-8f90-0123456789ab"), true},
      {"a null task id", with("taskId", nullptr), true},
      {"an empty body", with("body", ""), true},
      {"line breaks in the body", with("body", "first\nsecond"), true},
      {"the longest title, in two-byte characters", with("title", repeat("é", kMaxNotificationTitleLength)), true},
      {"the longest id", with("id", repeat("a", kMaxNotificationIdLength)), true},
      {"no id", with("id", nullptr), false},
      {"an empty id", with("id", ""), false},
      {"an id that is too long", with("id", repeat("a", kMaxNotificationIdLength + 1)), false},
      {"an id with a space", with("id", "a b"), false},
      {"an id with a slash", with("id", "../a"), false},
      {"a numeric id", with("id", 5), false},
      {"no title", with("title", nullptr), false},
      {"a blank title", with("title", "  "), false},
      {"a title that is too long", with("title", repeat("é", kMaxNotificationTitleLength + 1)), false},
      {"a line break in the title", with("title", "a\nb"), false},
      {"a tab in the title", with("title", "a\tb"), false},
      {"a C1 control in the title", with("title", "a\xC2\x85" "b"), false},
      {"DEL in the title", with("title", "a\x7F"), false},
      {"no body", with("body", nullptr), false},
      {"a carriage return in the body", with("body", "a\r\nb"), false},
      {"NUL in the body", with("body", json::string(std::string_view("a\0b", 3))), false},
      {"a body that is too long", with("body", repeat("x", kMaxNotificationBodyLength + 1)), false},
      {"a task id that is no token", with("taskId", "task 1"), false},
      {"a numeric task id", with("taskId", 12), false},
  };
  for (const Case& c : cases) {
    // A new host for each case, so the counts below concern this case alone.
    Notified n;
    auto r = n.show(c.args);
    EXPECT_EQ(r.has_value(), c.accepted) << c.what;
    if (c.accepted) {
      // Stops the test here if nothing was recorded, since the next line reads the first element.
      ASSERT_EQ(n.platform.notifications.size(), 1u) << c.what;
      EXPECT_EQ(n.platform.notifications[0].title, std::string(c.args.at("title").as_string())) << c.what;
    } else {
      EXPECT_EQ(r.error().kind, bridge::ErrorKind::Invalid) << c.what;
      EXPECT_TRUE(n.platform.notifications.empty()) << c.what;
    }
  }
}

// Each message breaks one condition: the first has the application's own origin but false as its
// last sender field, the second has true there but a foreign origin. The arguments are valid, so
// the refusal cannot come from the argument checks.
TEST(Notifications, OnlyTheWindowsOwnTopFrameMayShowThem) {
  Notified n;
  const std::string message =
      R"({"command":"notification.show","args":{"id":"a","title":"T","body":"B"}})";
  // Optional, so that a reply that never came differs from one that carries an error; the loop
  // below checks for both.
  std::optional<bridge::Result> from_frame, from_other_site;
  n.host.bridge().handle(message, {"main", "app://orbela", false}, [&](bridge::Result r) { from_frame = r; });
  n.host.bridge().handle(message, {"main", "https://example.org", true}, [&](bridge::Result r) { from_other_site = r; });
  for (const auto& r : {from_frame, from_other_site}) {
    ASSERT_TRUE(r && !*r);
    EXPECT_EQ(r->error().kind, bridge::ErrorKind::Refused);
  }
  EXPECT_TRUE(n.platform.notifications.empty());
}

TEST(Notifications, ClickingOneRaisesTheWindowAndTellsThePageOnce) {
  Notified n;
  // The listener must be there before the clicks. Its handler number, 9, comes back as the
  // callback of each delivery.
  ASSERT_TRUE(n.call(R"({"command":"event.listen","args":{"event":"notification:clicked","handler":9}})"));
  ASSERT_TRUE(n.show({{"id", "r1"}, {"title", "Call"}, {"body", "Now"}, {"taskId", "task-7"}}));
  // Sent without a task id, which is expected to reach the listener as an explicit null, not as a
  // missing key.
  ASSERT_TRUE(n.show({{"id", "r2"}, {"title", "Write"}, {"body", ""}}));
  ASSERT_EQ(n.platform.notifications.size(), 2u);
  EXPECT_EQ(n.platform.notifications[0].id, "r1");
  EXPECT_EQ(n.platform.notifications[0].body, "Now");
  ASSERT_TRUE(n.platform.notification_clicked);

  // The service's callback is given the id and holds none of its own, so the one the fake platform
  // kept serves r1 and r2 alike.
  n.platform.notification_clicked("r1");
  n.platform.notification_clicked("r2");
  n.platform.notification_clicked("r1");       // gone with the first click
  n.platform.notification_clicked("unknown");  // not this page's
  // Four clicks raise the window four times, even for the id already used up and the unknown one,
  // because focusing comes before the lookup. Only the first two find an entry and emit an event.
  EXPECT_EQ(n.platform.focused, (std::vector<std::string>(4, "main")));
  ASSERT_EQ(n.platform.delivered.size(), 2u);
  EXPECT_EQ(n.platform.delivered[0].callback, 9u);
  EXPECT_EQ(n.platform.delivered[0].payload.at("event"), "notification:clicked");
  EXPECT_EQ(n.platform.delivered[0].payload.at("payload"), json::parse(R"({"id":"r1","taskId":"task-7"})"));
  EXPECT_EQ(n.platform.delivered[1].payload.at("payload"), json::parse(R"({"id":"r2","taskId":null})"));
}

TEST(Notifications, AWithdrawnOneIsNoLongerReported) {
  Notified n;
  ASSERT_TRUE(n.call(R"({"command":"event.listen","args":{"event":"notification:clicked","handler":9}})"));
  ASSERT_TRUE(n.show({{"id", "r1"}, {"title", "Call"}, {"body", ""}}));
  ASSERT_TRUE(n.call(R"({"command":"notification.withdraw","args":{"id":"r1"}})"));
  EXPECT_EQ(n.platform.withdrawn, (std::vector<std::string>{"r1"}));
  // A click can still arrive after the withdrawal. The entry is gone by then, so the listener
  // hears nothing.
  n.platform.notification_clicked("r1");
  EXPECT_TRUE(n.platform.delivered.empty());

  auto bad = n.call(R"({"command":"notification.withdraw","args":{"id":"a/b"}})");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().kind, bridge::ErrorKind::Invalid);
  // Still the one withdrawal from before: the id with a slash was refused before the platform was
  // called.
  EXPECT_EQ(n.platform.withdrawn.size(), 1u);
}

// The arguments have to be valid here, because they are checked before the platform is asked; a
// bad id would give Invalid instead. The same set serves both commands, as withdraw reads nothing
// but the id.
TEST(Notifications, WithoutANotificationServiceTheAnswerNamesTheOperation) {
  Notified n;
  n.platform.notifications_available = false;
  for (std::string_view command : {"notification.show", "notification.withdraw"}) {
    auto r = n.call(R"({"command":")" + std::string(command) + R"(","args":{"id":"a","title":"T","body":""}})");
    ASSERT_FALSE(r) << command;
    EXPECT_EQ(r.error().kind, bridge::ErrorKind::Unsupported) << command;
    EXPECT_NE(r.error().message.find(command), std::string::npos) << r.error().message;
  }
  EXPECT_TRUE(n.platform.notifications.empty());
}

}  // namespace
}  // namespace orbela::services
