// Civil calendar dates without time zones: date keys ("YYYY-MM-DD"), time keys ("HH:MM"), Monday-first weeks
// and the weekday bit set (Monday 1 ... Sunday 64). Every date here is the user's local calendar date; nothing
// is ever converted between zones.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "domain/error.hpp"

namespace orbela::domain {

bool isLeapYear(int year);
// Length of a month (1..12) in a given year; February has 29 days in leap years.
int daysInMonth(int year, int month);

// A calendar date, kept as a day number (days since 1970-01-01) so that arithmetic and comparison are cheap.
class Date {
 public:
  constexpr Date() = default;  // 1970-01-01
  static constexpr Date fromDayNumber(std::int32_t n) {
    Date d;
    d.n_ = n;
    return d;
  }
  // A real date of the years 1..9999, or nothing (2026-02-30 is refused).
  static std::optional<Date> fromCivil(int year, int month, int day);
  // The day is clamped to the month's length: (2025, 2, 29) gives 2025-02-28. Year and month must be valid.
  static Date fromCivilClamped(int year, int month, int day);

  int year() const;
  int month() const;  // 1..12
  int day() const;    // 1..31
  std::int32_t dayNumber() const { return n_; }

  Date plusDays(int days) const { return fromDayNumber(n_ + days); }
  // Monday 1 ... Sunday 7.
  int isoWeekday() const;
  std::string key() const;  // "YYYY-MM-DD"

  friend auto operator<=>(const Date&, const Date&) = default;
  friend bool operator==(const Date&, const Date&) = default;

 private:
  std::int32_t n_ = 0;
};

// Whole days from a to b (negative when b is earlier).
inline int daysBetween(Date a, Date b) { return b.dayNumber() - a.dayNumber(); }

// Strict date key: exactly "YYYY-MM-DD" naming a real date of the years 0001..9999.
std::optional<Date> parseDateKey(std::string_view text);
Result<Date> requireDateKey(std::string_view text, std::string_view field);

// A date key, or an ISO 8601 timestamp beginning with one ("2026-03-02T09:15", "...:30", "...:30.250Z",
// "...+02:00"). Gives the date part: the first ten characters, read as the user's local date.
std::optional<Date> parseDateOrTimestamp(std::string_view text);
Result<Date> requireDateOrTimestamp(std::string_view text, std::string_view field);

// Strict time key "HH:MM" (00:00..23:59) as minutes after midnight.
std::optional<int> parseTimeKey(std::string_view text);
Result<int> requireTimeKey(std::string_view text, std::string_view field);
std::string formatTimeKey(int minutesAfterMidnight);

// Weeks run Monday to Sunday.
Date mondayOf(Date d);
inline Date sundayOf(Date d) { return mondayOf(d).plusDays(6); }
// A week key is the date key of a Monday; any other date, or a malformed key, is refused.
Result<Date> parseWeekKey(std::string_view text, std::string_view field = "weekKey");

// WeekdaySet: Monday 1, Tuesday 2, Wednesday 4, Thursday 8, Friday 16, Saturday 32, Sunday 64.
inline constexpr int kMondayBit = 1;
inline constexpr int kSundayBit = 64;
inline constexpr int kWorkingDays = 31;
inline constexpr int kWeekend = 96;
inline constexpr int kEveryDay = 127;
inline int weekdayBit(Date d) { return 1 << (d.isoWeekday() - 1); }

// Timestamps written by the service.
// "2026-03-01T08:15:00Z": a moment (deletion, update and note times), from Unix seconds.
std::string utcTimestamp(std::int64_t unixSeconds);
// "2026-03-02T08:15:00": a user's calendar day with a time of day and no zone, for the creation time of
// a task, whose first ten characters must stay the user's own date.
std::string localTimestamp(Date day, int secondsOfDay);
// The UTC calendar date and the second of the day of a Unix time.
Date utcDateOf(std::int64_t unixSeconds);
int utcSecondOfDay(std::int64_t unixSeconds);

// The user's "today": the X-Client-Date header when present (it must be a date key), else the given fallback.
Result<Date> clientToday(std::optional<std::string_view> header, Date fallback);

}  // namespace orbela::domain
