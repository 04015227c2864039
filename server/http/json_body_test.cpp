/*
 * Checks the body readers through whole JSON texts: refusals, accepted values and moves. Refusals
 * are a table in which each row pairs a body and a read with the exact sentence expected, and
 * refusal turns the thrown Error into that sentence. Accepted values are read from a single body
 * that mixes JSON types.
 */
#include "http/json_body.hpp"

#include <gtest/gtest.h>

namespace orbela::http {
namespace {

// The 400 answer's sentence of a read, or "" when the read is accepted.
template <typename Read>
std::string refusal(std::string_view body, Read read) {
  // Parsing is inside the try as well, so syntax errors and a non-object body are reported like
  // field refusals.
  try {
    auto parsed = JsonBody::parse(body);
    read(parsed);
  } catch (const Error& e) {
    // A wrong status is recorded without leaving the function, so the sentence is still compared.
    EXPECT_EQ(e.status(), Status::bad_request);
    return e.what();
  }
  // No expected sentence in the table is empty, so a read that is wrongly accepted fails its row.
  return "";
}

TEST(JsonBody, EveryRefusalBeginsWithThePathOfTheField) {
  using Read = std::function<void(const JsonBody&)>;
  struct Case {
    const char* body;
    Read read;
    const char* sentence;
  };
  const std::vector<Case> cases = {
      {R"({})", [](const JsonBody& b) { b.string("name"); }, "name is required."},
      {R"({"name": null})", [](const JsonBody& b) { b.string("name"); }, "name is required."},
      {R"({"name": 5})", [](const JsonBody& b) { b.optional_string("name"); }, "name must be a string."},
      {R"({"n": 1.5})", [](const JsonBody& b) { b.integer("n"); }, "n must be an integer."},
      {R"({"n": "1"})", [](const JsonBody& b) { b.optional_number("n"); }, "n must be a number."},
      {R"({"on": 1})", [](const JsonBody& b) { b.boolean("on"); }, "on must be true or false."},
      {R"({"day": "2026-02-30"})", [](const JsonBody& b) { b.date("day"); },
       "day must be a date written YYYY-MM-DD."},
      {R"({"day": "0000-01-01"})", [](const JsonBody& b) { b.optional_date("day"); },
       "day must be a date written YYYY-MM-DD."},
      {R"({"at": "24:00"})", [](const JsonBody& b) { b.optional_time("at"); }, "at must be a time written HH:MM."},
      {R"({"roleId": true})", [](const JsonBody& b) { b.optional_id("roleId"); }, "roleId must be an id."},
      {R"({"roleIds": "1"})", [](const JsonBody& b) { b.ids("roleIds"); }, "roleIds must be an array."},
      {R"({"roleIds": ["1", {}]})", [](const JsonBody& b) { b.ids("roleIds"); }, "roleIds[1] must be an id."},
      {R"({"tags": ["a", 2]})", [](const JsonBody& b) { b.optional_strings("tags"); }, "tags[1] must be a string."},
      {R"({"ids": null})", [](const JsonBody& b) { b.strings("ids"); }, "ids is required."},
      {R"({"name": "\u0000abc"})", [](const JsonBody& b) { b.string("name"); },
       "name must not contain the NUL character."},
      {R"({"note": "a\u0000"})", [](const JsonBody& b) { b.optional_string("note"); },
       "note must not contain the NUL character."},
      {R"({"tags": ["a", "\u0000"]})", [](const JsonBody& b) { b.optional_strings("tags"); },
       "tags[1] must not contain the NUL character."},
      {"{\"name\": \"\xff\"}", [](const JsonBody& b) { b.string("name"); }, "The request body is not valid JSON."},
      {R"({"tasks": [{}, {"leadDays": "x"}]})",
       [](const JsonBody& b) {
         // The first task has no leadDays and gives nothing; the loop goes on to the second, whose
         // refusal must carry index 1.
         for (const auto& t : b.objects("tasks")) t.optional_integer("leadDays");
       },
       "tasks[1].leadDays must be an integer."},
      {R"({"tasks": [1]})", [](const JsonBody& b) { b.objects("tasks"); }, "tasks[0] must be an object."},
      {R"({"bindings": [{"a": {"startTime": "9"}}]})",
       [](const JsonBody& b) { b.objects("bindings")[0].object("a").optional_time("startTime"); },
       "bindings[0].a.startTime must be a time written HH:MM."},
      {R"({"profile": []})", [](const JsonBody& b) { b.optional_object("profile"); }, "profile must be an object."},
      {R"({"kind": "sometimes"})",
       [](const JsonBody& b) {
         // This parse function knows only "once", so "sometimes" gives nothing and choice refuses
         // with the text passed in.
         b.choice<int>("kind", [](std::string_view t) { return t == "once" ? std::optional(1) : std::nullopt; },
                       "must be once.");
       },
       "kind must be once."},
      {R"([1])", [](const JsonBody&) {}, "The request body must be a JSON object."},
      {R"({"a":)", [](const JsonBody&) {}, "The request body is not valid JSON."},
  };
  // The body is printed on failure to show which row broke.
  for (const auto& c : cases) EXPECT_EQ(refusal(c.body, c.read), c.sentence) << c.body;
}

TEST(JsonBody, AbsentAndNullAreNothingAndSentValuesReadAsTheirType) {
  // 9007199254740993 is 2^53 + 1, which a double cannot hold, so it comes back intact only through
  // the integer branch; 3.0 takes the double branch.
  auto body = JsonBody::parse(
      R"({"a": null, "n": 3.0, "big": 9007199254740993, "id": 42, "ids": [7, "8"], "day": "2026-03-02",
          "at": "08:15"})");
  // A sent null counts for has but not for present.
  EXPECT_TRUE(body.has("a"));
  EXPECT_FALSE(body.present("a"));
  EXPECT_EQ(body.optional_string("a"), std::nullopt);
  EXPECT_EQ(body.optional_string("missing"), std::nullopt);
  EXPECT_EQ(body.integer("n"), 3);
  EXPECT_EQ(body.integer("big"), 9007199254740993);
  EXPECT_EQ(body.optional_id("id"), "42");
  EXPECT_EQ(body.ids("ids"), (std::vector<std::string>{"7", "8"}));
  EXPECT_TRUE(body.ids("missing").empty());
  EXPECT_EQ(body.date("day").key(), "2026-03-02");
  EXPECT_EQ(body.optional_time("at"), 8 * 60 + 15);
}

TEST(JsonBody, MovingTheBodyKeepsItsFieldsReadable) {
  auto body = JsonBody::parse(R"({"name": "Work"})");
  // The new body takes over the heap object and the pointer to it, so its fields still resolve.
  JsonBody moved = std::move(body);
  EXPECT_EQ(moved.string("name"), "Work");
}

}  // namespace
}  // namespace orbela::http
