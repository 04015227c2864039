/*
 * Turns calendar dates into day numbers and back, and reads and writes the text forms built on
 * them. Parsing goes through one digit reader with fixed positions, then through the civil-date
 * check, so a malformed text and an impossible date both end as an empty result. The require and
 * week-key functions turn that empty result into an error naming the request field. Writing splits
 * the day number once and fills a fixed template. Nothing here keeps state between calls.
 */
#include "domain/date.hpp"

#include <array>
#include <cstdio>

namespace orbela::domain {

namespace {

// Days from 1970-01-01 to a proleptic Gregorian date (H. Hinnant's days_from_civil).
constexpr std::int32_t daysFromCivil(int y, int m, int d) {
  // January and February count as the last months of the previous year, which puts the leap day at
  // the end of the shifted year. No later step then needs a leap-year test.
  y -= m <= 2 ? 1 : 0;
  // Integer division rounds towards zero, so negative years are moved down first to get the floor.
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  // Day of the year counted from 1 March = 0. For 29 February: (153 * 11 + 2) / 5 + 29 - 1 = 365,
  // the last possible value.
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 719468 is the count from 0000-03-01 to 1970-01-01. For 1970-01-01 itself: era 4, yoe 369, doy
  // 306, doe 135080, and 584388 + 135080 - 719468 = 0.
  return era * 146097 + doe - 719468;
}

struct Civil {
  int y, m, d;
};

// The exact inverse of daysFromCivil, using the same years that begin in March; a change to one
// must be matched in the other.
constexpr Civil civilFromDays(std::int32_t z) {
  z += 719468;
  const int era = (z >= 0 ? z : z - 146096) / 146097;
  const int doe = z - era * 146097;
  // Takes the leap days out before dividing by 365. The last term matters only on the final day of
  // an era: doe 146096 gives 145999 / 365 = 399, where without it the result would be 400.
  const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int y = yoe + era * 400;
  const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int mp = (5 * doy + 2) / 153;
  const int d = doy - (153 * mp + 2) / 5 + 1;
  const int m = mp + (mp < 10 ? 3 : -9);
  // Undoes the shift: January and February go back to the following calendar year.
  return {y + (m <= 2 ? 1 : 0), m, d};
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads exactly n digits at text[pos].
std::optional<int> digits(std::string_view text, std::size_t pos, std::size_t n) {
  // Checked before any read, so callers may ask for digits at or past the end of the text and
  // simply get nothing.
  if (pos + n > text.size()) return std::nullopt;
  int v = 0;
  for (std::size_t i = pos; i < pos + n; ++i) {
    if (!isDigit(text[i])) return std::nullopt;
    v = v * 10 + (text[i] - '0');
  }
  return v;
}

// The width is a minimum: longer numbers are written whole, and a minus sign takes up one of the
// places.
std::string pad(int v, int width) {
  std::array<char, 16> buf{};
  std::snprintf(buf.data(), buf.size(), "%0*d", width, v);
  return buf.data();
}

}  // namespace

bool isLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int year, int month) {
  static constexpr std::array<int, 12> kDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Also guards the table index below.
  if (month < 1 || month > 12) return 0;
  return month == 2 && isLeapYear(year) ? 29 : kDays[static_cast<std::size_t>(month - 1)];
}

std::optional<Date> Date::fromCivil(int year, int month, int day) {
  // The month is tested before daysInMonth is asked. The year limits keep a parsed date within the
  // four digits of a key, though plusDays can still move past them.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) {
    return std::nullopt;
  }
  return fromDayNumber(daysFromCivil(year, month, day));
}

Date Date::fromCivilClamped(int year, int month, int day) {
  const int last = daysInMonth(year, month);
  if (day > last) day = last;
  if (day < 1) day = 1;
  return fromDayNumber(daysFromCivil(year, month, day));
}

// Each of these three repeats the whole conversion; key() shows the cheaper way when several parts
// are needed.
int Date::year() const { return civilFromDays(n_).y; }
int Date::month() const { return civilFromDays(n_).m; }
int Date::day() const { return civilFromDays(n_).d; }

int Date::isoWeekday() const {
  // 1970-01-01 was a Thursday (4).
  const int r = ((n_ % 7) + 7) % 7;  // 0 = Thursday
  // Moves Thursday from 0 to 4. Day -1 has r = 6, and (6 + 3) % 7 + 1 = 3, a Wednesday.
  return (r + 3) % 7 + 1;
}

// Writes v as `width` digits at out[pos] (lists write thousands of keys per answer: no formatting calls).
static void put_digits(std::string& out, std::size_t pos, int v, int width) {
  // Fills from the right, so v must not be negative and digits beyond the width are dropped. The
  // places must already exist in out.
  for (int i = width - 1; i >= 0; --i, v /= 10) out[pos + static_cast<std::size_t>(i)] = static_cast<char>('0' + v % 10);
}

std::string Date::key() const {
  const Civil c = civilFromDays(n_);
  // Years that don't fit the template take the slower path: the day after 9999-12-31 is written
  // "10000-01-01".
  if (c.y < 0 || c.y > 9999) return pad(c.y, 4) + "-" + pad(c.m, 2) + "-" + pad(c.d, 2);
  std::string out = "0000-00-00";
  put_digits(out, 0, c.y, 4);
  put_digits(out, 5, c.m, 2);
  put_digits(out, 8, c.d, 2);
  return out;
}

std::optional<Date> parseDateKey(std::string_view text) {
  // The exact length makes the fixed positions below valid, and digits() refuses signs and spaces.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  const auto y = digits(text, 0, 4);
  const auto m = digits(text, 5, 2);
  const auto d = digits(text, 8, 2);
  if (!y || !m || !d) return std::nullopt;
  return Date::fromCivil(*y, *m, *d);
}

