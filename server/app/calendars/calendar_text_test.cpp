// The objects' iCalendar through the mapping: what a rule is written as reads back as the same rule, times stay
// floating, and an object keeps the UID it has in its collection.
#include "app/calendars/calendar_text.hpp"

#include <gtest/gtest.h>

namespace orbela::app::calendar_text {
namespace {

// Dereferences without a check, so it takes only keys known to be valid dates.
domain::Date day(const char* key) { return *domain::parseDateKey(key); }

// 2 March 2026 is a Monday, so the weekday rule below has its first occurrence on the start day
// itself.
domain::Task gym() {
  domain::Task t;
  t.id = "7";
  t.text = "Gym";
  t.createdAt = "2026-03-02T08:00:00Z";
  t.startAt = "2026-03-02";
  return t;
}

// Runs rule_event, parse and validateRepeat in a row and compares the result with the rule put in,
// field by field. A loss at any of the three steps shows up here.
TEST(CalendarText, ARulesObjectReadsBackAsTheSameRule) {
  struct Case {
    const char* what;
    domain::RepeatKind kind;
    int days;
    std::optional<int> day_of_month;
    std::optional<int> time;
    int duration;
    std::optional<const char*> until;
  };
  // The days are a bit mask from Monday up: 31 is 1+2+4+8+16, Monday to Friday, and 64 is Sunday.
  // Both end dates fall on an occurrence, as 28 June 2026 is a Sunday and the other is a 31st, so
  // an end read as exclusive or a day off would show.
  const Case cases[] = {
      {"weekdays at 7", domain::RepeatKind::Weekly, 31, {}, 7 * 60, 45, {}},
      {"Sundays all day until", domain::RepeatKind::Weekly, 64, {}, {}, 0, "2026-06-28"},
      {"the 5th", domain::RepeatKind::Monthly, 0, 5, {}, 0, {}},
      {"the 30th or the month's last", domain::RepeatKind::Monthly, 0, 30, {}, 0, {}},
      {"the 31st or the month's last", domain::RepeatKind::Monthly, 0, 31, {}, 0, "2026-12-31"},
  };
  for (const auto& c : cases) {
    auto task = gym();
    domain::BindingRepeat rule;
    rule.id = "3";
    rule.kind = c.kind;
    rule.days = c.days;
    rule.dayOfMonth = c.day_of_month;
    rule.timeOfDay = c.time;
    rule.durationMinutes = c.duration;
    if (c.until) rule.untilDate = day(*c.until);
    rule.startsOn = day("2026-03-02");
    task.repeats.push_back(rule);
    // A UID unlike the service's own form shows that the given one is written, not one derived
    // from the rule's id.
    const auto text = rule_event(task, rule, Labels{}, "client-uid-3");

    auto parsed = parse(text, CalendarCollection::events);
    // The message is built only on failure. For the events collection parse gives an Event or a
    // Refused, so the get in it finds its type.
    ASSERT_TRUE(std::holds_alternative<Event>(parsed)) << c.what << ": " << std::get<Refused>(parsed).message;
    const auto& e = std::get<Event>(parsed);
    EXPECT_EQ(e.uid, "client-uid-3") << c.what;
    ASSERT_TRUE(e.rule) << c.what;
    // The parsed rule is a request, with its kind as a number and its dates and times as text.
    // Validation turns it into the stored form that can be compared.
    auto back = domain::validateRepeat(*e.rule);
    ASSERT_TRUE(back) << c.what;
    EXPECT_EQ(back->kind, rule.kind) << c.what;
    EXPECT_EQ(back->days, rule.days) << c.what;
    EXPECT_EQ(back->dayOfMonth, rule.dayOfMonth) << c.what;
    EXPECT_EQ(back->timeOfDay, rule.timeOfDay) << c.what;
    EXPECT_EQ(back->durationMinutes, rule.durationMinutes) << c.what;
    EXPECT_EQ(back->untilDate, rule.untilDate) << c.what;
  }
}

// Checks the written lines themselves for the two kinds of placement, then reads the all-day event
// and the to-do back.
TEST(CalendarText, PlacementsAreFloatingTimesOrWholeDaysAndAToDoCarriesItsState) {
  auto task = gym();
  task.roleIds = {"1"};
  task.tagIds = {"9"};
  Labels labels;
  labels.role_names["1"] = "Health";
  labels.tag_names["9"] = "outdoors";
  domain::CalendarBinding timed;
  timed.id = "11";
  timed.date = day("2026-03-05");
  // Minutes from midnight: 18*60+15 is 1095, written as T181500. The expected line has neither a Z
  // nor a TZID, which makes it a floating time.
  timed.time = 18 * 60 + 15;
  timed.durationMinutes = 90;
  domain::CalendarBinding whole;
  whole.id = "12";
  whole.date = day("2026-03-06");
  whole.completed = true;

  const auto a = binding_event(task, timed, labels, "b-11@orbela.app");
  for (const char* line : {"DTSTART:20260305T181500\r\n", "DURATION:PT1H30M\r\n", "UID:b-11@orbela.app\r\n"}) {
    EXPECT_NE(a.find(line), std::string::npos) << line << a;
  }
  const auto b = binding_event(task, whole, labels, "b-12@orbela.app");
  EXPECT_NE(b.find("DTSTART;VALUE=DATE:20260306\r\n"), std::string::npos) << b;
  // A refusal would make std::get throw, which fails the test.
  auto parsed = std::get<Event>(parse(b, CalendarCollection::events));
  for (const char* name : {"CATEGORIES:", "Health", "outdoors"}) EXPECT_NE(b.find(name), std::string::npos) << b;
  EXPECT_EQ(parsed.date, day("2026-03-06"));
  EXPECT_FALSE(parsed.time);
  EXPECT_TRUE(parsed.completed);

  // Set only after both events are written, so the closing date has no part in their texts. The
  // to-do must give back this very date and not the current day.
  task.deadlineAt = "2026-03-20";
  task.closedAt = "2026-03-04";
  const auto todo = task_todo(task, labels, "t-7@orbela.app");
  auto t = std::get<Todo>(parse(todo, CalendarCollection::tasks));
  EXPECT_TRUE(t.completed);
  EXPECT_EQ(t.completed_on, day("2026-03-04"));
  EXPECT_EQ(t.due, day("2026-03-20"));
  EXPECT_EQ(t.summary, "Gym");
}

}  // namespace
}  // namespace orbela::app::calendar_text
