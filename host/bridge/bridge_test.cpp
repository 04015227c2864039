/*
 * Drives a Bridge through handle() with raw JSON messages and checks the single reply it gives
 * back. make_bridge registers a few handlers, and call turns the reply callback into a returned
 * Result that the tests can inspect. A table of refusals pairs a message and a caller with the
 * error kind they must produce. The remaining tests cover successful calls, registration, reply
 * encoding and id arguments.
 */
#include "bridge/bridge.hpp"

#include <gtest/gtest.h>

#include <boost/json/parse.hpp>

#include <optional>

namespace orbela::bridge {
namespace {

namespace json = boost::json;

// Each operation registered here is in the granted set, because registering an ungranted one
// throws. Granted operations left out, such as updater.check, stay without a handler, which is
// what the Unsupported cases need.
Bridge make_bridge() {
  Bridge bridge(config::PermissionSet::granted_to_interface(), {"app://orbela"});
  bridge.add_sync_command("app.getName", [](const Invocation&) -> Result { return json::value("Orbela"); });
  // The grant for this operation demands a text "url" within its patterns, so at() finds the
  // member by the time the handler runs.
  bridge.add_sync_command("opener.openUrl", [](const Invocation& inv) -> Result { return inv.args.at("url"); });
  // Throws whatever its arguments are, to show that an exception in a handler reaches the page as
  // a Failed reply.
  bridge.add_sync_command("resources.close", [](const Invocation&) -> Result {
    throw std::runtime_error("boom");
  });
  return bridge;
}

// Sends one message and returns its reply; the default caller is one the bridge accepts. The
// callback writes to a local variable, so this only suits handlers that reply before handle
// returns.
Result call(const Bridge& bridge, std::string_view message, Caller caller = {"main", "app://orbela", true}) {
  std::optional<Result> out;
  bridge.handle(message, caller, [&](Result r) {
    // A failed ASSERT returns from this lambda alone, so the first reply is kept and the test goes
    // on to report the second.
    ASSERT_FALSE(out) << "replied twice";
    out = std::move(r);
  });
  EXPECT_TRUE(out) << "no reply";
  // The stand-by error avoids reading an empty optional after the expectation above has failed.
  return out ? *out : fail(ErrorKind::Failed, "no reply");
}

// One message that must be turned down; name only labels the failure output.
struct RefusalCase {
  std::string name;
  std::string message;
  Caller caller;
  ErrorKind kind;
};

class BridgeRefusals : public ::testing::TestWithParam<RefusalCase> {};

// A missing reply fails inside call, so every case also proves that the page gets an answer.
TEST_P(BridgeRefusals, AnswerWithAnErrorNeverSilence) {
  const auto& c = GetParam();
  Result r = call(make_bridge(), c.message, c.caller);
  // Must stop the test here, since error() may not be read from a Result that holds a value.
  ASSERT_FALSE(r) << c.name;
  EXPECT_EQ(r.error().kind, c.kind) << c.name << ": " << r.error().message;
}

const Caller kMain{"main", "app://orbela", true};

INSTANTIATE_TEST_SUITE_P(
    Cases, BridgeRefusals,
    ::testing::Values(
        RefusalCase{"foreign origin", R"({"command":"app.getName"})", {"main", "https://example.org", true}, ErrorKind::Refused},
        RefusalCase{"origin look-alike", R"({"command":"app.getName"})", {"main", "app://orbela.evil", true}, ErrorKind::Refused},
        RefusalCase{"no origin", R"({"command":"app.getName"})", {"main", "", true}, ErrorKind::Refused},
        RefusalCase{"frame inside our page", R"({"command":"app.getName"})", {"main", "app://orbela", false},
                    ErrorKind::Refused},
        RefusalCase{"other window", R"({"command":"app.getName"})", {"second", "app://orbela", true}, ErrorKind::Refused},
        RefusalCase{"not granted", R"({"command":"process.exit"})", kMain, ErrorKind::Refused},
        RefusalCase{"out of scope", R"({"command":"opener.openUrl","args":{"url":"file:///etc"}})", kMain,
                    ErrorKind::Refused},
        RefusalCase{"granted, not provided", R"({"command":"updater.check"})", kMain, ErrorKind::Unsupported},
        RefusalCase{"menus not provided", R"({"command":"menu.new","args":{}})", kMain, ErrorKind::Unsupported},
        RefusalCase{"not JSON", "app.getName", kMain, ErrorKind::Invalid},
        RefusalCase{"no command", R"({"args":{}})", kMain, ErrorKind::Invalid},
        RefusalCase{"command not text", R"({"command":1})", kMain, ErrorKind::Invalid},
        RefusalCase{"args not object", R"({"command":"app.getName","args":[1]})", kMain, ErrorKind::Invalid},
        RefusalCase{"handler throws", R"({"command":"resources.close","args":{"rid":1}})", kMain, ErrorKind::Failed}));

TEST(Bridge, RunsGrantedOperationsWithTheirArguments) {
  const Bridge bridge = make_bridge();
  Result name = call(bridge, R"({"command":"app.getName"})");
  ASSERT_TRUE(name);
  EXPECT_EQ(*name, json::value("Orbela"));
  Result url = call(bridge, R"({"command":"opener.openUrl","args":{"url":"https://example.org/"}})");
  ASSERT_TRUE(url);
  EXPECT_EQ(*url, json::value("https://example.org/"));
  // A null "args" counts as no arguments, whereas an array is Invalid in the table above.
  EXPECT_TRUE(call(bridge, R"({"command":"app.getName","args":null})"));
}

// The text is not JSON, which from an accepted caller gives Invalid. Getting Refused instead shows
// that the caller is judged before the message is parsed.
TEST(Bridge, OriginIsCheckedBeforeAnythingElse) {
  // A foreign page learns nothing about which operations exist.
  Result r = call(make_bridge(), "not json", {"main", "https://example.org"});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, ErrorKind::Refused);
}

// The grant is checked at registration, so the mistake shows at start-up and not at the first
// call; the lambda never runs.
TEST(Bridge, ImplementingAnUngrantedOperationIsAProgrammingError) {
  Bridge bridge(config::PermissionSet::granted_to_interface(), {"app://orbela"});
  EXPECT_THROW(bridge.add_sync_command("process.exit", [](const Invocation&) -> Result { return nullptr; }),
               std::logic_error);
}

// Both sides are parsed before comparing, so member order and spacing in the encoded text do not
// matter.
TEST(Bridge, RepliesEncodeValueOrError) {
  EXPECT_EQ(json::parse(Bridge::encode_reply(json::value(3))), json::parse(R"({"ok":true,"value":3})"));
  EXPECT_EQ(json::parse(Bridge::encode_reply(fail(ErrorKind::Refused, "no"))),
            json::parse(R"({"ok":false,"error":{"kind":"refused","message":"no"}})"));
}

// A number counts by its value: 7.0 is read as 7, while 1.5 and -1 fail. The text "7" is not
// converted, and a missing member is an error too.
TEST(BridgeArguments, IdsAreNonNegativeIntegers) {
  // The parameter hides the namespace alias of the same name, but a name before "::" is looked up
  // only among namespaces and types, so json::parse still resolves.
  auto id = [](std::string_view json) { return id_arg(json::parse(json).as_object(), "id"); };
  EXPECT_EQ(id(R"({"id":7})").value(), 7u);
  EXPECT_EQ(id(R"({"id":7.0})").value(), 7u);
  EXPECT_FALSE(id(R"({"id":-1})"));
  EXPECT_FALSE(id(R"({"id":1.5})"));
  EXPECT_FALSE(id(R"({"id":"7"})"));
  EXPECT_FALSE(id(R"({})"));
}

}  // namespace
}  // namespace orbela::bridge