Result<Date> requireDateKey(std::string_view text, std::string_view field) {
  if (auto d = parseDateKey(text)) return *d;
  return fail(std::string(field), "must be a date written YYYY-MM-DD");
}

std::optional<Date> parseDateOrTimestamp(std::string_view text) {
  if (text.size() < 10) return std::nullopt;
  const auto date = parseDateKey(text.substr(0, 10));
  if (!date) return std::nullopt;
  if (text.size() == 10) return date;
  // "T" or a space, then HH:MM, optionally :SS and a fraction, then optionally Z or an offset.
  std::size_t p = 10;
  if (text[p] != 'T' && text[p] != ' ') return std::nullopt;
  ++p;
  const auto hh = digits(text, p, 2);
  // The length test comes before text[p + 2] is read; keep that order.
  if (!hh || *hh > 23 || p + 2 >= text.size() || text[p + 2] != ':') return std::nullopt;
  const auto mm = digits(text, p + 3, 2);
  if (!mm || *mm > 59) return std::nullopt;
  p += 5;
  if (p < text.size() && text[p] == ':') {
    const auto ss = digits(text, p + 1, 2);
    // 60 is let through for a leap second.
    if (!ss || *ss > 60) return std::nullopt;
    p += 3;
    if (p < text.size() && text[p] == '.') {
      ++p;
      const std::size_t start = p;
      while (p < text.size() && isDigit(text[p])) ++p;
      // A fraction needs one to nine digits. It is only looked for after seconds, so "08:15.5" is
      // refused at the end.
      if (p == start || p - start > 9) return std::nullopt;
    }
  }
  if (p == text.size()) return date;
  if (text[p] == 'Z') return p + 1 == text.size() ? date : std::nullopt;
  if (text[p] == '+' || text[p] == '-') {
    const auto oh = digits(text, p + 1, 2);
    if (!oh || *oh > 23 || p + 3 >= text.size() || text[p + 3] != ':') return std::nullopt;
    const auto om = digits(text, p + 4, 2);
    // The offset must end the text. It is checked for form but never applied to the date.
    if (!om || *om > 59 || p + 6 != text.size()) return std::nullopt;
    return date;
  }
  return std::nullopt;
}

Result<Date> requireDateOrTimestamp(std::string_view text, std::string_view field) {
  if (auto d = parseDateOrTimestamp(text)) return *d;
  return fail(std::string(field), "must be a date (YYYY-MM-DD) or an ISO 8601 timestamp");
}

std::optional<int> parseTimeKey(std::string_view text) {
  if (text.size() != 5 || text[2] != ':') return std::nullopt;
  const auto h = digits(text, 0, 2);
  const auto m = digits(text, 3, 2);
  if (!h || !m || *h > 23 || *m > 59) return std::nullopt;
  return *h * 60 + *m;
}

Result<int> requireTimeKey(std::string_view text, std::string_view field) {
  if (auto t = parseTimeKey(text)) return *t;
  return fail(std::string(field), "must be a time written HH:MM");
}

std::string formatTimeKey(int minutes) {
  // Hours aren't wrapped at midnight: 1500 minutes gives "25:00". From 100 hours on, two digits
  // are too few for the template.
  if (minutes < 0 || minutes >= 100 * 60) return pad(minutes / 60, 2) + ":" + pad(minutes % 60, 2);
  std::string out = "00:00";
  put_digits(out, 0, minutes / 60, 2);
  put_digits(out, 3, minutes % 60, 2);
  return out;
}

// Steps back by 0 to 6 days: a Sunday is 7, so 1 - 7 = -6.
Date mondayOf(Date d) { return d.plusDays(1 - d.isoWeekday()); }

Result<Date> parseWeekKey(std::string_view text, std::string_view field) {
  const auto d = parseDateKey(text);
  if (!d) return fail(std::string(field), "must be a date written YYYY-MM-DD");
  if (d->isoWeekday() != 1) return fail(std::string(field), "must be the date of a Monday");
  return *d;
}

Date utcDateOf(std::int64_t unixSeconds) {
  std::int64_t days = unixSeconds / 86400;
  // Rounds down for times before 1970: second -1 divides to day 0 and must become day -1.
  if (unixSeconds % 86400 < 0) --days;
  return Date::fromDayNumber(static_cast<std::int32_t>(days));
}

int utcSecondOfDay(std::int64_t unixSeconds) {
  // Kept in 0..86399 to agree with utcDateOf: second -1 is 86399 of the day before.
  return static_cast<int>(((unixSeconds % 86400) + 86400) % 86400);
}

std::string localTimestamp(Date day, int secondsOfDay) {
  // The seconds are not carried into the day: 86400 would be written as T24:00:00 on the same
  // date.
  return day.key() + "T" + pad(secondsOfDay / 3600, 2) + ":" + pad(secondsOfDay / 60 % 60, 2) + ":" +
         pad(secondsOfDay % 60, 2);
}

std::string utcTimestamp(std::int64_t unixSeconds) {
  return localTimestamp(utcDateOf(unixSeconds), utcSecondOfDay(unixSeconds)) + "Z";
}

Result<Date> clientToday(std::optional<std::string_view> header, Date fallback) {
  // Only a missing header uses the fallback. One that is present but malformed, even empty, is an
  // error.
  if (!header) return fallback;
  if (auto d = parseDateKey(*header)) return *d;
  return fail("X-Client-Date", "must be a date written YYYY-MM-DD");
}

}  // namespace orbela::domain
