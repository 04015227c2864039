/*
 * Table-driven tests that pin down how tasks, calendar bindings and repeat rules are checked,
 * normalised and read. Today's date is passed in as a fixed value, so the expected results do not
 * depend on the clock. The validators return either a normalised value or an error that carries
 * the name of the field at fault, and the tables of bad input compare that name, not the message.
 * A rejected case is asserted before its error is read, and an accepted one mostly before its
 * value is.
 */
#include "domain/task.hpp"

#include <gtest/gtest.h>

namespace orbela::domain {
namespace {

// The parse result is dereferenced without a check, so pass only keys of real dates. Input meant
// to be refused goes to the validators as plain text instead.
Date d(const char* key) { return *parseDateKey(key); }

// Both dates are required because the postponing rules compare them: a start equal to the creation
// date counts as no postponement.
Task task(const char* createdAt, const char* startAt, std::int64_t flags = 0) {
  Task t;
  t.id = "t";
  t.text = "x";
  t.createdAt = createdAt;
  t.startAt = startAt;
  t.flags = flags;
  return t;
}

TEST(DomainTaskState, DoneIsDerivedFromTheClosingDateAgainstToday) {
  struct Case {
    std::optional<std::string> closedAt;
    bool done;
  };
  // With today at 2026-03-02, only the date part decides. 21:30 today is already done whatever the
  // hour, while ten minutes past midnight on 2026-03-03 is still open.
  const Case cases[] = {
      {std::nullopt, false},
      {"2026-03-02", true},               // closed today
      {"2026-02-27", true},               // closed earlier
      {"2026-03-03", false},              // a closing date after today: open until then
      {"2026-03-02T21:30:00Z", true},     // a timestamp of today counts by its date
      {"2026-03-03T00:10:00", false},
  };
  for (const auto& c : cases) {
    Task t = task("2026-02-20T10:00:00", "2026-02-20");
    t.closedAt = c.closedAt;
    EXPECT_EQ(isDone(t, d("2026-03-02")), c.done) << c.closedAt.value_or("null");
  }
}

TEST(DomainTaskState, PostponedUntilAndWaiting) {
  struct Case {
    const char* name;
    std::int64_t flags;
    const char* startAt;
    std::optional<std::string> until;
    bool waiting;  // today is 2026-03-02
  };
  // A date is expected only when kPostponed is set and the start is neither 0001-01-01 nor the
  // creation date, 2026-02-20. Waiting further needs that date to lie after today: 2026-03-10
  // waits, while 2026-03-02 still yields a date but no longer waits.
  const Case cases[] = {
      {"not postponed", 0, "2026-03-10", std::nullopt, false},
      {"postponed ahead", kPostponed, "2026-03-10", "2026-03-10", true},
      {"postponed to today: back in the plan", kPostponed, "2026-03-02", "2026-03-02", false},
      {"postponed, date passed", kPostponed, "2026-03-01T00:00:00", "2026-03-01", false},
      {"unset start", kPostponed, "0001-01-01", std::nullopt, false},
      {"unset start as timestamp", kPostponed, "0001-01-01T00:00:00Z", std::nullopt, false},
      {"start on the creation date", kPostponed, "2026-02-20", std::nullopt, false},
      {"unknown bits do not matter", kPostponed | 1024, "2026-03-10", "2026-03-10", true},
  };
  for (const auto& c : cases) {
    const Task t = task("2026-02-20T10:00:00", c.startAt, c.flags);
    const auto until = postponedUntil(t);
    // The date is turned into its key so that it compares directly with the optional text in the
    // table, with nullopt standing for no date on both sides.
    EXPECT_EQ(until ? std::optional<std::string>(until->key()) : std::nullopt, c.until) << c.name;
    EXPECT_EQ(isPostponedAhead(t, d("2026-03-02")), c.waiting) << c.name;
  }
}

TEST(DomainTaskRoles, RolesAreReadAndWrittenBothWays) {
  Task t = task("2026-03-02T10:00:00", "2026-03-02");
  EXPECT_TRUE(roleIdsOf(t).empty());
  t.lifeRoleId = "r9";
  EXPECT_EQ(roleIdsOf(t), std::vector<std::string>{"r9"});
  EXPECT_TRUE(belongsToRole(t, "r9"));
  t.roleIds = {"r1", "r2"};
  EXPECT_EQ(roleIdsOf(t), (std::vector<std::string>{"r1", "r2"}));
  EXPECT_FALSE(belongsToRole(t, "r9"));  // roleIds win over lifeRoleId

  // normalizeRoles edits both arguments in place. The second "a" is dropped, the order of first
  // appearance stays, and the single role becomes the first id of the list.
  std::vector<std::string> ids{"a", "b", "a"};
  std::optional<std::string> life;
  normalizeRoles(ids, life);
  EXPECT_EQ(ids, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(life, "a");
  // In the other direction, an empty list is filled from the single role, so the two agree after
  // the call.
  ids.clear();
  life = "c";
  normalizeRoles(ids, life);
  EXPECT_EQ(ids, std::vector<std::string>{"c"});
}

TEST(DomainNewTask, IsCreatedInTheWeekOfItsPath) {
  const Date today = d("2026-03-04");
  struct Case {
    const char* week;
    const char* created;
  };
  // Today, 2026-03-04, is a Wednesday, so the first row shows that the current week yields today
  // and not its Monday, 2026-03-02.
  const Case cases[] = {
      {"2026-03-02", "2026-03-04"},  // the current week: today
      {"2026-03-16", "2026-03-16"},  // a later week: its Monday
      {"2026-02-23", "2026-02-23"},  // an earlier week: its Monday
  };
  for (const auto& c : cases) {
    NewTaskRequest req{"  Call mum ", {}, "r1", std::nullopt, std::nullopt};
    // The last argument is the time of day in seconds: 9 * 3600 + 30 * 60 = 34200, which must come
    // out as T09:30:00.
    auto t = planNewTask(req, d(c.week), today, 9 * 3600 + 30 * 60);
    ASSERT_TRUE(t) << c.week;
    EXPECT_EQ(t->text, "Call mum");
    EXPECT_EQ(t->createdAt, std::string(c.created) + "T09:30:00");
    EXPECT_EQ(t->startAt, c.created);
    EXPECT_EQ(t->roleIds, std::vector<std::string>{"r1"});
    EXPECT_EQ(t->priority, kPriorityNormal);
    // Whichever day was picked, its Monday must lead back to the requested week; otherwise the
    // task would appear in another week than the one it was added to.
    EXPECT_EQ(mondayOf(createdOn(*t)), d(c.week));
  }
}

TEST(DomainNewTask, RefusesBlankTextAndUnknownPriority) {
  auto blank = planNewTask({"   ", {}, std::nullopt, std::nullopt, std::nullopt}, d("2026-03-02"), d("2026-03-02"), 0);
  ASSERT_FALSE(blank);
  EXPECT_EQ(blank.error().field, "text");
  auto prio = planNewTask({"x", {}, std::nullopt, std::nullopt, 3}, d("2026-03-02"), d("2026-03-02"), 0);
  ASSERT_FALSE(prio);
  EXPECT_EQ(prio.error().field, "priority");
}

// The baseline must itself pass validation: the table test spoils one field of a fresh copy, so a
// second bad field could be reported in place of the expected one.
TaskFields validFields() {
  TaskFields f;
  f.text = "Write report";
  f.createdAt = "2026-03-02T09:30:00";
  f.startAt = "2026-03-02";
  return f;
}

TEST(DomainTaskFields, EachBadFieldIsNamed) {
  struct Case {
    const char* field;
    void (*spoil)(TaskFields&);
  };
  // The sizes sit one past their limits: 501 against kMaxTitle, 100'001 against kMaxMarkdown and
  // 201 against kMaxIdList. The index in roleIds[1] counts from zero and points at the empty
  // second id. A deadline with a time of day is refused, although createdAt carries one.
  const Case cases[] = {
      {"text", [](TaskFields& f) { f.text = " \n "; }},
      {"text", [](TaskFields& f) { f.text = std::string(501, 'a'); }},
      {"description", [](TaskFields& f) { f.description = std::string(100'001, 'a'); }},
      {"targetCount", [](TaskFields& f) { f.targetCount = -1; }},
      {"targetCount", [](TaskFields& f) { f.targetCount = 10'001; }},
      {"flags", [](TaskFields& f) { f.flags = -4; }},
      {"flags", [](TaskFields& f) { f.flags = std::int64_t{1} << 40; }},
      {"priority", [](TaskFields& f) { f.priority = 1; }},
      {"createdAt", [](TaskFields& f) { f.createdAt = "yesterday"; }},
      {"startAt", [](TaskFields& f) { f.startAt = "2026-02-30"; }},
      {"closedAt", [](TaskFields& f) { f.closedAt = "2026-3-2"; }},
      {"deadlineAt", [](TaskFields& f) { f.deadlineAt = "2026-03-02T10:00:00"; }},
      {"roleIds[1]", [](TaskFields& f) { f.roleIds = {"r1", ""}; }},
      {"tagIds", [](TaskFields& f) { f.tagIds.assign(201, "t"); }},
      {"lifeRoleId", [](TaskFields& f) { f.lifeRoleId = ""; }},
  };
  for (const auto& c : cases) {
    TaskFields f = validFields();
    c.spoil(f);
    auto r = validateTaskFields(f);
    ASSERT_FALSE(r) << c.field;
    EXPECT_EQ(r.error().field, c.field);
  }
}

TEST(DomainTaskFields, KeepUnknownFlagBitsAndNormalise) {
  TaskFields f = validFields();
  // The flags must come back bit for bit, including 256 and 1 << 30, so that saving a task does
  // not erase bits. The upper bound lies higher than this, as 1 << 40 is refused in the table
  // above.
  f.flags = kPostponed | kMeta | 256 | (1 << 30);
  f.description = "   ";
  f.roleIds = {"r2", "r1", "r2"};
  f.tagIds = {"t1", "t1"};
  // An empty start is accepted and becomes 2026-03-02, the date part of createdAt.
  f.startAt = "";
  auto r = validateTaskFields(f);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->flags, kPostponed | kMeta | 256 | (1 << 30));
  EXPECT_EQ(r->description, std::nullopt);
  EXPECT_EQ(r->roleIds, (std::vector<std::string>{"r2", "r1"}));
  EXPECT_EQ(r->lifeRoleId, "r2");
  EXPECT_EQ(r->tagIds, std::vector<std::string>{"t1"});
  EXPECT_EQ(r->startAt, "2026-03-02");
}

// The requests are filled by position: date, time, duration, reminder, repeat id, occurrence date,
// hidden, completed. Reordering the fields of BindingRequest could silently swap the last two
// flags here.
TEST(DomainBindings, NewBindingRules) {
  // All day: null or empty time.
  auto allDay = validateNewBinding({"2026-03-04", "", 0, std::nullopt, std::nullopt, std::nullopt, false, false});
  ASSERT_TRUE(allDay);
  EXPECT_FALSE(allDay->time);

  // Materialising: occurrenceDate is the occurrence, the date is where it now stands.
  auto moved = validateNewBinding({"2026-03-05", "10:00", 30, 15, "r1", "2026-03-04", false, true});
  ASSERT_TRUE(moved);
  EXPECT_EQ(moved->date, d("2026-03-05"));
  EXPECT_EQ(moved->occurrenceDate, d("2026-03-04"));
  // Times are held as minutes after midnight: 10:00 is 10 * 60 = 600.
  EXPECT_EQ(moved->time, 600);
  EXPECT_TRUE(moved->completed);

  // Hiding sends no occurrenceDate: the binding's own date is the occurrence.
  auto hidden = validateNewBinding({"2026-03-06", "07:30", 45, std::nullopt, "r1", std::nullopt, true, false});
  ASSERT_TRUE(hidden);
  EXPECT_TRUE(hidden->hidden);
  EXPECT_EQ(hidden->occurrenceDate, d("2026-03-06"));

  struct Bad {
    const char* field;
    BindingRequest req;
  };
  // 1441 is one minute more than a day. Hiding an occurrence, or naming its date, makes no sense
  // without a rule, so both of those rows blame repeatId. Once a repeatId is present, the
  // unreadable "soon" is blamed on occurrenceDate.
  const Bad bad[] = {
      {"date", {"2026-02-30", std::nullopt, 0, std::nullopt, std::nullopt, std::nullopt, false, false}},
      {"time", {"2026-03-04", "25:00", 0, std::nullopt, std::nullopt, std::nullopt, false, false}},
      {"durationMinutes", {"2026-03-04", "10:00", 1441, std::nullopt, std::nullopt, std::nullopt, false, false}},
      {"durationMinutes", {"2026-03-04", "10:00", -15, std::nullopt, std::nullopt, std::nullopt, false, false}},
      {"reminderMinutes", {"2026-03-04", "10:00", 30, -1, std::nullopt, std::nullopt, false, false}},
      {"repeatId", {"2026-03-04", "10:00", 30, std::nullopt, std::nullopt, std::nullopt, true, false}},
      {"repeatId", {"2026-03-04", "10:00", 30, std::nullopt, std::nullopt, "2026-03-04", false, false}},
      {"occurrenceDate", {"2026-03-04", "10:00", 30, std::nullopt, "r1", "soon", false, false}},
  };
  for (const auto& b : bad) {
    auto r = validateNewBinding(b.req);
    ASSERT_FALSE(r) << b.field;
    EXPECT_EQ(r.error().field, b.field);
  }
}

TEST(DomainBindings, PatchChangesOnlyWhatIsGiven) {
  CalendarBinding b;
  b.id = "b1";
  b.date = d("2026-03-04");
  b.time = 600;
  b.durationMinutes = 60;
  b.reminderMinutes = 15;

  // An empty patch must succeed and leave the binding as it was, which separates a field that was
  // not sent from one sent as null.
  auto same = applyBindingPatch(b, {});
  ASSERT_TRUE(same);
  EXPECT_EQ(same->time, 600);
  EXPECT_EQ(same->reminderMinutes, 15);

  BindingPatch p;
  // The type is spelled out on purpose: it fills the outer optional with an empty inner one,
  // meaning "set to null". Assigning std::nullopt would empty the outer one and mean "leave
  // alone".
  p.time = std::optional<std::string>{};  // null: all day
  p.durationMinutes = 0;
  p.reminderMinutes = -1;                 // remove the reminder
  p.completed = true;
  auto changed = applyBindingPatch(b, p);
  ASSERT_TRUE(changed);
  EXPECT_FALSE(changed->time);
  EXPECT_FALSE(changed->reminderMinutes);
  EXPECT_TRUE(changed->completed);
  EXPECT_EQ(changed->date, d("2026-03-04"));

  BindingPatch empty;
  empty.time = std::optional<std::string>{""};
  EXPECT_FALSE(applyBindingPatch(b, empty)->time);

  BindingPatch bad;
  // In a patch only -1 stands for removal; -2 is an error. A new binding has no reminder to
  // remove, so there -1 is refused as well.
  bad.reminderMinutes = -2;
  EXPECT_EQ(applyBindingPatch(b, bad).error().field, "reminderMinutes");
}

TEST(DomainRepeatRules, WeeklyAndMonthlyFieldsAreChecked) {
  // Kind 0 is weekly and 1 is monthly. The two day bits add up to 65, that is 64 + 1, and the 12
  // is a day of the month that a weekly rule must discard.
  RepeatRequest weeklyReq{0, kMondayBit | kSundayBit, 12, "18:00", 30, 10, "2026-12-31", true, false};
  auto w = validateRepeat(weeklyReq);
  ASSERT_TRUE(w);
  EXPECT_EQ(w->kind, RepeatKind::Weekly);
  EXPECT_EQ(w->days, 65);
  EXPECT_FALSE(w->dayOfMonth);  // dropped for weekly rules
  EXPECT_EQ(w->timeOfDay, 18 * 60);
  EXPECT_EQ(w->untilDate, d("2026-12-31"));

  // The mirror case: the weekday mask 64 and the time 18:00 are well formed but have no meaning
  // for a monthly rule, so they are cleared and not refused.
  RepeatRequest monthlyReq{1, 64, 31, "18:00", 30, std::nullopt, std::nullopt, false, true};
  auto m = validateRepeat(monthlyReq);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->days, 0);
  EXPECT_FALSE(m->timeOfDay);  // monthly occurrences are all day
  EXPECT_EQ(m->dayOfMonth, 31);

  struct Bad {
    const char* field;
    RepeatRequest req;
  };
  // Seven weekday bits run from 1 to 64, so 128 is the first value outside the mask, and 0 would
  // never occur on any day. A monthly rule needs a day of the month, and 32 is past the longest
  // month.
  const Bad bad[] = {
      {"kind", {2, 1, std::nullopt, std::nullopt, 30, std::nullopt, std::nullopt, false, true}},
      {"days", {0, 0, std::nullopt, std::nullopt, 30, std::nullopt, std::nullopt, false, true}},
      {"days", {0, 128, std::nullopt, std::nullopt, 30, std::nullopt, std::nullopt, false, true}},
      {"timeOfDay", {0, 1, std::nullopt, "6pm", 30, std::nullopt, std::nullopt, false, true}},
      {"dayOfMonth", {1, 0, std::nullopt, std::nullopt, 30, std::nullopt, std::nullopt, false, true}},
      {"dayOfMonth", {1, 0, 32, std::nullopt, 30, std::nullopt, std::nullopt, false, true}},
      {"durationMinutes", {0, 1, std::nullopt, std::nullopt, 2000, std::nullopt, std::nullopt, false, true}},
      {"untilDate", {0, 1, std::nullopt, std::nullopt, 30, std::nullopt, "2026-13-01", false, true}},
  };
  for (const auto& b : bad) {
    auto r = validateRepeat(b.req);
    ASSERT_FALSE(r) << b.field;
    EXPECT_EQ(r.error().field, b.field);
  }
}

}  // namespace
}  // namespace orbela::domain
