// Calendar feeds against the real binary: the plan's events as one iCalendar file at an address holding a
// calendar key.
#include <gtest/gtest.h>

#include "tests/api/notes_support.hpp"

namespace orbela::apitest {
namespace {

// The tests fill an account through the API with make_plan, which also creates a key of calendar
// scope and one with no scope named. They then fetch the feed with a client that sends no session
// token, so the key in the path alone decides whose plan is read. Bodies are checked as plain
// text: count tells how many events there are, and find looks for single lines. A change to
// make_plan changes the event counts expected below.
std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  // The search goes on after the end of the match, so matches don't overlap. `what` must not be
  // empty, or the position would never move.
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

// What the tests need later: the role's id for the ?role= filter, and the two keys as they were
// answered on creation.
struct Plan {
  std::string family_role;
  std::string calendar_key;
  std::string assistant_key;
};

// Two placed tasks of two roles and a weekly one of the first.
Plan make_plan(const User& ann) {
  Plan p;
  p.family_role = str(ann.expect(ann.post("/api/roles", {{"name", "Family"}, {"color", "#ff8800"}}), 201), "id");
  const auto work = str(ann.expect(ann.post("/api/roles", {{"name", "Work"}}), 201), "id");
  const auto call = str(ann.expect(ann.post("/api/weeks/2026-03-02/goals",
                                            {{"text", "Call mom"}, {"roleIds", json::array{p.family_role}}}),
                                   201),
                        "id");
  ann.expect(ann.post("/api/weeks/goals/" + call + "/bindings",
                      {{"date", "2026-03-05"}, {"time", "18:00"}, {"durationMinutes", 30}}),
             201);
  // Bit 6 counted from Monday, 64, is Sunday; the feed must show it as BYDAY=SU.
  ann.expect(ann.post("/api/weeks/goals/" + call + "/repeats", {{"kind", 0}, {"days", 64}, {"timeOfDay", "10:00"},
                                                                {"durationMinutes", 20}}),
             201);
  const auto report = str(
      ann.expect(ann.post("/api/weeks/2026-03-02/goals", {{"text", "Send the report"}, {"roleIds", json::array{work}}}),
                 201),
      "id");
  // A binding with a date and no time also has to appear in the feed as an event.
  ann.expect(ann.post("/api/weeks/goals/" + report + "/bindings", {{"date", "2026-03-06"}}), 201);
  p.calendar_key = str(ann.expect(ann.post("/api/tokens", {{"name", "Phone"}, {"scope", "calendar"}}), 201), "token");
  // Made without a scope, to show that a key which is good elsewhere opens no feed.
  p.assistant_key = str(ann.expect(ann.post("/api/tokens", {{"name", "Claude"}}), 201), "token");
  return p;
}

TEST(Feeds, AFeedIsThePlansEventsAsOneCalendarOrOneRolesShare) {
  ServerProcess server;
  User ann(server, "ann@example.com");
  const auto plan = make_plan(ann);
  const auto client = ann.client();

  auto all = client.get("/api/feeds/" + plan.calendar_key + ".ics");
  ASSERT_EQ(all.status, 200) << all.body;
  EXPECT_EQ(all.header("content-type"), "text/calendar; charset=utf-8");
  EXPECT_TRUE(all.body.starts_with("BEGIN:VCALENDAR\r\n")) << all.body;
  EXPECT_EQ(count(all.body, "BEGIN:VCALENDAR"), 1u);
  // Two bindings and one repeat. The weekly repeat is a single event with an RRULE, not one event
  // for each week.
  EXPECT_EQ(count(all.body, "BEGIN:VEVENT"), 3u);
  EXPECT_NE(all.body.find("SUMMARY:Call mom"), std::string::npos);
  EXPECT_NE(all.body.find("SUMMARY:Send the report"), std::string::npos);
  EXPECT_NE(all.body.find("RRULE:FREQ=WEEKLY;BYDAY=SU"), std::string::npos);
  EXPECT_NE(all.body.find("CATEGORIES:Family"), std::string::npos);

  auto family = client.get("/api/feeds/" + plan.calendar_key + ".ics?role=" + plan.family_role);
  ASSERT_EQ(family.status, 200) << family.body;
  // "Call mom" alone: its binding on March 5 and its Sunday repeat.
  EXPECT_EQ(count(family.body, "BEGIN:VEVENT"), 2u);
  EXPECT_EQ(family.body.find("Send the report"), std::string::npos);

  // An unknown role is refused, not answered with an empty calendar that would look like a plan
  // without events.
  EXPECT_EQ(client.get("/api/feeds/" + plan.calendar_key + ".ics?role=999999").status, 404);
}

TEST(Feeds, ARepeatReadIsNotModifiedUntilThePlanChanges) {
  ServerProcess server;
  User ann(server, "ann@example.com");
  const auto plan = make_plan(ann);
  const auto client = ann.client();
  const std::string path = "/api/feeds/" + plan.calendar_key + ".ics";

  auto first = client.get(path);
  ASSERT_EQ(first.status, 200);
  const auto tag = first.header("etag");
  ASSERT_FALSE(tag.empty());
  // The tag goes back as it was received; while the plan is unchanged the answer is 304 with no
  // body.
  auto again = client.get(path, {{"If-None-Match", tag}});
  EXPECT_EQ(again.status, 304);
  EXPECT_TRUE(again.body.empty());

  // A write through the planning API changes the feed.
  const auto task = str(ann.expect(ann.post("/api/weeks/2026-03-02/goals", {{"text", "Dentist"}}), 201), "id");
  // The binding gives the new task its place on a date, which makes it an event of the feed.
  ann.expect(ann.post("/api/weeks/goals/" + task + "/bindings", {{"date", "2026-03-07"}, {"time", "09:00"}}), 201);
  // Sent with the old tag on purpose: a 200 with the full body shows that the tag no longer
  // matches.
  auto changed = client.get(path, {{"If-None-Match", tag}});
  ASSERT_EQ(changed.status, 200);
  EXPECT_NE(changed.header("etag"), tag);
  EXPECT_NE(changed.body.find("SUMMARY:Dentist"), std::string::npos);
}

TEST(Feeds, OnlyALiveCalendarKeyNamesAFeed) {
  ServerProcess server;
  User ann(server, "ann@example.com");
  const auto plan = make_plan(ann);
  const auto client = ann.client();
  // Read before the third key is made, so the size checked at the end is 2.
  const auto keys = ann.expect(ann.get("/api/tokens"), 200).as_array();
  const auto revoked =
      str(ann.expect(ann.post("/api/tokens", {{"name", "Old phone"}, {"scope", "calendar"}}), 201), "token");
  const auto listed = ann.expect(ann.get("/api/tokens"), 200);
  for (const auto& k : listed.as_array()) {
    // A key is deleted by its id from the list, while the feed address takes the token text kept
    // in `revoked`.
    if (str(k, "name") == "Old phone") ann.expect(ann.del("/api/tokens/" + str(k, "id")), 204);
  }
  // The last two hold the live calendar key, but the address is wrong: it must end in ".ics"
  // exactly once.
  const std::string refused[] = {
      "/api/feeds/" + plan.assistant_key + ".ics",
      "/api/feeds/" + revoked + ".ics",
      "/api/feeds/orb_not-a-key.ics",
      "/api/feeds/" + plan.calendar_key,
      "/api/feeds/" + plan.calendar_key + ".ics.ics",
  };
  for (const auto& path : refused) {
    auto res = client.get(path);
    // The same 404 for a wrong scope, a revoked key, an unknown key and a bad address, so the
    // answer doesn't tell them apart.
    EXPECT_EQ(res.status, 404) << path;
    EXPECT_EQ(res.body.find("VCALENDAR"), std::string::npos);
  }
  // A signed-in request for the feed is no different: the key in the address is what counts.
  EXPECT_EQ(ann.get("/api/feeds/" + plan.assistant_key + ".ics").status, 404);
  // The live key still works after the refusals, so they came from the addresses and keys tried
  // and not from a broken feed.
  EXPECT_EQ(ann.get("/api/feeds/" + plan.calendar_key + ".ics").status, 200);
  EXPECT_EQ(keys.size(), 2u);
}

}  // namespace
}  // namespace orbela::apitest
