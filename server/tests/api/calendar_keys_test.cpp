// Key scopes against the real binary: an assistant key reaches the assistant endpoint only, a calendar key the
// calendars and feeds only.
#include <gtest/gtest.h>

#include "tests/api/notes_support.hpp"

namespace orbela::apitest {
namespace {

// Makes keys of both scopes through the JSON API and shows what the scope decides. The first test
// pins the scope a key gets, or its refusal, and compares the account's key list with the keys
// made. The second sends a tools/list request to the assistant endpoint with one key of each
// scope, then reads the list again to see which of them was marked as used.
HttpResponse call_assistant(const User& user, const std::string& key) {
  return user.client().post("/api/mcp", json::object{{"jsonrpc", "2.0"}, {"id", 1}, {"method", "tools/list"}},
                            {{"Authorization", "Bearer " + key}, {"Accept", "application/json, text/event-stream"}});
}

TEST(KeyScopes, AKeyIsMadeForAssistantsOrCalendarsAndListedWithItsScope) {
  ServerProcess server;
  User ann(server, "ann@example.com");
  struct Case {
    json::object body;
    std::string scope;  // empty: refused, naming scope
  };
  // Without a scope the key is for assistants. The match is exact: a capital letter is refused,
  // and an empty string does not count as missing.
  const Case cases[] = {
      {{{"name", "Claude"}}, "assistant"},
      {{{"name", "Codex"}, {"scope", "assistant"}}, "assistant"},
      {{{"name", "Phone"}, {"scope", "calendar"}}, "calendar"},
      {{{"name", "Bad"}, {"scope", "Calendar"}}, ""},
      {{{"name", "Bad"}, {"scope", "dav"}}, ""},
      {{{"name", "Bad"}, {"scope", ""}}, ""},
      {{{"name", "Bad"}, {"scope", 2}}, ""},
  };
  std::vector<std::string> made;
  for (const auto& c : cases) {
    auto res = ann.post("/api/tokens", c.body);
    if (c.scope.empty()) {
      EXPECT_EQ(res.status, 400) << json::serialize(c.body);
      EXPECT_TRUE(res.error().starts_with("scope")) << res.error();
      continue;
    }
    ASSERT_EQ(res.status, 201) << res.body;
    EXPECT_EQ(str(res.json(), "scope"), c.scope);
    made.push_back(c.scope);
  }
  auto list = ann.expect(ann.get("/api/tokens"), 200).as_array();
  // Three of the seven bodies make a key. A refused one that still left a record would show here,
  // and stopping on a mismatch keeps list[i] below within range.
  ASSERT_EQ(list.size(), made.size());
  for (std::size_t i = 0; i < made.size(); ++i) EXPECT_EQ(str(list[i], "scope"), made[i]) << i;
}

TEST(KeyScopes, TheAssistantEndpointRefusesACalendarKeyAndLeavesItUnused) {
  ServerProcess server;
  User ann(server, "ann@example.com");
  auto assistant = ann.expect(ann.post("/api/tokens", {{"name", "Claude"}}), 201);
  auto calendar = ann.expect(ann.post("/api/tokens", {{"name", "Phone"}, {"scope", "calendar"}}), 201);

  EXPECT_EQ(call_assistant(ann, str(assistant, "token")).status, 200);
  auto refused = call_assistant(ann, str(calendar, "token"));
  EXPECT_EQ(refused.status, 401);
  EXPECT_EQ(refused.header("www-authenticate"), "Bearer");

  // Keys are listed in the order they were made, so list[0] is the assistant key and list[1] the
  // calendar key.
  auto list = ann.expect(ann.get("/api/tokens"), 200).as_array();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_FALSE(list[0].at("lastUsedAt").is_null());
  EXPECT_TRUE(list[1].at("lastUsedAt").is_null()) << "a refused key is not marked as used";
}

}  // namespace
}  // namespace orbela::apitest
