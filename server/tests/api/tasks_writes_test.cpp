// Task writes through the real service: creation dates, whole-record updates, the week lists, refusals of bad
// input, the trash, and other users' ids.
#include <gtest/gtest.h>

#include "tests/api/tasks_support.hpp"

namespace orbela::apitest::tasks {
namespace {

// A new task is dated with the client's today when that day lies in the week of the path, and with
// the week's Monday otherwise.
TEST(TaskWrites, ATaskBelongsToTheWeekItWasCreatedIn) {
  ServerProcess server;
  auto u = sign_up(server, "ann", "2026-03-04");
  struct Case {
    const char* week;
    const char* created_on;
  };
  // 4 March 2026 is the Wednesday of the week of 2 March, so the first task is dated 2026-03-04.
  // The weeks of 23 February and 16 March don't contain that day, so their tasks get their
  // Mondays, one in the past and one in the future.
  for (const Case& c : {Case{"2026-03-02", "2026-03-04"}, Case{"2026-02-23", "2026-02-23"}, Case{"2026-03-16", "2026-03-16"}}) {
    auto res = u.post("/weeks/" + std::string(c.week) + "/goals",
                      json::object{{"text", "Plan"}, {"roleIds", json::array{}}, {"lifeRoleId", nullptr},
                                   {"projectId", nullptr}, {"priority", 2}});
    ASSERT_EQ(res.status, 201) << res.body;
    auto t = res.json().as_object();
    // Only the first ten characters of createdAt are compared, so a time of day after the date
    // would pass here; startAt has to be the bare date.
    EXPECT_EQ(t.at("createdAt").as_string().subview().substr(0, 10), c.created_on) << c.week;
    EXPECT_EQ(t.at("startAt").as_string(), c.created_on) << c.week;
    EXPECT_EQ(t.at("priority").as_int64(), 2);
    EXPECT_FALSE(t.at("done").as_bool());
    EXPECT_TRUE(t.at("calendarBindings").as_array().empty());
    // Created in its week, it is in that week's task list.
    EXPECT_NE(find_task(u.ok(u.get("/weeks/" + std::string(c.week) + "/tasks")), std::string(t.at("id").as_string())),
              nullptr);
  }
}

TEST(TaskWrites, UpdatesKeepUnknownFlagsAndDoneFollowsTheClientsToday) {
  ServerProcess server;
  auto u = sign_up(server, "ann", "2026-03-04");
  const auto id = u.create_task("2026-03-02", "Report");

  // update_task reads the task back from the open and closed role lists, lays these changes over
  // it and sends the whole record. The task must be in one of those lists, otherwise the fields
  // not named here would go out as null. The flags make 1 + 8 + 1024 = 1033.
  auto t = u.update_task(id, {{"text", "  Quarterly report  "}, {"flags", 1 | 8 | 1024}, {"targetCount", 3},
                              {"description", "   "}, {"deadlineAt", "2026-03-31"}, {"closedAt", "2026-03-05"}});
  EXPECT_EQ(t.at("text").as_string(), "Quarterly report");
  EXPECT_EQ(t.at("flags").as_int64(), 1 | 8 | 1024) << "bits without a meaning here are kept";
  EXPECT_TRUE(t.at("description").is_null()) << "a blank description is stored as none";
  EXPECT_FALSE(t.at("done").as_bool()) << "closed tomorrow is not done today";
  // No write happens between the two checks. The later X-Client-Date turns closedAt 2026-03-05
  // from tomorrow into today, so done is worked out for the date of the request.
  u.today = "2026-03-05";
  auto closed = u.ok(u.get("/roles/goals?closed=true"));
  ASSERT_EQ(ids_of(closed.at("goals")), std::vector<std::string>{id});
  EXPECT_TRUE(closed.at("goals").as_array()[0].at("done").as_bool());

  // A body that leaves fields out changes only what it sends.
  auto partial = u.put("/weeks/goals/" + id, json::object{{"closedAt", nullptr}});
  // This body held closedAt alone, where update_task would have filled in the other fields. A null
  // that is sent clears the date, while a field left out keeps its value.
  ASSERT_EQ(partial.status, 200) << partial.body;
  auto reopened = partial.json();
  EXPECT_FALSE(reopened.at("done").as_bool());
  EXPECT_EQ(reopened.at("text").as_string(), "Quarterly report");
  EXPECT_EQ(reopened.at("flags").as_int64(), 1 | 8 | 1024);
  EXPECT_EQ(reopened.at("targetCount").as_int64(), 3);
  EXPECT_EQ(reopened.at("deadlineAt").as_string(), "2026-03-31");

  // Postponing: startAt takes the date the task waits for; the creation date can be changed.
  auto postponed = u.update_task(id, {{"flags", 4}, {"startAt", "2026-03-20"}, {"createdAt", "2026-03-01"}});
  EXPECT_EQ(postponed.at("startAt").as_string(), "2026-03-20");
  EXPECT_EQ(postponed.at("createdAt").as_string(), "2026-03-01");
}

TEST(TaskWrites, WeekListsHoldWhatWasPlannedForTheWeek) {
  ServerProcess server;
  auto u = sign_up(server, "ann", "2026-02-25");  // the week before
  const auto bound = u.create_task("2026-02-23", "Bound in the week");
  u.add_binding(bound, {{"date", "2026-03-03"}, {"time", nullptr}, {"durationMinutes", 0}});
  // Neither tracker gets a binding. The open one still belongs to the later week's tasks; the one
  // closed on 27 February, before that week starts, does not.
  const auto tracker = u.create_task("2026-02-23", "Tracker");
  u.update_task(tracker, {{"flags", 1}, {"targetCount", 3}});
  const auto old_tracker = u.create_task("2026-02-23", "Tracker closed before the week");
  u.update_task(old_tracker, {{"flags", 1}, {"closedAt", "2026-02-27"}});
  // The days are bits counted from Monday (1, 2, 4, 8), so 8 is Thursday: 5 March in the week
  // under test and 26 February in the week before.
  const auto ruled = u.create_task("2026-02-23", "Thursdays");
  u.add_repeat(ruled, {{"kind", 0}, {"days", 8}, {"timeOfDay", "10:00"}, {"durationMinutes", 30}});
  // The binding outlasts the closing: a placement on 6 March keeps the task in that week although
  // it was closed on 27 February.
  const auto closed_bound = u.create_task("2026-02-23", "Closed, bound in the week");
  u.add_binding(closed_bound, {{"date", "2026-03-06"}, {"time", "08:00"}, {"durationMinutes", 15}});
  u.update_task(closed_bound, {{"closedAt", "2026-02-27"}});
  const auto other = u.create_task("2026-02-23", "Nothing to do with the week");
  u.add_binding(other, {{"date", "2026-02-26"}, {"time", nullptr}, {"durationMinutes", 0}});
  // With the date past 27 February, closed_bound counts as done, which a check below needs; on 25
  // February its closing day still lay ahead.
  u.today = "2026-03-04";
  const auto fresh = u.create_task("2026-03-02", "Created in the week");

  auto tasks = u.ok(u.get("/weeks/2026-03-02/tasks"));
  EXPECT_EQ(ids_of(tasks), sorted({bound, tracker, ruled, closed_bound, fresh}));
  auto calendar = u.ok(u.get("/weeks/2026-03-02/calendar"));
  // The calendar wants a placement in the week, so tracker and fresh, which have none, are in the
  // task list only.
  EXPECT_EQ(ids_of(calendar), sorted({bound, ruled, closed_bound}));
  // Each with that week's bindings only; a closed task shows as done.
  EXPECT_EQ(placements(*find_task(calendar, ruled)), std::vector<std::string>{"~2026-03-05 10:00"});
  EXPECT_TRUE(find_task(calendar, closed_bound)->at("done").as_bool());
  EXPECT_TRUE(find_task(tasks, tracker)->at("calendarBindings").as_array().empty());
  // Both placements fall on Thursday 26 February: the binding of other and an occurrence of the
  // rule. bound and closed_bound were created in this week too, but are placed in March.
  EXPECT_EQ(ids_of(u.ok(u.get("/weeks/2026-02-23/calendar"))), sorted({other, ruled}));
}

TEST(TaskWrites, BadInputIsA400NamingTheField) {
  ServerProcess server;
  auto u = sign_up(server, "ann", "2026-03-04");
  const auto id = u.create_task("2026-03-02", "Report");
  const std::string task = "/weeks/goals/" + id;
  struct Case {
    const char* method;
    std::string path;
    json::value body;
    const char* field;
  };
  // 3 March is a Tuesday, so it is no week key, and 30 February is no date. closed=true and
  // tab=plan work alone but not together. A hidden binding has to say which rule it belongs to, so
  // the error names the absent repeatId and not hidden.
  const std::vector<Case> cases = {
      {"GET", "/weeks/2026-03-03/calendar", nullptr, "weekKey"},
      {"GET", "/weeks/2026-02-30/tasks", nullptr, "weekKey"},
      {"GET", "/roles/goals?tab=later", nullptr, "tab"},
      {"GET", "/roles/goals?closed=true&tab=plan", nullptr, "tab"},
      {"GET", "/roles/goals?closed=maybe", nullptr, "closed"},
      {"POST", "/weeks/2026-03-02/goals", json::object{{"text", "   "}}, "text"},
      {"POST", "/weeks/2026-03-02/goals", json::object{{"text", std::string(501, 'x')}}, "text"},
      {"POST", "/weeks/2026-03-02/goals", json::object{{"text", "x"}, {"priority", 3}}, "priority"},
      {"POST", "/weeks/2026-03-02/goals", json::object{{"text", "x"}, {"roleIds", "1"}}, "roleIds"},
      {"PUT", task, json::object{{"text", nullptr}}, "text"},
      {"PUT", task, json::object{{"createdAt", "yesterday"}}, "createdAt"},
      {"PUT", task, json::object{{"closedAt", "2026-13-01"}}, "closedAt"},
      {"PUT", task, json::object{{"deadlineAt", "2026-03-31T10:00"}}, "deadlineAt"},
      {"PUT", task, json::object{{"flags", -1}}, "flags"},
      {"PUT", task, json::object{{"targetCount", 1000000}}, "targetCount"},
      {"POST", task + "/bindings", json::object{{"date", "2026-03-04"}, {"time", "25:00"}}, "time"},
      {"POST", task + "/bindings", json::object{{"date", "4.3.2026"}}, "date"},
      {"POST", task + "/bindings", json::object{{"date", "2026-03-04"}, {"durationMinutes", -15}}, "durationMinutes"},
      {"POST", task + "/bindings", json::object{{"date", "2026-03-04"}, {"hidden", true}}, "repeatId"},
      {"POST", task + "/repeats", json::object{{"kind", 0}, {"days", 0}}, "days"},
      {"POST", task + "/repeats", json::object{{"kind", 1}, {"dayOfMonth", 32}}, "dayOfMonth"},
      {"POST", task + "/repeats", json::object{{"kind", 2}}, "kind"},
      {"POST", task + "/repeats", json::object{{"kind", 0}, {"days", 1}, {"untilDate", "soon"}}, "untilDate"},
  };
  for (const auto& c : cases) {
    auto res = u.call(c.method, c.path, c.body);
    EXPECT_EQ(res.status, 400) << c.method << " " << c.path << " " << json::serialize(c.body) << " " << res.body;
    // A 400 could also come from a different check, so the error text must contain the field's
    // name.
    EXPECT_NE(res.error().find(c.field), std::string::npos) << res.error();
  }
  // call() serializes a json::value and so can't send broken JSON; the raw client can. No field
  // can be named here, so only the status is checked.
  auto malformed = u.client.request("POST", "/api/weeks/2026-03-02/goals", "{\"text\":",
                                    {{"Authorization", "Bearer " + u.token}, {"Content-Type", "application/json"}});
  EXPECT_EQ(malformed.status, 400);
}

TEST(TaskWrites, DeletedTasksLeaveEveryListAndOtherUsersIdsAre404) {
  ServerProcess server;
  auto ann = sign_up(server, "ann", "2026-03-04");
  auto bob = sign_up(server, "bob", "2026-03-04");
  const auto task = ann.create_task("2026-03-02", "Ann's task");
  // 127 sets the bits of the seven weekdays (1 + 2 + 4 + 8 + 16 + 32 + 64), which makes the rule
  // daily.
  const auto rule = ann.add_repeat(task, {{"kind", 0}, {"days", 127}, {"timeOfDay", "08:00"}, {"durationMinutes", 30}});
  const auto binding = ann.add_binding(task, {{"date", "2026-03-04"}, {"time", "12:00"}, {"durationMinutes", 30}});
  const std::string t = "/weeks/goals/" + task;
  const json::object rule_body = {{"kind", 0}, {"days", 1}};
  const json::object binding_body = {{"date", "2026-03-05"}, {"time", nullptr}, {"durationMinutes", 0}};

  struct Case {
    const char* method;
    std::string path;
    json::value body;
  };
  // Bob gets 404, the same answer Ann gets below for a task she has deleted, so the status does
  // not tell him that the id exists.
  const std::vector<Case> theirs = {
      {"PUT", t, json::object{{"text", "Mine now"}}},
      {"DELETE", t, nullptr},
      {"POST", t + "/bindings", binding_body},
      {"POST", t + "/bindings", json::object{{"date", "2026-03-05"}, {"repeatId", rule}, {"hidden", true}}},
      {"PUT", t + "/bindings/" + binding, json::object{{"completed", true}}},
      {"DELETE", t + "/bindings/" + binding, nullptr},
      {"POST", t + "/repeats", rule_body},
      {"PUT", t + "/repeats/" + rule, rule_body},
      {"DELETE", t + "/repeats/" + rule, nullptr},
      {"GET", "/roles/1/goals?closed=false", nullptr},
  };
  for (const auto& c : theirs) EXPECT_EQ(bob.call(c.method, c.path, c.body).status, 404) << c.method << " " << c.path;
  EXPECT_TRUE(bob.ok(bob.get("/weeks/2026-03-02/calendar")).as_array().empty());
  EXPECT_TRUE(bob.ok(bob.get("/roles/goals?tab=plan")).at("goals").as_array().empty());
  // Ann's own rule id under another of her tasks names no rule of that task.
  const auto other = ann.create_task("2026-03-02", "Another");
  // 400 and not 404: the task in the path exists and is Ann's, and what fails is a value in the
  // body.
  EXPECT_EQ(ann.post("/weeks/goals/" + other + "/bindings",
                     json::object{{"date", "2026-03-05"}, {"repeatId", rule}, {"hidden", true}})
                .status,
            400);
  // Ids that are not numbers name nothing.
  for (const std::string& path : {std::string("/weeks/goals/abc"), std::string("/weeks/goals/0"),
                                  std::string("/weeks/goals/007"), std::string(t + "/bindings/x1"),
                                  std::string(t + "/repeats/99999999999999999999")}) {
    // One body serves the different paths: text for a task, kind and days for a rule. 007 names
    // nothing although its digits read as a number, and twenty nines don't fit in 64 bits.
    EXPECT_EQ(ann.put(path, json::object{{"text", "x"}, {"kind", 0}, {"days", 1}}).status, 404) << path;
  }

  // Nothing of Ann's was touched by Bob.
  auto week = ann.ok(ann.get("/weeks/2026-03-02/calendar"));
  ASSERT_NE(find_task(week, task), nullptr);
  EXPECT_EQ(find_task(week, task)->at("text").as_string(), "Ann's task");
  // Monday and Tuesday lie before the day the task and its rule were made, so 5 daily placements
  // and 1 binding make 6. Had Bob hidden the one on the 5th or deleted the binding, there would be
  // 5; had he added his own, 7.
  EXPECT_EQ(find_task(week, task)->at("calendarBindings").as_array().size(), 6u);  // Wed 12:00 + Wed..Sun 08:00

  // Only the first DELETE gives 204. After it the id behaves as unknown, so changing the task,
  // binding it and deleting it again get 404.
  EXPECT_EQ(ann.del(t).status, 204);
  EXPECT_EQ(find_task(ann.ok(ann.get("/weeks/2026-03-02/calendar")), task), nullptr);
  EXPECT_EQ(find_task(ann.ok(ann.get("/weeks/2026-03-02/tasks")), task), nullptr);
  EXPECT_EQ(find_task(ann.ok(ann.get("/roles/goals?tab=plan")).at("goals"), task), nullptr);
  EXPECT_EQ(ann.put(t, json::object{{"text", "Back?"}}).status, 404);
  EXPECT_EQ(ann.post(t + "/bindings", binding_body).status, 404);
  EXPECT_EQ(ann.del(t).status, 404);
}

}  // namespace
}  // namespace orbela::apitest::tasks
