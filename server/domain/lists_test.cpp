/*
 * Runs the list functions over one shared set of tasks, with today fixed so that the expected
 * dates never shift. A chained builder makes each task, and its id says what the row is for. Small
 * helpers reduce a result to ids or dates, so a test compares whole lists, order included. Since
 * nearly every test reads the same fixture, a new row can change the expected lists of several of
 * them.
 */
#include "domain/lists.hpp"

#include <gtest/gtest.h>

#include "domain/repeat.hpp"

namespace orbela::domain {
namespace {

// Only for valid keys; the result is dereferenced unchecked.
Date d(const char* key) { return *parseDateKey(key); }

// A small builder: one task per line of the fixture.
struct T {
  Task t;
  // The default creation date lies before both the current week and the one preceding it, so a
  // plain row isn't listed in either just for being created.
  explicit T(const char* id, const char* created = "2026-02-20") {
    t.id = id;
    t.text = id;
    t.createdAt = std::string(created) + "T10:00:00";
    t.startAt = created;
  }
  T& bound(const char* date) {
    CalendarBinding b;
    // The number is the count before adding, so the ids of one task run -b0, -b1 and so on.
    b.id = t.id + "-b" + std::to_string(t.bindings.size());
    b.date = d(date);
    t.bindings.push_back(b);
    return *this;
  }
  T& weeklyRule(int days, const char* startsOn) {
    BindingRepeat r;
    r.id = t.id + "-r";
    // A weekday bit set, not a count: 4 means Wednesday.
    r.days = days;
    // Minutes after midnight, so 08:00.
    r.timeOfDay = 8 * 60;
    r.durationMinutes = 30;
    r.startsOn = d(startsOn);
    t.repeats.push_back(r);
    return *this;
  }
  T& monthlyRule(int day, const char* startsOn) {
    BindingRepeat r;
    r.id = t.id + "-m";
    r.kind = RepeatKind::Monthly;
    // May be longer than some months: the fixture's day 31 falls on 28 February in 2026.
    r.dayOfMonth = day;
    r.startsOn = d(startsOn);
    t.repeats.push_back(r);
    return *this;
  }
  T& occurrenceMovedTo(const char* occurrence, const char* date) {
    CalendarBinding b;
    b.id = t.id + "-moved";
    b.date = d(date);
    // A rule must have been added first, because back() on an empty vector is undefined.
    b.repeatId = t.repeats.back().id;
    // Keeps the date the rule had given, while date holds the new one. This is what stops the
    // original occurrence from showing again.
    b.occurrenceDate = d(occurrence);
    t.bindings.push_back(b);
    return *this;
  }
  // Adds to the flags already set, whereas flags() replaces them all; calling flags() later in a
  // chain would drop the tracker bit.
  T& tracker() { return flags(t.flags | kRegularTarget); }
  T& flags(std::int64_t f) {
    t.flags = f;
    return *this;
  }
  T& closed(const char* date) {
    t.closedAt = date;
    return *this;
  }
  T& postponedTo(const char* date) {
    t.flags |= kPostponed;
    // Only the start moves. The creation date stays, so the week lists still place the task by
    // when it was created.
    t.startAt = date;
    return *this;
  }
  T& project(const char* id) {
    t.projectId = id;
    return *this;
  }
  T& roles(std::vector<std::string> ids) {
    t.roleIds = std::move(ids);
    return *this;
  }
  T& lifeRole(const char* id) {
    t.lifeRoleId = id;
    return *this;
  }
};

// Today is Wednesday 2026-03-04; the current week runs 2026-03-02..08.
const Date kToday = d("2026-03-04");
// Must be the Monday of the week holding today, since weekRange doesn't adjust what it gets.
const Date kWeek = d("2026-03-02");

std::vector<Task> fixture() {
  // The row order is the order the tests expect back. Each chain returns a reference to a
  // temporary, which the list copies before the temporary is gone.
  std::vector<T> rows = {
      T("bound-this-week").bound("2026-03-03").roles({"r1"}),
      T("bound-last-week").bound("2026-02-25").roles({"r1"}),
      T("created-this-week", "2026-03-02").roles({"r1"}),
      T("weekly-monday").weeklyRule(kMondayBit, "2026-02-01").roles({"r1"}),
      T("occurrence-moved-out").weeklyRule(4, "2026-03-01").occurrenceMovedTo("2026-03-04", "2026-03-10"),
      T("tracker", "2026-01-10").tracker().bound("2026-02-25").bound("2026-03-05").roles({"r1"}),
      T("tracker-closed-last-week", "2026-01-10").tracker().closed("2026-02-27"),
      T("tracker-closed-this-week", "2026-01-10").tracker().closed("2026-03-03"),
      T("paused-project").project("p-paused").roles({"r2"}),
      T("postponed-ahead").postponedTo("2026-03-20").lifeRole("r2"),
      T("postponed-passed").postponedTo("2026-03-01"),
      T("closed-bound-this-week").bound("2026-03-05").closed("2026-03-03"),
      T("closing-tomorrow").closed("2026-03-05"),
      T("future-tracker", "2026-03-16").tracker(),
      T("monthly-31st", "2026-01-01").monthlyRule(31, "2026-01-01"),
  };
  std::vector<Task> out;
  // Unwraps the builders; the rows are not used again after the move.
  for (auto& r : rows) out.push_back(std::move(r.t));
  return out;
}

std::vector<std::string> ids(const std::vector<ListedTask>& list) {
  std::vector<std::string> out;
  for (const auto& l : list) out.push_back(l.task->id);
  return out;
}

// Returns a reference into the list, so the list must outlive it.
const ListedTask& find(const std::vector<ListedTask>& list, const std::string& id) {
  for (const auto& l : list) {
    if (l.task->id == id) return l;
  }
  // An absent task raises an exception, which fails the test with the missing id in the message.
  throw std::runtime_error("not listed: " + id);
}

std::vector<std::string> dates(const ListedTask& l) {
  std::vector<std::string> out;
  // A star marks a virtual occurrence, so one comparison checks both the date and where the
  // binding came from.
  for (const auto& b : l.bindings) out.push_back(b.date.key() + (b.isVirtual ? "*" : ""));
  return out;
}

using Ids = std::vector<std::string>;

TEST(DomainWeekLists, CalendarHoldsTasksBoundInTheWeekWithThatWeeksBindings) {
  const auto tasks = fixture();
  const auto calendar = weekCalendar(tasks, kWeek, kToday);
  // "occurrence-moved-out" is absent: its Wednesday, 4 March, was moved to the 10th, which leaves
  // this week without a binding.
  EXPECT_EQ(ids(calendar), (Ids{"bound-this-week", "weekly-monday", "tracker", "closed-bound-this-week"}));
  EXPECT_EQ(dates(find(calendar, "weekly-monday")), Ids{"2026-03-02*"});
  EXPECT_EQ(dates(find(calendar, "tracker")), Ids{"2026-03-05"});  // last week's binding left out
  // Closed on 3 March, a day before today, yet still listed for its binding on the 5th.
  EXPECT_TRUE(find(calendar, "closed-bound-this-week").done);
  EXPECT_FALSE(find(calendar, "bound-this-week").done);
}

TEST(DomainWeekLists, CalendarOfAnotherWeek) {
  const auto tasks = fixture();
  const auto next = weekCalendar(tasks, d("2026-03-09"), kToday);
  // The second task appears through both its moved binding and its regular Wednesday, 11 March.
  EXPECT_EQ(ids(next), (Ids{"weekly-monday", "occurrence-moved-out"}));
  // The moved occurrence shows where it was moved to, and its own date is not repeated.
  EXPECT_EQ(dates(find(next, "occurrence-moved-out")), (Ids{"2026-03-10", "2026-03-11*"}));
}

TEST(DomainWeekLists, WeekTasksHoldWhatWasPlannedForTheWeek) {
  const auto tasks = fixture();
  const auto list = weekTasks(tasks, kWeek, kToday);
  // Two trackers differ only by closing date: 27 February is before this Monday and drops out, 3
  // March is within the week and stays. "closing-tomorrow" is still open but has no binding, rule
  // or tracker flag to bring it in.
  EXPECT_EQ(ids(list), (Ids{"bound-this-week", "created-this-week", "weekly-monday", "occurrence-moved-out",
                            "tracker", "tracker-closed-this-week", "closed-bound-this-week"}));
  // Listed for its creation on the Monday alone, which also checks that the first day is
  // inclusive.
  EXPECT_TRUE(find(list, "created-this-week").bindings.empty());
  EXPECT_TRUE(find(list, "tracker-closed-this-week").done);
  // A rule whose occurrence was moved out of the week still plans the task here, without a binding.
  EXPECT_TRUE(find(list, "occurrence-moved-out").bindings.empty());
}

TEST(DomainWeekLists, WeekTasksOfPastAndFutureWeeks) {
  // In the week of 23 February the monthly rule falls on Saturday the 28th. "occurrence-moved-out"
  // is missing because its rule starts on Sunday 1 March and first falls on the 4th.
  const auto tasks = fixture();
  // The week before: trackers closed later, or within it, were open then.
  EXPECT_EQ(ids(weekTasks(tasks, d("2026-02-23"), kToday)),
            (Ids{"bound-last-week", "weekly-monday", "tracker", "tracker-closed-last-week",
                 "tracker-closed-this-week", "monthly-31st"}));
  // A tracker created in a later week belongs to that week and the ones after.
  const auto later = ids(weekTasks(tasks, d("2026-03-16"), kToday));
  // Created on the very Monday of the week asked for.
  EXPECT_NE(std::find(later.begin(), later.end(), "future-tracker"), later.end());
  // Closed on 3 March, before this week began, so being a tracker no longer lists it.
  EXPECT_EQ(std::find(later.begin(), later.end(), "tracker-closed-this-week"), later.end());
}

TEST(DomainRoleLists, EachKindSelectsItsTasks) {
  const auto tasks = fixture();
  const std::vector<std::string> paused{"p-paused"};
  struct Case {
    RoleListKind kind;
    Ids expected;
  };
  // "closing-tomorrow" counts as open because its closing date is after today. "future-tracker" is
  // here too, as the role lists don't look at the creation date.
  const Ids open = {"bound-this-week", "bound-last-week", "created-this-week", "weekly-monday",
                    "occurrence-moved-out", "tracker", "paused-project", "postponed-ahead", "postponed-passed",
                    "closing-tomorrow", "future-tracker", "monthly-31st"};
  // "postponed-passed" is missing from Paused: its start, 1 March, is already behind today.
  const Case cases[] = {
      {RoleListKind::Open, open},
      {RoleListKind::Plan, open},
      {RoleListKind::Closed, {"tracker-closed-last-week", "tracker-closed-this-week", "closed-bound-this-week"}},
      {RoleListKind::Paused, {"paused-project", "postponed-ahead"}},
      {RoleListKind::Regular, {"tracker", "future-tracker"}},
  };
  for (const auto& c : cases) {
    const RoleList list = roleList(tasks, std::nullopt, c.kind, kToday, paused);
    EXPECT_EQ(ids(list.goals), c.expected) << static_cast<int>(c.kind);
    // The same three closed tasks are counted even by the kinds that don't list them.
    EXPECT_EQ(list.closedCount, 3) << static_cast<int>(c.kind);
  }
}

TEST(DomainRoleLists, RoleScopeUsesRoleIdsThenLifeRole) {
  const auto tasks = fixture();
  // The first task holds r2 in its roleIds, the second only as its life role.
  EXPECT_EQ(ids(roleList(tasks, "r2", RoleListKind::Plan, kToday, {}).goals),
            (Ids{"paused-project", "postponed-ahead"}));
  const RoleList r1 = roleList(tasks, "r1", RoleListKind::Open, kToday, {});
  EXPECT_EQ(ids(r1.goals), (Ids{"bound-this-week", "bound-last-week", "created-this-week", "weekly-monday", "tracker"}));
  // None of the closed rows has a role, so the count follows the role scope as well.
  EXPECT_EQ(r1.closedCount, 0);
  // A role nobody holds gives an empty list, not an error.
  EXPECT_TRUE(roleList(tasks, "unknown", RoleListKind::Plan, kToday, {}).goals.empty());
}

TEST(DomainRoleLists, PlanCarriesRealBindingsAndOccurrencesOfTheWindow) {
  const auto tasks = fixture();
  const RoleList plan = roleList(tasks, std::nullopt, RoleListKind::Plan, kToday, {});
  // Occurrences from 7 days before today (2026-02-25) to 30 days after (2026-04-03).
  EXPECT_EQ(dates(find(plan.goals, "weekly-monday")),
            (Ids{"2026-03-02*", "2026-03-09*", "2026-03-16*", "2026-03-23*", "2026-03-30*"}));
  // Day 31 becomes the last day in February and stays the 31st in March; the next one, in April,
  // is past the window.
  EXPECT_EQ(dates(find(plan.goals, "monthly-31st")), (Ids{"2026-02-28*", "2026-03-31*"}));
  // Real bindings of any date.
  EXPECT_EQ(dates(find(plan.goals, "bound-last-week")), Ids{"2026-02-25"});
  // The moved binding comes first, 4 March is not repeated, and 1 April is the last Wednesday
  // before the window ends.
  EXPECT_EQ(dates(find(plan.goals, "occurrence-moved-out")),
            (Ids{"2026-03-10", "2026-03-11*", "2026-03-18*", "2026-03-25*", "2026-04-01*"}));
}

TEST(DomainRoleLists, RegularCarriesOnlyThisWeeksBindings) {
  const auto tasks = fixture();
  const RoleList regular = roleList(tasks, std::nullopt, RoleListKind::Regular, kToday, {});
  // The binding of 25 February is left out, though the open and plan lists would send it.
  EXPECT_EQ(dates(find(regular.goals, "tracker")), Ids{"2026-03-05"});
}

TEST(DomainRoleLists, QueryReading) {
  struct Case {
    std::optional<std::string_view> closed, tab;
    std::optional<RoleListKind> kind;  // none: 400
  };
  // "Plan" with a capital is refused, and so is a pair of values that would each be valid alone.
  const Case cases[] = {
      {"false", std::nullopt, RoleListKind::Open},   {"true", std::nullopt, RoleListKind::Closed},
      {std::nullopt, "plan", RoleListKind::Plan},    {std::nullopt, "paused", RoleListKind::Paused},
      {std::nullopt, "regular", RoleListKind::Regular}, {std::nullopt, std::nullopt, RoleListKind::Open},
      {"yes", std::nullopt, std::nullopt},           {std::nullopt, "Plan", std::nullopt},
      {"true", "plan", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto r = parseRoleListQuery(c.closed, c.tab);
    EXPECT_EQ(r.has_value(), c.kind.has_value()) << c.closed.value_or("-") << " " << c.tab.value_or("-");
    // Both are checked so that a mismatch is reported above without dereferencing an empty result.
    if (r && c.kind) {
      EXPECT_EQ(*r, *c.kind);
    }
  }
}

TEST(DomainRoleLists, RolesActiveInAWeek) {
  // The Sunday itself is still in time; the day after, tested last, is not.
  EXPECT_TRUE(roleActiveInWeek(d("2026-03-08"), kWeek));
  // There is no lower limit: a role created long before counts as active in every later week.
  EXPECT_TRUE(roleActiveInWeek(d("2025-01-01"), kWeek));
  EXPECT_FALSE(roleActiveInWeek(d("2026-03-09"), kWeek));
}

}  // namespace
}  // namespace orbela::domain
