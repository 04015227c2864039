/*
 * Exercises the event hub both directly and through the bridge commands it registers. The
 * fixture's Deliver function records each delivery instead of running a page callback, so the
 * tests can compare window, callback id and payload. Calls made through the bridge also pass the
 * permission check, while direct calls to the hub can use any window label.
 */
#include "bridge/event_hub.hpp"

#include <gtest/gtest.h>

#include <boost/json/parse.hpp>

#include <optional>
#include <string>
#include <vector>

namespace orbela::bridge {
namespace {

namespace json = boost::json;

// Owns copies, because the window label arrives as a view and the payload as a reference that may
// not outlast the delivery.
struct Delivered {
  std::string window;
  std::uint64_t callback;
  json::value payload;
};

// The hub's callback captures this, so a fixture must not be copied or moved. delivered comes
// first and is therefore ready before the hub and destroyed after it.
struct Fixture {
  std::vector<Delivered> delivered;
  EventHub hub{[this](std::string_view w, std::uint64_t id, const json::value& p) {
    delivered.push_back({std::string(w), id, p});
  }};
  Bridge bridge{config::PermissionSet::granted_to_interface(), {"app://orbela"}};
  Fixture() { hub.register_commands(bridge); }

  // The granted set admits only the window "main"; another label here gets a Refused reply.
  Result call(std::string_view message, std::string window = "main") {
    std::optional<Result> out;
    bridge.handle(message, {window, "app://orbela", true}, [&](Result r) { out = std::move(r); });
    return out.value();
  }
};

TEST(EventHub, EmitReachesEveryListenerOfThatEventOnly) {
  Fixture f;
  ASSERT_TRUE(f.call(R"({"command":"event.listen","args":{"event":"deep-link:new-url","handler":1}})"));
  ASSERT_TRUE(f.call(R"({"command":"event.listen","args":{"event":"deep-link:new-url","handler":2}})"));
  ASSERT_TRUE(f.call(R"({"command":"event.listen","args":{"event":"other","handler":3}})"));
  ASSERT_TRUE(f.call(R"({"command":"event.emit","args":{"event":"deep-link:new-url","payload":["orbela://x"]}})"));
  ASSERT_EQ(f.delivered.size(), 2u);
  // Listeners are kept in a set ordered by window, event and callback, so callback 1 is expected
  // before 2.
  EXPECT_EQ(f.delivered[0].callback, 1u);
  EXPECT_EQ(f.delivered[1].callback, 2u);
  EXPECT_EQ(f.delivered[0].payload,
            json::parse(R"({"event":"deep-link:new-url","id":1,"payload":["orbela://x"]})"));
}

// A listener is identified by window, event and callback together, so the second identical listen
// adds no entry.
TEST(EventHub, UnlistenStopsDeliveryAndListeningTwiceDeliversOnce) {
  Fixture f;
  f.hub.listen("main", "e", 1);
  f.hub.listen("main", "e", 1);
  f.hub.emit("e", 1);
  EXPECT_EQ(f.delivered.size(), 1u);
  ASSERT_TRUE(f.call(R"({"command":"event.unlisten","args":{"event":"e","handler":1}})"));
  f.hub.emit("e", 2);
  EXPECT_EQ(f.delivered.size(), 1u);
  // Unlistening what is not there is harmless.
  EXPECT_TRUE(f.call(R"({"command":"event.unlisten","args":{"event":"e","handler":99}})"));
}

TEST(EventHub, EmitToReachesOnlyTheTargetWindow) {
  Fixture f;
  f.hub.listen("main", "e", 1);
  // Added on the hub directly, since the bridge refuses calls from a window other than "main".
  f.hub.listen("other", "e", 2);
  ASSERT_TRUE(f.call(R"({"command":"event.emitTo","args":{"target":"main","event":"e","payload":null}})"));
  ASSERT_EQ(f.delivered.size(), 1u);
  EXPECT_EQ(f.delivered[0].window, "main");
  // A target without listeners is not an error, and the payload may be left out.
  ASSERT_TRUE(f.call(R"({"command":"event.emitTo","args":{"target":"nowhere","event":"e"}})"));
  EXPECT_EQ(f.delivered.size(), 1u);
}

// A reloaded page has lost its callbacks, so delivering to the old ids would address functions
// that are gone.
TEST(EventHub, ReloadedPageLosesItsListeners) {
  Fixture f;
  f.hub.listen("main", "e", 1);
  f.hub.forget_window("main");
  f.hub.emit("e", 1);
  EXPECT_TRUE(f.delivered.empty());
}

TEST(EventHub, ListenerMayUnlistenWhileBeingDelivered) {
  std::vector<std::uint64_t> seen;
  // The callback needs the hub it is being passed to, so it goes through a pointer that is set
  // once the hub exists and before anything is emitted.
  EventHub* self = nullptr;
  EventHub hub([&](std::string_view, std::uint64_t id, const json::value&) {
    seen.push_back(id);
    self->unlisten("main", "e", 1);
    self->unlisten("main", "e", 2);
  });
  self = &hub;
  hub.listen("main", "e", 1);
  hub.listen("main", "e", 2);
  hub.emit("e", nullptr);
  // The first delivery removes both listeners, yet 2 is still reached: who receives an event is
  // settled before the first callback runs. Walking the live set instead would break when a
  // callback erases entries from it.
  EXPECT_EQ(seen, (std::vector<std::uint64_t>{1, 2}));
  EXPECT_EQ(hub.listener_count(), 0u);
}

// These commands are granted without argument scopes, so the complaint comes from the command
// itself as Invalid, not from the permission check as Refused.
TEST(EventHub, RejectsMalformedEventArguments) {
  Fixture f;
  for (std::string_view m :
       {R"({"command":"event.listen","args":{"event":"","handler":1}})",
        R"({"command":"event.listen","args":{"event":"a b","handler":1}})",
        R"({"command":"event.listen","args":{"event":"e"}})",
        R"({"command":"event.listen","args":{"event":"e","handler":"x"}})",
        R"({"command":"event.emit","args":{}})",
        R"({"command":"event.emitTo","args":{"event":"e"}})"}) {
    Result r = f.call(m);
    ASSERT_FALSE(r) << m;
    EXPECT_EQ(r.error().kind, ErrorKind::Invalid) << m;
  }
}

}  // namespace
}  // namespace orbela::bridge
