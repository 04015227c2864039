/*
 * Checks the two ways a page refers to something held by the host: a channel, named by a callback
 * id, and a resource, named by a number. The channel tests build an Invocation by hand and record
 * what reaches the Deliver function. The resource test goes through a real Bridge, so the argument
 * checks of resources.close are exercised as well.
 */
#include "bridge/channel.hpp"

#include <gtest/gtest.h>

#include <boost/json/parse.hpp>

#include <vector>

#include "bridge/resource_table.hpp"

namespace orbela::bridge {
namespace {

namespace json = boost::json;

// The window comes from the caller and the callback id from the argument, so the page cannot name
// another window.
TEST(Channel, NumbersMessagesFromZeroForTheCallingWindow) {
  std::vector<std::pair<std::string, json::value>> sent;
  Deliver deliver = [&](std::string_view w, std::uint64_t id, const json::value& p) {
    EXPECT_EQ(id, 42u);
    sent.emplace_back(std::string(w), p);
  };
  Invocation inv{{"main", "app://orbela"}, "updater.downloadAndInstall",
                 json::parse(R"({"onEvent":{"$channel":42}})").as_object()};
  auto channel = Channel::from_argument(inv, "onEvent", deliver);
  ASSERT_TRUE(channel);
  channel->send(json::parse(R"({"event":"Started","data":{"contentLength":null}})"));
  channel->send(json::parse(R"({"event":"Progress","data":{"chunkLength":10}})"));
  channel->send(json::parse(R"({"event":"Finished"})"));
  ASSERT_EQ(sent.size(), 3u);
  for (std::size_t i = 0; i < sent.size(); ++i) {
    EXPECT_EQ(sent[i].first, "main");
    // The index counts the messages sent on this channel: Started is 0, Progress 1 and Finished 2.
    EXPECT_EQ(sent[i].second.at("index"), json::value(i));
  }
  EXPECT_EQ(sent[1].second.at("message"), json::parse(R"({"event":"Progress","data":{"chunkLength":10}})"));
}

// In turn: no argument, a bare number, an object without "$channel", an id given as text, and a
// negative id.
TEST(Channel, ArgumentMustNameACallback) {
  Deliver none = [](std::string_view, std::uint64_t, const json::value&) {};
  for (std::string_view args : {R"({})", R"({"c":42})", R"({"c":{}})", R"({"c":{"$channel":"42"}})",
                                R"({"c":{"$channel":-1}})"}) {
    Invocation inv{{"main", "app://orbela"}, "x", json::parse(args).as_object()};
    auto channel = Channel::from_argument(inv, "c", none);
    ASSERT_FALSE(channel) << args;
    EXPECT_EQ(channel.error().kind, ErrorKind::Invalid);
  }
}

// Counts its own destructions in the caller's int, which must outlive it.
class Handle : public Resource {
 public:
  explicit Handle(int* closed) : closed_(closed) {}
  ~Handle() override { ++*closed_; }

 private:
  int* closed_;
};

TEST(ResourceTable, CloseReleasesTheHandleOnceAndUnknownIdsFail) {
  // Declared before the table, so it still exists when the table destroys the remaining handle and
  // that handle writes to it.
  int closed = 0;
  ResourceTable table;
  const auto first = table.add(std::make_unique<Handle>(&closed));
  const auto second = table.add(std::make_unique<Handle>(&closed));
  EXPECT_NE(first, second);
  EXPECT_NE(table.get_as<Handle>(first), nullptr);

  Bridge bridge(config::PermissionSet::granted_to_interface(), {"app://orbela"});
  table.register_commands(bridge);
  auto close = [&](std::string args) {
    std::optional<Result> out;
    bridge.handle(R"({"command":"resources.close","args":)" + args + "}", {"main", "app://orbela", true},
                  [&](Result r) { out = std::move(r); });
    return out.value();
  };
  EXPECT_TRUE(close("{\"rid\":" + std::to_string(first) + "}"));
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(table.get(first), nullptr);
  // A closed id stays unknown, so closing it again is an error and does not release anything
  // twice.
  EXPECT_FALSE(close("{\"rid\":" + std::to_string(first) + "}"));
  EXPECT_FALSE(close(R"({"rid":999})"));
  // 4294967297 is 2^32 + 1, which does not fit the table's 32-bit ids.
  EXPECT_FALSE(close(R"({"rid":4294967297})"));
  EXPECT_FALSE(close(R"({})"));
  // Only the second handle is left; the failed calls removed nothing.
  EXPECT_EQ(table.size(), 1u);
}

}  // namespace
}  // namespace orbela::bridge
