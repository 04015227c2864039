// Repeat rules through the real service: expansion into a week's calendar, and occurrences moved, completed,
// hidden and left behind when their rule goes.
#include <gtest/gtest.h>

#include "tests/api/tasks_support.hpp"

namespace orbela::apitest::tasks {
namespace {

json::object weekly(int days, json::value time, int duration, json::value until = nullptr) {
  return {{"kind", 0},          {"days", days},           {"dayOfMonth", nullptr}, {"timeOfDay", time},
          {"durationMinutes", duration}, {"reminderMinutes", nullptr}, {"untilDate", until},
          {"showMissed", false}, {"showInPlan", true}};
}

json::object monthly(int day, json::value until = nullptr) {
  return {{"kind", 1},          {"days", 0},              {"dayOfMonth", day},     {"timeOfDay", nullptr},
          {"durationMinutes", 30}, {"reminderMinutes", nullptr}, {"untilDate", until},
          {"showMissed", false}, {"showInPlan", true}};
}

// The placements of one task in a week's calendar; empty when the task is not in it.
std::vector<std::string> in_calendar(const User& u, const std::string& week, const std::string& task) {
  auto list = u.ok(u.get("/weeks/" + week + "/calendar"));
  auto* t = find_task(list, task);
  return t ? placements(*t) : std::vector<std::string>{};
}

TEST(TaskSchedule, RulesExpandAcrossMonthEndsFromTheirStartUpToTheirUntilDate) {
  ServerProcess server;
  auto u = sign_up(server, "ann", "2026-01-05");  // a Monday
  const auto last_day = u.create_task("2026-01-05", "Pay rent");
  u.add_repeat(last_day, monthly(31));
  const auto thirtieth = u.create_task("2026-01-05", "Water plants");
  u.add_repeat(thirtieth, monthly(30, "2026-04-29"));
  const auto training = u.create_task("2026-01-05", "Training");
  u.add_repeat(training, weekly(1 | 4 | 16, "09:30", 45, "2026-04-01"));
  const auto sundays = u.create_task("2026-01-05", "Call home");
  u.add_repeat(sundays, weekly(64, nullptr, 0));
  u.today = "2026-01-07";  // a Wednesday: a rule made today starts today
  const auto late = u.create_task("2026-01-05", "Started midweek");
  u.add_repeat(late, weekly(1 | 4 | 16, "07:00", 15));

  struct Case {
    const char* what;
    std::string task;
    const char* week;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"31st in January", last_day, "2026-01-26", {"~2026-01-31"}},
      {"31st falls on the last day of February", last_day, "2026-02-23", {"~2026-02-28"}},
      {"31st falls on 30 April", last_day, "2026-04-27", {"~2026-04-30"}},
      {"31st in a leap February", last_day, "2028-02-28", {"~2028-02-29"}},
      {"30th falls on 28 February", thirtieth, "2026-02-23", {"~2026-02-28"}},
      {"30th in March", thirtieth, "2026-03-30", {"~2026-03-30"}},
      {"30 April is after the until date", thirtieth, "2026-04-27", {}},
      {"weekly on its first day", training, "2026-01-05", {"~2026-01-05 09:30", "~2026-01-07 09:30", "~2026-01-09 09:30"}},
      {"weekly across a month end, until date included", training, "2026-03-30",
       {"~2026-03-30 09:30", "~2026-04-01 09:30"}},
      {"weekly after its until date", training, "2026-04-06", {}},
      {"weekly all day across a year end", sundays, "2026-12-28", {"~2027-01-03"}},
      {"nothing before the rule was made", late, "2026-01-05", {"~2026-01-07 07:00", "~2026-01-09 07:00"}},
      {"nothing in a week before the rule", late, "2025-12-29", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(in_calendar(u, c.week, c.task), c.expected) << c.what;

  // Occurrences carry the rule's time and length (all day and 0 for monthly rules) and its id.
  auto week = u.ok(u.get("/weeks/2026-03-30/calendar"));
  const auto& timed = find_task(week, training)->at("calendarBindings").as_array().at(0).as_object();
  EXPECT_EQ(timed.at("durationMinutes").as_int64(), 45);
  EXPECT_EQ(timed.at("id").as_string(), "virtual-" + std::string(timed.at("repeatId").as_string()) + "-2026-03-30");
  const auto& all_day = find_task(week, last_day)->at("calendarBindings").as_array().at(0).as_object();
  EXPECT_EQ(all_day.at("durationMinutes").as_int64(), 0);
  EXPECT_TRUE(all_day.at("time").is_null());
}

TEST(TaskSchedule, OccurrencesAreMaterialisedHiddenAndOutliveTheirRule) {
  ServerProcess server;
  auto u = sign_up(server, "ann", "2026-03-04");
  const auto task = u.create_task("2026-03-02", "Stand-up");
  const auto rule = u.add_repeat(task, weekly(31, "09:00", 30));
  const std::string week = "2026-03-09";
  ASSERT_EQ(in_calendar(u, week, task),
            (std::vector<std::string>{"~2026-03-09 09:00", "~2026-03-10 09:00", "~2026-03-11 09:00",
                                      "~2026-03-12 09:00", "~2026-03-13 09:00"}));

  // Tuesday's occurrence moved to Thursday afternoon and completed: it replaces the virtual one.
  json::object move = {{"date", "2026-03-12"}, {"time", "14:00"}, {"durationMinutes", 60}, {"reminderMinutes", nullptr},
                       {"repeatId", rule}, {"occurrenceDate", "2026-03-10"}, {"completed", true}};
  const auto moved = u.add_binding(task, move);
  EXPECT_EQ(in_calendar(u, week, task),
            (std::vector<std::string>{"~2026-03-09 09:00", "~2026-03-11 09:00", "~2026-03-12 09:00", "2026-03-12 14:00",
                                      "~2026-03-13 09:00"}));
  // Sent again (a retry, or a second move of the same occurrence), it changes that binding instead of adding one.
  move["time"] = "15:00";
  EXPECT_EQ(u.add_binding(task, move), moved);
  auto listed = u.ok(u.get("/weeks/" + week + "/calendar"));
  int real = 0;
  for (const auto& b : find_task(listed, task)->at("calendarBindings").as_array()) {
    if (b.at("isVirtual").as_bool()) continue;
    ++real;
    EXPECT_EQ(b.at("id").as_string(), moved);
    EXPECT_EQ(b.at("time").as_string(), "15:00");
    EXPECT_TRUE(b.at("completed").as_bool());
    EXPECT_EQ(b.at("repeatId").as_string(), rule);
  }
  EXPECT_EQ(real, 1);

  // Wednesday's occurrence deleted: hidden, nothing visible added.
  auto hide = u.post("/weeks/goals/" + task + "/bindings", json::object{{"date", "2026-03-11"}, {"time", "09:00"},
                                                                       {"durationMinutes", 30}, {"repeatId", rule},
                                                                       {"hidden", true}});
  EXPECT_EQ(hide.status, 201) << hide.body;
  EXPECT_EQ(in_calendar(u, week, task),
            (std::vector<std::string>{"~2026-03-09 09:00", "~2026-03-12 09:00", "2026-03-12 15:00", "~2026-03-13 09:00"}));

  // Moved into the next week, the occurrence still keeps its own date free.
  auto put = u.put("/weeks/goals/" + task + "/bindings/" + moved, json::object{{"date", "2026-03-17"}});
  EXPECT_EQ(put.status, 200) << put.body;
  EXPECT_EQ(in_calendar(u, week, task),
            (std::vector<std::string>{"~2026-03-09 09:00", "~2026-03-12 09:00", "~2026-03-13 09:00"}));
  EXPECT_EQ(in_calendar(u, "2026-03-16", task),
            (std::vector<std::string>{"~2026-03-16 09:00", "~2026-03-17 09:00", "2026-03-17 15:00", "~2026-03-18 09:00",
                                      "~2026-03-19 09:00", "~2026-03-20 09:00"}));

  // Removing the materialised binding does not bring the occurrence back.
  EXPECT_EQ(u.del("/weeks/goals/" + task + "/bindings/" + moved).status, 204);
  EXPECT_EQ(in_calendar(u, week, task),
            (std::vector<std::string>{"~2026-03-09 09:00", "~2026-03-12 09:00", "~2026-03-13 09:00"}));
  EXPECT_EQ(in_calendar(u, "2026-03-16", task).size(), 5u);
  // Gone and hidden bindings, and virtual ones, are not addressable as bindings.
  for (const std::string& id : {moved, std::string("virtual-" + rule + "-2026-03-09")}) {
    EXPECT_EQ(u.put("/weeks/goals/" + task + "/bindings/" + id, json::object{{"completed", true}}).status, 404) << id;
    EXPECT_EQ(u.del("/weeks/goals/" + task + "/bindings/" + id).status, 404) << id;
  }

  // Monday completed in place, then the rule deleted: the completed occurrence stays as a plain binding, the
  // rest of the rule's occurrences go.
  u.add_binding(task, {{"date", "2026-03-09"}, {"time", "09:00"}, {"durationMinutes", 30}, {"repeatId", rule},
                       {"occurrenceDate", "2026-03-09"}, {"completed", true}});
  EXPECT_EQ(u.del("/weeks/goals/" + task + "/repeats/" + rule).status, 204);
  listed = u.ok(u.get("/weeks/" + week + "/calendar"));
  auto* t = find_task(listed, task);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(placements(*t), std::vector<std::string>{"2026-03-09 09:00"});
  EXPECT_TRUE(t->at("calendarBindings").as_array()[0].at("repeatId").is_null());
  EXPECT_TRUE(t->at("bindingRepeats").as_array().empty());
  EXPECT_EQ(in_calendar(u, "2026-03-16", task), std::vector<std::string>{});
  EXPECT_EQ(u.del("/weeks/goals/" + task + "/repeats/" + rule).status, 404);
}

TEST(TaskSchedule, RuleChangesKeepTheStartAndApplyToComingWeeks) {
  ServerProcess server;
  auto u = sign_up(server, "ann", "2026-03-04");
  const auto task = u.create_task("2026-03-02", "Gym");
  const auto rule = u.add_repeat(task, weekly(1, "18:00", 60));
  u.today = "2026-03-20";
  auto changed = u.put("/weeks/goals/" + task + "/repeats/" + rule, weekly(2 | 8, "07:00", 30, "2026-03-26"));
  ASSERT_EQ(changed.status, 200) << changed.body;
  EXPECT_EQ(changed.json().at("untilDate").as_string(), "2026-03-26");
  // The rule still starts on the day it was made, not on the day of the change.
  EXPECT_EQ(in_calendar(u, "2026-03-09", task), (std::vector<std::string>{"~2026-03-10 07:00", "~2026-03-12 07:00"}));
  EXPECT_EQ(in_calendar(u, "2026-03-23", task), (std::vector<std::string>{"~2026-03-24 07:00", "~2026-03-26 07:00"}));
  EXPECT_EQ(in_calendar(u, "2026-03-30", task), std::vector<std::string>{});
}

}  // namespace
}  // namespace orbela::apitest::tasks
