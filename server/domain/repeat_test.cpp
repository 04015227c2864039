/*
 * Checks repeat rules against fixed calendar dates, so no result depends on the current day. The
 * helpers build rules, tasks and stored bindings from date keys, and keys turns results back into
 * strings to compare. The first tests cover the plain expansion of rules; the later ones add
 * stored bindings, ids, closing dates and the removal of rules. Stored bindings match the weekly
 * helper's rule only through its id "r1", which both sides must share.
 */
#include "domain/repeat.hpp"

#include <gtest/gtest.h>

namespace orbela::domain {
namespace {

// Dereferences without a check, so the key must name a real date.
Date d(const char* key) { return *parseDateKey(key); }

std::vector<std::string> keys(const std::vector<Date>& dates) {
  std::vector<std::string> out;
  for (Date x : dates) out.push_back(x.key());
  return out;
}

// Lists date rather than occurrenceDate and keeps the given order, so comparisons check the
// sorting as well.
std::vector<std::string> keys(const std::vector<CalendarBinding>& bindings) {
  std::vector<std::string> out;
  for (const auto& b : bindings) out.push_back(b.date.key());
  return out;
}

// A rule at 07:30, stored as 450 minutes after midnight. Passing no until leaves the rule
// open-ended.
BindingRepeat weekly(int days, const char* startsOn, const char* until = nullptr) {
  BindingRepeat r;
  r.id = "r1";
  r.kind = RepeatKind::Weekly;
  r.days = days;
  r.timeOfDay = 7 * 60 + 30;
  r.durationMinutes = 45;
  r.reminderMinutes = 10;
  r.startsOn = d(startsOn);
  if (until) r.untilDate = d(until);
  return r;
}

// The duration of 60 is there on purpose: virtual bindings of a monthly rule must still come out
// with 0.
BindingRepeat monthly(int dayOfMonth, const char* startsOn, const char* until = nullptr) {
  BindingRepeat r;
  r.id = "m1";
  r.kind = RepeatKind::Monthly;
  r.dayOfMonth = dayOfMonth;
  r.durationMinutes = 60;
  r.startsOn = d(startsOn);
  if (until) r.untilDate = d(until);
  return r;
}

// One bit per weekday counted from Monday: 1 is Monday, 4 Wednesday and 16 Friday, 21 together.
constexpr int kMonWedFri = 1 | 4 | 16;

TEST(DomainRepeatExpansion, OccurrenceDatesOfWeeklyAndMonthlyRules) {
  struct Case {
    const char* name;
    BindingRepeat rule;
    const char* from;
    const char* to;
    std::vector<std::string> expected;
  };
  // 2 March 2026 is a Monday, so 2 to 8 March is one whole week. In the first case the rule starts
  // on Wednesday the 4th, which drops Monday the 2nd and leaves the 4th and 6th.
  const Case cases[] = {
      {"weekly rule created mid-week starts on its creation day", weekly(kMonWedFri, "2026-03-04"), "2026-03-02",
       "2026-03-08", {"2026-03-04", "2026-03-06"}},
      {"untilDate is inclusive", weekly(kMonWedFri, "2026-03-02", "2026-03-11"), "2026-03-09", "2026-03-15",
       {"2026-03-09", "2026-03-11"}},
      {"Sunday only, across the year end", weekly(kSundayBit, "2026-12-01"), "2026-12-21", "2027-01-10",
       {"2026-12-27", "2027-01-03", "2027-01-10"}},
      {"nothing before the rule existed", weekly(kEveryDay, "2026-03-09"), "2026-03-02", "2026-03-08", {}},
      {"nothing after untilDate", weekly(kEveryDay, "2026-01-01", "2026-03-01"), "2026-03-02", "2026-03-08", {}},
      {"untilDate before the start", weekly(kEveryDay, "2026-03-04", "2026-03-03"), "2026-03-02", "2026-03-08", {}},
      {"the 31st lands on the last day of shorter months", monthly(31, "2026-01-01"), "2026-01-01", "2026-06-30",
       {"2026-01-31", "2026-02-28", "2026-03-31", "2026-04-30", "2026-05-31", "2026-06-30"}},
      {"the 29th in February of a leap year and of a common year", monthly(29, "2024-01-01"), "2024-02-01",
       "2025-03-31", {"2024-02-29", "2024-03-29", "2024-04-29", "2024-05-29", "2024-06-29", "2024-07-29",
                      "2024-08-29", "2024-09-29", "2024-10-29", "2024-11-29", "2024-12-29", "2025-01-29",
                      "2025-02-28", "2025-03-29"}},
      {"the 30th in a leap February", monthly(30, "2028-01-15"), "2028-02-01", "2028-03-31",
       {"2028-02-29", "2028-03-30"}},
      {"created after this month's day: first occurrence next month", monthly(5, "2026-03-20"), "2026-03-01",
       "2026-04-30", {"2026-04-05"}},
      {"monthly across the year end", monthly(31, "2026-11-01"), "2026-12-01", "2027-02-28",
       {"2026-12-31", "2027-01-31", "2027-02-28"}},
      {"monthly untilDate on the occurrence itself", monthly(15, "2026-01-01", "2026-03-15"), "2026-01-01",
       "2026-12-31", {"2026-01-15", "2026-02-15", "2026-03-15"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(keys(occurrenceDates(c.rule, d(c.from), d(c.to))), c.expected) << c.name;
  }
}

// occursOn and occurrenceDates work out the same rule in separate ways, so a change to one must be
// matched in the other. This walks every day of a long range and compares the two answers.
TEST(DomainRepeatExpansion, OccursOnAgreesWithExpansion) {
  // Both untilDates are occurrences themselves: 20 May 2026 is a Wednesday, and day 31 clamps to
  // 30 November. This tests the inclusive end in both functions.
  const BindingRepeat rules[] = {weekly(kMonWedFri, "2026-03-04", "2026-05-20"), weekly(kWeekend, "2025-12-30"),
                                 monthly(31, "2026-01-10", "2026-11-30"), monthly(29, "2027-12-01")};
  // The range begins before each rule's start and runs through February 2028, a leap month in
  // which day 29 needs no clamping.
  const Date from = d("2025-12-01");
  const Date to = d("2028-03-31");
  for (const auto& rule : rules) {
    const auto dates = occurrenceDates(rule, from, to);
    for (Date x = from; x <= to; x = x.plusDays(1)) {
      const bool listed = std::find(dates.begin(), dates.end(), x) != dates.end();
      EXPECT_EQ(occursOn(rule, x), listed) << rule.id << " " << x.key();
    }
  }
}

// closedAt stays unset, so the task is open and virtualBindings uses the full range unless a test
// sets it.
Task taskWith(std::vector<BindingRepeat> rules, std::vector<CalendarBinding> bindings = {}) {
  Task t;
  t.id = "t1";
  t.text = "Run";
  t.createdAt = "2026-03-01T09:00:00";
  t.startAt = "2026-03-01";
  t.repeats = std::move(rules);
  t.bindings = std::move(bindings);
  return t;
}

// date is the day the binding sits on and occurrence the rule's day it stands for; they differ for
// a moved occurrence. Without repeatId the result is a plain binding.
CalendarBinding stored(const char* id, const char* date, const char* repeatId = nullptr, const char* occurrence = nullptr,
                       bool hidden = false) {
  CalendarBinding b;
  b.id = id;
  b.date = d(date);
  if (repeatId) b.repeatId = repeatId;
  if (occurrence) b.occurrenceDate = d(occurrence);
  b.hidden = hidden;
  return b;
}

TEST(DomainRepeatExpansion, MaterialisedAndHiddenOccurrencesAreNotRepeated) {
  const Task t = taskWith({weekly(kMonWedFri, "2026-03-01")},
                          {stored("b1", "2026-03-05", "r1", "2026-03-04"),           // Wednesday moved to Thursday
                           stored("b2", "2026-03-06", "r1", "2026-03-06", true),     // Friday deleted
                           stored("b3", "2026-03-02"),                               // an unrelated binding
                           stored("b4", "2026-03-13", "other", "2026-03-13", true)}); // another rule's marker
  const auto virtuals = virtualBindings(t, d("2026-03-02"), d("2026-03-15"));
  // The rule gives 2, 4, 6, 9, 11 and 13 March. b1 takes the 4th although it sits on the 5th, and
  // b2 takes the 6th. b3 names no rule and b4 names another, so the 2nd and the 13th remain.
  EXPECT_EQ(keys(virtuals), (std::vector<std::string>{"2026-03-02", "2026-03-09", "2026-03-11", "2026-03-13"}));
  // Stored bindings keep the order they have in the task, so the 5th comes before the 2nd. The
  // hidden b2 is left out.
  EXPECT_EQ(keys(visibleBindings(t, d("2026-03-02"), d("2026-03-08"))),
            (std::vector<std::string>{"2026-03-05", "2026-03-02"}));
}

TEST(DomainRepeatExpansion, VirtualBindingsCarryTheRuleAndAStableId) {
  // 2 March 2026 is both a Monday and the 2nd of the month, so both rules fire on one date and the
  // order depends on the time alone.
  Task t = taskWith({weekly(kMondayBit, "2026-03-01"), monthly(2, "2026-03-01")});
  t.repeats[0].id = "0f8fad5b-d9cb-469f-a165-70867728950e";  // rule ids may hold hyphens
  const auto v = virtualBindings(t, d("2026-03-02"), d("2026-03-02"));
  ASSERT_EQ(v.size(), 2u);
  // All day (monthly) first, then the timed weekly occurrence.
  EXPECT_EQ(v[0].id, "virtual-m1-2026-03-02");
  EXPECT_FALSE(v[0].time);
  EXPECT_EQ(v[0].durationMinutes, 0);
  EXPECT_EQ(v[1].id, "virtual-0f8fad5b-d9cb-469f-a165-70867728950e-2026-03-02");
  EXPECT_EQ(v[1].time, 7 * 60 + 30);
  EXPECT_EQ(v[1].durationMinutes, 45);
  EXPECT_EQ(v[1].reminderMinutes, 10);
  EXPECT_TRUE(v[1].isVirtual);
  EXPECT_FALSE(v[1].completed);
  EXPECT_EQ(v[1].occurrenceDate, d("2026-03-02"));

  const auto ref = parseVirtualBindingId(v[1].id);
  ASSERT_TRUE(ref);
  EXPECT_EQ(ref->repeatId, t.repeats[0].id);
  EXPECT_EQ(ref->occurrenceDate, d("2026-03-02"));
  // Fetching again gives the same ids.
  EXPECT_EQ(virtualBindings(t, d("2026-03-02"), d("2026-03-02"))[1].id, v[1].id);
}

TEST(DomainRepeatExpansion, MalformedVirtualIdsAreRefused) {
  // "2026-03-02" alone has 10 characters where at least 12 are needed, and 30 February is no date.
  // In "r1-2026-3-02" the short month shifts the split, so the place of the separator holds "1".
  for (const char* bad : {"virtual-", "virtual-2026-03-02", "virtual-r1-2026-02-30", "virtual-r1_2026-03-02",
                          "b12", "virtual-r1-2026-3-02", "temp-3"}) {
    EXPECT_FALSE(parseVirtualBindingId(bad)) << bad;
  }
  // "7-2026-03-02" has exactly 12 characters, the shortest form accepted.
  EXPECT_EQ(parseVirtualBindingId("virtual-7-2026-03-02")->repeatId, "7");
}

TEST(DomainRepeatExpansion, ClosedTaskStopsAfterItsClosingDay) {
  Task t = taskWith({weekly(kEveryDay, "2026-03-01")});
  t.closedAt = "2026-03-04";
  EXPECT_EQ(keys(virtualBindings(t, d("2026-03-02"), d("2026-03-08"))),
            (std::vector<std::string>{"2026-03-02", "2026-03-03", "2026-03-04"}));
  t.closedAt = "2026-03-04T17:45:00Z";
  // With a timestamp only the day counts, so the closing day itself is still included and the
  // result stays at three.
  EXPECT_EQ(virtualBindings(t, d("2026-03-02"), d("2026-03-08")).size(), 3u);
}

TEST(DomainRepeatExpansion, DeletedRuleMakesNothingAndKeepsMaterialisedBindings) {
  Task t = taskWith({weekly(kEveryDay, "2026-03-01")}, {stored("moved", "2026-03-10", "r1", "2026-03-09"),
                                                        stored("gone", "2026-03-11", "r1", "2026-03-11", true),
                                                        stored("plain", "2026-03-12")});
  const RuleRemoval removal = planRuleRemoval(t, "r1");
  // "plain" has no repeatId, so it appears in neither list and is left alone.
  EXPECT_EQ(removal.deleteBindingIds, std::vector<std::string>{"gone"});
  EXPECT_EQ(removal.detachBindingIds, std::vector<std::string>{"moved"});

  // What the store leaves behind: no rule, the moved binding as a plain one.
  t.repeats.clear();
  t.bindings = {stored("moved", "2026-03-10"), stored("plain", "2026-03-12")};
  EXPECT_TRUE(virtualBindings(t, d("2026-03-09"), d("2026-03-15")).empty());
  EXPECT_EQ(visibleBindings(t).size(), 2u);
}

TEST(DomainRepeatExpansion, RemovingAMaterialisedOccurrenceKeepsItSuppressed) {
  EXPECT_EQ(removalOf(stored("b", "2026-03-05", "r1", "2026-03-04")), BindingRemoval::KeepAsHidden);
  EXPECT_EQ(removalOf(stored("b", "2026-03-05")), BindingRemoval::Delete);

  // Kept as a hidden marker, the occurrence does not come back.
  const Task t = taskWith({weekly(kMonWedFri, "2026-03-01")}, {stored("b", "2026-03-05", "r1", "2026-03-04", true)});
  // The marker sits on the 5th but stands for the 4th, so it is the 4th that is missing.
  EXPECT_EQ(keys(virtualBindings(t, d("2026-03-02"), d("2026-03-08"))),
            (std::vector<std::string>{"2026-03-02", "2026-03-06"}));
  EXPECT_TRUE(visibleBindings(t).empty());
}

TEST(DomainRepeatExpansion, AnOccurrenceHasAtMostOneStoredBinding) {
  const Task t = taskWith({weekly(kMonWedFri, "2026-03-01")}, {stored("b1", "2026-03-05", "r1", "2026-03-04")});
  // Looked up by the rule's day, the 4th, not by the 5th where the binding now sits.
  const CalendarBinding* existing = bindingForOccurrence(t, "r1", d("2026-03-04"));
  ASSERT_NE(existing, nullptr);
  EXPECT_EQ(existing->id, "b1");
  // The rule does fire on the 6th, but nothing is stored for it, so the answer is null.
  EXPECT_EQ(bindingForOccurrence(t, "r1", d("2026-03-06")), nullptr);
  EXPECT_EQ(bindingForOccurrence(t, "r2", d("2026-03-04")), nullptr);
}

}  // namespace
}  // namespace orbela::domain
