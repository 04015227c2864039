/*
 * Checks yearly dates and their reminders against fixed days, with today supplied by each test so
 * that no result depends on the clock. Small builders make dates and reminders with only the
 * fields a case needs. Because dueReminders keeps no memory, the test of one task per year plays
 * the store's part with a set of (reminder, year) pairs. The input tests begin with one valid form
 * and spoil a single field per case.
 */
#include "domain/reminders.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace orbela::domain {
namespace {

// The parsed value is taken without a check, so pass only real days in date key form.
Date d(const char* key) { return *parseDateKey(key); }

// The title equals the id, so a test that expects the title as a fallback text can look for the id
// it passed in.
Anniversary date(const char* id, int month, int day, std::optional<int> year = std::nullopt) {
  Anniversary a;
  a.id = id;
  a.title = id;
  a.month = month;
  a.day = day;
  a.year = year;
  return a;
}

// The id is always set, which makes the reminder count as stored; tests that need an unsaved one
// write out ReminderTask with nullopt.
ReminderTask reminder(const char* id, int leadDays, const char* text = "") {
  ReminderTask r;
  r.id = id;
  r.leadDays = leadDays;
  r.text = text;
  return r;
}

TEST(DomainAnniversaries, TwentyNinthOfFebruaryInCommonAndLeapYears) {
  const Anniversary a = date("leap", 2, 29, 2000);
  EXPECT_EQ(occurrenceInYear(a, 2025).key(), "2025-02-28");
  EXPECT_EQ(ageInYear(a, 2025), 25);
  EXPECT_EQ(occurrenceInYear(a, 2028).key(), "2028-02-29");
  EXPECT_EQ(ageInYear(a, 2028), 28);
  // 2100 is divisible by 100 but not by 400, so it is a common year; a plain every-fourth-year
  // rule would fail here.
  EXPECT_EQ(occurrenceInYear(a, 2100).key(), "2100-02-28");
  EXPECT_EQ(ageInYear(date("x", 5, 1), 2026), std::nullopt);
}

TEST(DomainAnniversaries, NextOccurrence) {
  struct Case {
    int month, day;
    const char* today;
    const char* next;
  };
  // The rows cover today itself, a date just passed, the turn of the year, and 29 February going
  // to a common and to a leap year.
  const Case cases[] = {
      {3, 4, "2026-03-04", "2026-03-04"},  // today counts
      {3, 3, "2026-03-04", "2027-03-03"},
      {12, 31, "2026-12-30", "2026-12-31"},
      {1, 1, "2026-12-30", "2027-01-01"},
      {2, 29, "2025-03-01", "2026-02-28"},
      {2, 29, "2027-03-01", "2028-02-29"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(nextOccurrence(date("x", c.month, c.day), d(c.today)).key(), c.next) << c.month << "-" << c.day;
  }
}

TEST(DomainAnniversaries, OccurrencesInARangeAcrossTheYearEnd) {
  // The list is deliberately out of date order: new-year stands first in it but falls after dec-30
  // within the range, so the expected order can only come from the sort.
  std::vector<Anniversary> list = {date("new-year", 1, 1), date("dec-30", 12, 30, 1990), date("july", 7, 1)};
  const auto found = occurrencesInRange(list, d("2025-12-28"), d("2026-01-03"));
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].anniversary->id, "dec-30");
  EXPECT_EQ(found[0].date.key(), "2025-12-30");
  EXPECT_EQ(found[0].age, 35);
  EXPECT_EQ(found[1].anniversary->id, "new-year");
  EXPECT_EQ(found[1].date.key(), "2026-01-01");

  // Hiding 2026 removes the 1 January occurrence although the range begins in 2025, since the year
  // of the occurrence decides.
  list[0].hiddenYears = {2026};
  const auto hidden = occurrencesInRange(list, d("2025-12-28"), d("2026-01-03"));
  ASSERT_EQ(hidden.size(), 1u);
  EXPECT_EQ(hidden[0].anniversary->id, "dec-30");
}

