/*
 * One calendar holding a case for each main branch is turned into a plan, and the tasks, tags and
 * warnings are then checked by position. The expected positions depend on the order in which
 * entries are added to the file, so inserting one shifts the indexes below it.
 */
#include "app/exchange/calendar_import.hpp"

#include <gtest/gtest.h>

namespace orbela::app {
namespace {

// The result is dereferenced unchecked, so pass only literals that parse.
domain::Date day(const char* key) { return *domain::parseDateKey(key); }

TEST(CalendarImport, EventsBecomeTasksWithBindingsOrRulesAndTodosTasks) {
  ical::CalendarFile file;
  ical::EventObject once;
  once.uid = "dentist@example.com";
  once.summary = "Стоматолог 🦷";
  // The first two differ only in case and must give one tag; the blank one must be refused with a
  // warning.
  once.categories = {"здоровье", "Здоровье", " "};
  once.date = day("2026-03-05");
  once.time = 9 * 60 + 30;
  once.duration_minutes = 45;
  once.reminder_minutes = 15;
  file.events.push_back(once);
  // The next occurrence of the same series, added one by one: a second binding of the same task.
  ical::EventObject again = once;
  again.date = day("2026-03-12");
  file.events.push_back(again);

  ical::EventObject weekly;
  weekly.summary = "Run";
  weekly.date = day("2026-03-02");
  weekly.time = 7 * 60;
  weekly.duration_minutes = 30 * 60;  // longer than a day
  // This event has no UID, and its rule alone keeps it out of the merging by UID.
  weekly.rule = ical::Rule{domain::RepeatKind::Weekly, 1 | 4, std::nullopt, day("2026-06-30")};
  weekly.exdates = {day("2026-03-04")};
  // The occurrence of the 9th, moved to the 10th at 8:00 for 20 minutes and already done.
  weekly.overrides = {{day("2026-03-09"), day("2026-03-10"), 8 * 60, 20, true, std::nullopt}};
  file.events.push_back(weekly);

  ical::EventObject monthly;
  monthly.summary = "Rent";
  monthly.date = day("2026-03-31");
  // A time on a monthly rule, there to be dropped with a warning.
  monthly.time = 10 * 60;
  monthly.rule = ical::Rule{domain::RepeatKind::Monthly, 0, 31, std::nullopt};
  file.events.push_back(monthly);

  ical::TodoObject todo;
  todo.summary = "File taxes";
  // No completion date is set, so the closing date has to come from the day passed as today.
  todo.completed = true;
  todo.due = day("2026-04-15");
  todo.priority = domain::kPriorityImportant;
  todo.categories = {"здоровье"};
  file.todos.push_back(todo);
  ical::TodoObject open;
  open.summary = "";
  file.todos.push_back(open);
  file.warnings = {"An event with a daily rule was expanded."};

  const auto doc = planFromCalendar(file, day("2026-03-04"), "2026-03-04T10:00:00Z");
  const auto& tasks = doc.plan.tasks;
  // Six entries make five tasks, because the second dentist event joins the first.
  ASSERT_EQ(tasks.size(), 5u);
  ASSERT_EQ(doc.plan.tags.size(), 1u);
  EXPECT_EQ(doc.plan.tags[0].name, "здоровье");

  EXPECT_EQ(tasks[0].task.text, "Стоматолог 🦷");
  EXPECT_EQ(tasks[0].tags, (std::vector<store::Ref>{0}));
  ASSERT_EQ(tasks[0].bindings.size(), 2u);
  EXPECT_EQ(tasks[0].bindings[1].binding.date, day("2026-03-12"));
  const auto& b = tasks[0].bindings[0].binding;
  EXPECT_EQ(b.date, day("2026-03-05"));
  EXPECT_EQ(b.time, 9 * 60 + 30);
  EXPECT_EQ(b.durationMinutes, 45);
  EXPECT_EQ(b.reminderMinutes, 15);
  EXPECT_TRUE(tasks[0].repeats.empty());

  ASSERT_EQ(tasks[1].repeats.size(), 1u);
  const auto& rule = tasks[1].repeats[0];
  EXPECT_EQ(rule.days, 1 | 4);
  EXPECT_EQ(rule.timeOfDay, 7 * 60);
  // 30 hours are 1800 minutes, cut to the limit.
  EXPECT_EQ(rule.durationMinutes, domain::kMaxDurationMinutes);
  EXPECT_EQ(rule.untilDate, day("2026-06-30"));
  EXPECT_EQ(rule.startsOn, day("2026-03-02"));
  ASSERT_EQ(tasks[1].bindings.size(), 2u);
  EXPECT_TRUE(tasks[1].bindings[0].binding.hidden);
  EXPECT_EQ(tasks[1].bindings[0].binding.occurrenceDate, day("2026-03-04"));
  // Both the hidden and the moved occurrence must point at the task's only rule, at position 0.
  EXPECT_EQ(tasks[1].bindings[0].repeat, 0u);
  const auto& moved = tasks[1].bindings[1].binding;
  EXPECT_FALSE(moved.hidden);
  EXPECT_TRUE(moved.completed);
  EXPECT_EQ(moved.date, day("2026-03-10"));
  EXPECT_EQ(moved.occurrenceDate, day("2026-03-09"));
  EXPECT_EQ(tasks[1].bindings[1].repeat, 0u);

  EXPECT_EQ(tasks[2].repeats[0].dayOfMonth, 31);
  EXPECT_EQ(tasks[2].repeats[0].timeOfDay, std::nullopt);

  EXPECT_EQ(tasks[3].task.closedAt, "2026-03-04");
  EXPECT_EQ(tasks[3].task.deadlineAt, "2026-04-15");
  EXPECT_EQ(tasks[3].task.priority, domain::kPriorityImportant);
  // The to-do reuses the tag the first event created.
  EXPECT_EQ(tasks[3].tags, (std::vector<store::Ref>{0}));
  EXPECT_EQ(tasks[4].task.text, "(untitled)");
  EXPECT_EQ(tasks[4].task.closedAt, std::nullopt);

  std::vector<std::string> paths;
  for (const auto& w : doc.warnings) paths.push_back(w.path);
  // Warnings of the reader come first, then those of the entries in file order. The weekly event
  // is events[2] although its task is tasks[1], since paths count entries and not tasks. The empty
  // summary gives no warning.
  EXPECT_EQ(paths, (std::vector<std::string>{"calendar", "events[0].categories", "events[2]", "events[3]"}));
}

}  // namespace
}  // namespace orbela::app
