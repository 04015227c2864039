/*
 * Checks the date functions through their public interface, mostly with tables of input and
 * expected result. Dates are compared as keys, so most cases exercise both parsing and writing.
 * The cases gather at the edges: leap years, month and year ends, days before 1970 and texts that
 * are almost well formed. Each failing row prints its input, which tells the rows of a table
 * apart.
 */
#include "domain/date.hpp"

#include <gtest/gtest.h>

namespace orbela::domain {
namespace {

// The key must be valid: the empty optional is not checked before it is dereferenced.
Date d(const char* key) { return *parseDateKey(key); }

TEST(DomainDateKey, AcceptsOnlyRealCalendarDatesInTheStrictForm) {
  struct Case {
    const char* text;
    bool valid;
  };
  // 1900 and 2000 cover both century rules for leap years. "+026-03-02" has the right length and
  // dashes, so only the digit check can refuse it.
  const Case cases[] = {
      {"2026-03-02", true},   {"2024-02-29", true},  {"2000-02-29", true},  {"0001-01-01", true},
      {"9999-12-31", true},   {"2026-02-30", false}, {"2025-02-29", false}, {"1900-02-29", false},
      {"2026-04-31", false},  {"2026-13-01", false}, {"2026-00-10", false}, {"2026-01-00", false},
      {"0000-01-01", false},  {"2026-3-02", false},  {"2026-03-2", false},  {"26-03-02", false},
      {"2026/03/02", false},  {"2026-03-02 ", false}, {" 2026-03-02", false}, {"2026-03-02T10:00", false},
      {"", false},            {"abcd-ef-gh", false}, {"+026-03-02", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parseDateKey(c.text).has_value(), c.valid) << c.text;
  }
}

TEST(DomainDateKey, RoundTripsAndCountsDaysAcrossMonthAndYearEnds) {
  EXPECT_EQ(d("2026-03-02").key(), "2026-03-02");
  EXPECT_EQ(d("2026-12-31").plusDays(1).key(), "2027-01-01");
  EXPECT_EQ(d("2024-02-28").plusDays(1).key(), "2024-02-29");
  EXPECT_EQ(d("2025-02-28").plusDays(1).key(), "2025-03-01");
  EXPECT_EQ(d("2026-01-01").plusDays(-1).key(), "2025-12-31");
  // 2024 is a leap year, so the two New Year's days are 366 days apart.
  EXPECT_EQ(daysBetween(d("2024-01-01"), d("2025-01-01")), 366);
  // January of year 1 is computed as part of year 0, the lowest shifted year a valid key can
  // reach.
  EXPECT_EQ(d("0001-01-01").key(), "0001-01-01");
  // Ordering compares day numbers, here 10956 and 10957.
  EXPECT_LT(d("1999-12-31"), d("2000-01-01"));
}

TEST(DomainDateKey, MonthLengthsFollowLeapYears) {
  EXPECT_EQ(daysInMonth(2024, 2), 29);
  EXPECT_EQ(daysInMonth(2025, 2), 28);
  EXPECT_EQ(daysInMonth(1900, 2), 28);
  EXPECT_EQ(daysInMonth(2000, 2), 29);
  EXPECT_EQ(daysInMonth(2026, 4), 30);
  EXPECT_EQ(daysInMonth(2026, 12), 31);
  // Out-of-range days are pulled back to the month's end here, where fromCivil would refuse them.
  EXPECT_EQ(Date::fromCivilClamped(2025, 2, 31).key(), "2025-02-28");
  EXPECT_EQ(Date::fromCivilClamped(2026, 4, 31).key(), "2026-04-30");
}

TEST(DomainWeeks, RunMondayToSunday) {
  struct Case {
    const char* date;
    int weekday;
    const char* monday;
  };
  // The last row has day number -4, where a plain remainder would be negative: ((-4 % 7) + 7) % 7
  // = 3, and (3 + 3) % 7 + 1 = 7.
  const Case cases[] = {
      {"2026-03-02", 1, "2026-03-02"},  // a Monday is its own week
      {"2026-03-08", 7, "2026-03-02"},  // a Sunday belongs to the week begun six days earlier
      {"2026-03-04", 3, "2026-03-02"},
      {"2022-12-31", 6, "2022-12-26"},  // Saturday 31 December
      {"2027-01-03", 7, "2026-12-28"},  // a week across the year end
      {"1970-01-01", 4, "1969-12-29"},
      {"1969-12-28", 7, "1969-12-22"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(d(c.date).isoWeekday(), c.weekday) << c.date;
    EXPECT_EQ(mondayOf(d(c.date)).key(), c.monday) << c.date;
  }
  EXPECT_EQ(sundayOf(d("2026-12-30")).key(), "2027-01-03");
  EXPECT_EQ(weekdayBit(d("2026-03-02")), kMondayBit);
  // Sunday is weekday 7, so the bit is 1 << 6 = 64.
  EXPECT_EQ(weekdayBit(d("2026-03-08")), kSundayBit);
}

TEST(DomainWeeks, WeekKeyMustBeAMonday) {
  EXPECT_EQ(parseWeekKey("2026-03-02")->key(), "2026-03-02");
  auto wednesday = parseWeekKey("2026-03-04");
  ASSERT_FALSE(wednesday);
  // No field was passed, so this is the default name from the declaration.
  EXPECT_EQ(wednesday.error().field, "weekKey");
  // Refused as a date that doesn't exist, before the weekday is looked at.
  EXPECT_FALSE(parseWeekKey("2026-02-30"));
  EXPECT_FALSE(parseWeekKey("monday"));
}

TEST(DomainTimeKey, AcceptsHoursAndMinutesOfADay) {
  // The optional is compared directly with the number, so a refused key fails the test and is not
  // mistaken for midnight.
  EXPECT_EQ(parseTimeKey("00:00"), 0);
  EXPECT_EQ(parseTimeKey("18:00"), 18 * 60);
  EXPECT_EQ(parseTimeKey("23:59"), 23 * 60 + 59);
  // Covers values out of range, missing digits, a missing colon, seconds and non-digits; each must
  // be refused rather than repaired.
  for (const char* bad : {"24:00", "12:60", "9:00", "09:5", "0900", "09:00:00", "", "ab:cd"}) {
    EXPECT_FALSE(parseTimeKey(bad)) << bad;
  }
  EXPECT_EQ(formatTimeKey(9 * 60 + 5), "09:05");
}

TEST(DomainTimestamps, DatePartOfWhatClientsSendBack) {
  struct Case {
    const char* text;
    const char* date;  // nullptr: refused
  };
  const Case cases[] = {
      {"2026-03-02", "2026-03-02"},
      {"2026-03-02T08:15", "2026-03-02"},
      {"2026-03-02T08:15:30", "2026-03-02"},
      {"2026-03-02T08:15:30.250Z", "2026-03-02"},
      {"2026-03-02T23:15:00+02:00", "2026-03-02"},
      {"2026-03-02 08:15:30", "2026-03-02"},
      {"0001-01-01T00:00:00Z", "0001-01-01"},
      {"2026-03-02T", nullptr},
      {"2026-03-02T25:00", nullptr},
      {"2026-03-02T08:15Zjunk", nullptr},
      {"2026-02-30T08:15", nullptr},
      {"2026-03-02X08:15", nullptr},
      {"2026-03-02T08:15:30.", nullptr},
  };
  for (const auto& c : cases) {
    const auto got = parseDateOrTimestamp(c.text);
    if (c.date) {
      // Must be an ASSERT: it ends the test before got is dereferenced while empty.
      ASSERT_TRUE(got) << c.text;
      EXPECT_EQ(got->key(), c.date) << c.text;
    } else {
      EXPECT_FALSE(got) << c.text;
    }
  }
}

TEST(DomainTimestamps, WrittenByTheService) {
  EXPECT_EQ(utcTimestamp(0), "1970-01-01T00:00:00Z");
  // 1772439300 is 20514 whole days and 29700 seconds, which is 08:15.
  EXPECT_EQ(utcTimestamp(1772439300), "2026-03-02T08:15:00Z");
  // One second before the epoch: both the date and the time have to round down for this to hold.
  EXPECT_EQ(utcTimestamp(-1), "1969-12-31T23:59:59Z");
  EXPECT_EQ(localTimestamp(d("2026-03-02"), 8 * 3600 + 15 * 60 + 7), "2026-03-02T08:15:07");
}

TEST(DomainClientToday, HeaderIsValidatedAndFallsBackToTheServerDate) {
  const Date server = d("2026-03-02");
  // With no header the server's date comes back unchanged.
  EXPECT_EQ(*clientToday(std::nullopt, server), server);
  EXPECT_EQ(clientToday("2026-03-08", server)->key(), "2026-03-08");
  auto bad = clientToday("2026-02-30", server);
  // Stops here if the key was accepted, since error() may only be read when there is no value.
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().field, "X-Client-Date");
  // Year 0000 is no date of the calendar the planner keeps.
  EXPECT_FALSE(clientToday("0000-01-01", server));
}

}  // namespace
}  // namespace orbela::domain