TEST(DomainReminders, DueFromLeadDaysBeforeUntilTheDay) {
  Anniversary a = date("twelfth-night", 1, 5);
  // The third reminder has no id. Its three lead days would make it due on 4 and 5 January 2027,
  // so its absence from those rows shows that unsaved reminders are skipped.
  a.tasks = {reminder("two-weeks", 14), reminder("same-day", 0), ReminderTask{std::nullopt, 3, "unsaved", 0, 0}};
  struct Case {
    const char* today;
    std::vector<std::string> due;  // "reminder@year"
  };
  // Fourteen days before 5 January 2027 is 22 December 2026, so the window opens in the year
  // before the occurrence. The rows take the day before it opens, its first day, its last two days
  // and the day after.
  const Case cases[] = {
      {"2026-12-21", {}},
      {"2026-12-22", {"two-weeks@2027"}},
      {"2027-01-04", {"two-weeks@2027"}},
      {"2027-01-05", {"two-weeks@2027", "same-day@2027"}},
      {"2027-01-06", {}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> got;
    for (const auto& due : dueReminders(a, d(c.today))) {
      got.push_back(due.reminderId + "@" + std::to_string(due.occurrenceYear));
      EXPECT_EQ(due.occurrenceDate.key(), due.occurrenceYear == 2027 ? "2027-01-05" : "2026-01-05");
    }
    EXPECT_EQ(got, c.due) << c.today;
  }
}

TEST(DomainReminders, EachReminderMakesOneTaskPerYearHowEverOftenListsAreFetched) {
  Anniversary a = date("leap", 2, 29, 2000);
  a.tasks = {reminder("present", 14, "Pick a present"), reminder("call", 0)};
  a.hiddenYears = {2027};
  std::set<std::pair<std::string, int>> recorded;  // what the store's unique key holds
  std::map<std::pair<std::string, int>, std::string> createdOn;
  // Four years of single days take in common years, a hidden one and a leap year. The run ends
  // before 14 February 2029, so no pair for 2029 is expected.
  for (Date day = d("2025-01-01"); day <= d("2028-12-31"); day = day.plusDays(1)) {
    for (int fetch = 0; fetch < 3; ++fetch) {  // every day the lists are fetched several times
      for (const auto& due : dueReminders(a, day)) {
        // The insert reports true only for a new pair, as a unique key would, so createdOn keeps
        // the first day each reminder was seen as due.
        if (recorded.insert({due.reminderId, due.occurrenceYear}).second) {
          createdOn[{due.reminderId, due.occurrenceYear}] = day.key();
        }
      }
    }
  }
  // The lead is counted from the clamped day: 14 days before 28 February is the 14th, but before
  // 29 February 2028 it is the 15th.
  const std::map<std::pair<std::string, int>, std::string> expected = {
      {{"present", 2025}, "2025-02-14"}, {{"call", 2025}, "2025-02-28"},
      {{"present", 2026}, "2026-02-14"}, {{"call", 2026}, "2026-02-28"},
      // 2027 is hidden
      {{"present", 2028}, "2028-02-15"}, {{"call", 2028}, "2028-02-29"},
  };
  EXPECT_EQ(createdOn, expected);
}

TEST(DomainReminders, TaskTakesTheReminderTextOrTheTitle) {
  Anniversary a = date("Anna", 3, 10);
  a.lifeRoleId = "family";
  a.tasks = {reminder("r1", 7, "  Pick a present "), reminder("r2", 1, "   ")};
  a.tasks[0].priority = 2;
  // On 9 March both windows are open, r1 since the 3rd and r2 since that very day. The results
  // follow the order of a.tasks, so due[0] is r1.
  const auto due = dueReminders(a, d("2026-03-09"));
  ASSERT_EQ(due.size(), 2u);
  const auto first = planReminderTask(a, due[0], d("2026-03-09"), 3600);
  EXPECT_EQ(first.text, "Pick a present");
  EXPECT_EQ(first.priority, 2);
  EXPECT_EQ(first.roleIds, std::vector<std::string>{"family"});
  EXPECT_EQ(first.lifeRoleId, "family");
  EXPECT_EQ(first.createdAt, "2026-03-09T01:00:00");
  // The 9th is the day the task is created; the reminder itself was due from the 3rd.
  EXPECT_EQ(first.startAt, "2026-03-09");
  EXPECT_EQ(first.deadlineAt, "2026-03-10");
  // A text of spaces counts as empty, so the title stands in.
  EXPECT_EQ(planReminderTask(a, due[1], d("2026-03-09"), 0).text, "Anna");
}

// 1990 is a common year, yet 29 February must pass with it. The two tasks differ on purpose: one
// is new with a text, the other has an id, an empty text and the highest priority, and having two
// lets the cases check the index in the field name.
AnniversaryRequest validRequest() {
  AnniversaryRequest r;
  r.title = " Anna ";
  r.month = 2;
  r.day = 29;
  r.year = 1990;
  r.note = "  likes tulips \n";
  r.tasks = {{std::nullopt, 14, "Pick a present", 0, 0}, {"r7", 0, "", 4, 0}};
  return r;
}

TEST(DomainAnniversaryInput, ValidFormIsTrimmed) {
  auto a = validateAnniversary(validRequest());
  ASSERT_TRUE(a);
  EXPECT_EQ(a->title, "Anna");
  EXPECT_EQ(a->note, "likes tulips");
  EXPECT_EQ(a->tasks.size(), 2u);
  AnniversaryRequest blankNote = validRequest();
  blankNote.note = "   ";
  EXPECT_EQ(validateAnniversary(blankNote)->note, std::nullopt);
}

TEST(DomainAnniversaryInput, EachBadFieldIsNamed) {
  struct Case {
    const char* field;
    void (*spoil)(AnniversaryRequest&);
  };
  // Numeric cases sit just outside their range, such as 366 lead days or month 13, so a limit
  // moved by one shows up. The 501-character text does the same for the title limit.
  const Case cases[] = {
      {"title", [](AnniversaryRequest& r) { r.title = "  "; }},
      {"month", [](AnniversaryRequest& r) { r.month = 13; }},
      {"day", [](AnniversaryRequest& r) { r.day = 30; }},  // February, even of a leap year
      {"day", [](AnniversaryRequest& r) { r.day = 0; }},
      {"year", [](AnniversaryRequest& r) { r.year = 0; }},
      {"kind", [](AnniversaryRequest& r) { r.kind = 3; }},
      {"tasks[0].leadDays", [](AnniversaryRequest& r) { r.tasks[0].leadDays = -1; }},
      {"tasks[1].leadDays", [](AnniversaryRequest& r) { r.tasks[1].leadDays = 366; }},
      {"tasks[1].priority", [](AnniversaryRequest& r) { r.tasks[1].priority = 1; }},
      {"tasks[0].text", [](AnniversaryRequest& r) { r.tasks[0].text = std::string(501, 'x'); }},
  };
  for (const auto& c : cases) {
    // A fresh form for each row keeps one spoiled field from hiding the next, as the checks stop
    // at the first error.
    AnniversaryRequest r = validRequest();
    c.spoil(r);
    auto a = validateAnniversary(r);
    // This must stop the test on a success, because the next line reads an error that would not
    // exist.
    ASSERT_FALSE(a) << c.field;
    EXPECT_EQ(a.error().field, c.field);
  }
  // The limit follows the month sent: 31 fits many months but not April.
  AnniversaryRequest april = validRequest();
  april.month = 4;
  april.day = 31;
  EXPECT_EQ(validateAnniversary(april).error().field, "day");
}

TEST(DomainAnniversaryInput, ReminderChangesOfAnUpdate) {
  const std::vector<std::string> stored = {"a", "b", "c"};
  // b comes twice: index 0 takes the stored reminder and index 3 is left to be inserted. It is
  // still missing from the removals, because the first one kept it.
  std::vector<ReminderTask> requested = {reminder("b", 1), ReminderTask{std::nullopt, 2, "", 0, 0},
                                         reminder("zz", 3), reminder("b", 4)};
  const ReminderChanges c = diffReminders(stored, requested);
  EXPECT_EQ(c.update, std::vector<std::size_t>{0});
  EXPECT_EQ(c.insert, (std::vector<std::size_t>{1, 2, 3}));  // unknown and repeated ids become new ones
  EXPECT_EQ(c.remove, (std::vector<std::string>{"a", "c"}));
}

}  // namespace
}  // namespace orbela::domain
