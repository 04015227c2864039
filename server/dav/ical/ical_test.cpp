// The iCalendar mapping both ways, checked against libical's own reading and recurrence expansion.
#include <gtest/gtest.h>
#include <libical/ical.h>

#include <cstdlib>
#include <ostream>
#include <ctime>
#include <iterator>
#include <random>
#include <set>

#include "dav/ical/ical.hpp"
#include "domain/repeat.hpp"

namespace orbela::domain {
// Dates in failure messages as date keys.
void PrintTo(const Date& d, std::ostream* os) { *os << d.key(); }
}  // namespace orbela::domain

namespace orbela::ical {
namespace {

using domain::BindingRepeat;
using domain::CalendarBinding;
using domain::Date;
using domain::RepeatKind;
using domain::Task;

// The result of fromCivil is dereferenced unchecked, so the three numbers have to form a real
// calendar date; 29 February may be passed for 2028 but not for 2027.
Date D(int y, int m, int d) { return *Date::fromCivil(y, m, d); }

// A fixed moment for DTSTAMP. With the current time in its place, the literal text of the first
// test and the equality of two feeds could not be relied on.
constexpr std::int64_t kStamp = 1798761600;  // 2027-01-01T00:00:00Z

// Static because ctx() hands out the address of this table, which has to outlive every
// WriteContext made from it. The comma inside "deep, focus" is deliberate input: in CATEGORIES a
// bare comma separates two names, so this one must be written as "\," and still read back as one
// category.
const Names& names() {
  static const Names n{{{"r1", "Work"}, {"r2", "Family"}}, {{"g1", "deep, focus"}}};
  return n;
}
// Leaves the modification time and the client's UID unset, so objects get the planner's own UIDs
// such as "b-12@orbela". Tests that need either value take this context and fill in last_modified
// or uid.
WriteContext ctx() { return WriteContext{&names(), kStamp, std::nullopt, std::nullopt}; }

// The description carries a line break, a semicolon and a comma, the characters that need escaping
// in an iCalendar text value. With no arguments the task has neither bindings nor repeats, which
// is what the to-do tests use.
Task task_with(std::vector<CalendarBinding> bindings = {}, std::vector<BindingRepeat> repeats = {}) {
  Task t;
  t.id = "7";
  t.text = "Write the report";
  t.description = "Line one\nline two; with, punctuation";
  t.roleIds = {"r1"};
  // "unknown" has no entry in names(). The expected CATEGORIES line holds just "Work" and "deep,
  // focus", so an id without a name is left out instead of being written raw.
  t.tagIds = {"g1", "unknown"};
  t.bindings = std::move(bindings);
  t.repeats = std::move(repeats);
  return t;
}

// Time is in minutes after midnight, so 7 * 60 + 30 is 07:30, and an empty time makes the binding
// all-day. repeatId and occurrenceDate are not set here, so the result is a one-off until a test
// ties it to a rule through both fields.
CalendarBinding binding(std::string id, Date d, std::optional<int> time, int minutes) {
  CalendarBinding b;
  b.id = std::move(id);
  b.date = d;
  b.time = time;
  b.durationMinutes = minutes;
  return b;
}

// Days is a bit mask that starts with Monday at 1 and ends with Sunday at 64: 1 | 16 is Monday and
// Friday, 96 is Saturday and Sunday. The start date need not fall on one of those days. The id
// "42" is what changed occurrences name in their repeatId, and the 45 minutes are set even when no
// time is given.
BindingRepeat weekly(int days, std::optional<int> time, Date starts, std::optional<Date> until = std::nullopt) {
  BindingRepeat r;
  r.id = "42";
  r.kind = RepeatKind::Weekly;
  r.days = days;
  r.timeOfDay = time;
  r.durationMinutes = 45;
  r.startsOn = starts;
  r.untilDate = until;
  return r;
}

// Sets no time of day, so the rule is written as all-day events. Days 29 to 31 stand for the last
// day of a month that is too short: day 31 falls on 28 February 2027 and on 30 April. The id
// differs from that of weekly(), so one task can hold both rules and their UIDs stay apart.
BindingRepeat monthly(int day, Date starts, std::optional<Date> until = std::nullopt) {
  BindingRepeat r;
  r.id = "43";
  r.kind = RepeatKind::Monthly;
  r.dayOfMonth = day;
  r.startsOn = starts;
  r.untilDate = until;
  return r;
}

// Splits at CRLF without joining folded lines, so a long property comes out as several entries,
// the later ones starting with a space. The text has to end with CRLF; anything left after the
// last one fails the test.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find("\r\n", pos);
    EXPECT_NE(end, std::string::npos) << "a line without CRLF";
    // Needed after the failed expectation as well: npos + 2 wraps round to 1, and the loop would
    // start again near the beginning of the text.
    if (end == std::string::npos) break;
    out.push_back(text.substr(pos, end - pos));
    pos = end + 2;
  }
  return out;
}

// Compares whole lines, so looking for "DURATION:PT2H" does not match "DURATION:PT2H30M". A
// property long enough to be folded cannot be found this way.
bool has_line(const std::string& text, const std::string& line) {
  for (const auto& l : lines_of(text))
    if (l == line) return true;
  return false;
}

// libical's expansion of the first VEVENT's RRULE of a text: the dates up to `to`.
std::vector<Date> libical_dates(const std::string& text, Date to) {
  icalcomponent* root = icalparser_parse_string(text.c_str());
  EXPECT_NE(root, nullptr);
  std::vector<Date> out;
  if (!root) return out;
  // Looks at the first VEVENT alone, so the event carrying the RRULE has to stand before any
  // changed occurrences in the text.
  icalcomponent* ev = icalcomponent_get_first_component(root, ICAL_VEVENT_COMPONENT);
  icalproperty* rr = icalcomponent_get_first_property(ev, ICAL_RRULE_PROPERTY);
  struct icaltimetype start = icalcomponent_get_dtstart(ev);
  // The iterator is given just the rule and the start. EXDATE lines have no effect on it, and a
  // caller that wants the dates a client would show has to take them out afterwards.
  icalrecur_iterator* it = icalrecur_iterator_new(icalproperty_get_rrule(rr), start);
  // The limit keeps a faulty rule from looping forever. Normally one of the two breaks ends the
  // loop first: the null time when UNTIL or COUNT is used up, or the first date after `to`, which
  // relies on the dates coming in ascending order.
  for (int i = 0; i < 5000; ++i) {
    struct icaltimetype t = icalrecur_iterator_next(it);
    if (icaltime_is_null_time(t)) break;
    // Drops the time of day, as the planner's occurrences are compared by date.
    Date d = D(t.year, t.month, t.day);
    if (d > to) break;
    out.push_back(d);
  }
  icalrecur_iterator_free(it);
  // The event and its rule property belong to the root and go with it, so neither is freed
  // separately. The iterator is released before them.
  icalcomponent_free(root);
  return out;
}

// Compares the whole text, so the order of the properties counts here, while most other writing
// tests look for single lines. The values follow from the input: 450 minutes after midnight gives
// T073000, 90 minutes gives PT1H30M, and a reminder of 15 minutes gives a trigger of -PT15M.
// DTSTART has neither a Z nor a TZID, which makes it a floating time.
TEST(IcalWrite, OneOffBindingIsAFixedFloatingText) {
  auto b = binding("12", D(2027, 1, 4), 7 * 60 + 30, 90);
  b.reminderMinutes = 15;
  Task t = task_with({b});
  EXPECT_EQ(write_binding_object(t, t.bindings[0], ctx()),
            "BEGIN:VCALENDAR\r\n"
            "VERSION:2.0\r\n"
            "PRODID:-//Orbela//Orbela planner//EN\r\n"
            "CALSCALE:GREGORIAN\r\n"
            "BEGIN:VEVENT\r\n"
            "UID:b-12@orbela\r\n"
            "DTSTAMP:20270101T000000Z\r\n"
            "SUMMARY:Write the report\r\n"
            "DESCRIPTION:Line one\\nline two\\; with\\, punctuation\r\n"
            "CATEGORIES:Work,deep\\, focus\r\n"
            "DTSTART:20270104T073000\r\n"
            "DURATION:PT1H30M\r\n"
            "BEGIN:VALARM\r\n"
            "ACTION:DISPLAY\r\n"
            "DESCRIPTION:Write the report\r\n"
            "TRIGGER:-PT15M\r\n"
            "END:VALARM\r\n"
            "END:VEVENT\r\n"
            "END:VCALENDAR\r\n");
}

// An empty time and a time of 0 must stay apart: the first gives a DATE value lasting P1D, the
// second a timed event at 000000 with PT0M. The length is written as a duration and not as an end,
// so 23:00 for 120 minutes needs no second date, and 1440 minutes stay PT24H instead of turning
// into a day.
TEST(IcalWrite, BindingStartAndLength) {
  struct Case {
    CalendarBinding b;
    std::vector<std::string> lines;
  } cases[] = {
      {binding("1", D(2027, 1, 4), std::nullopt, 0), {"DTSTART;VALUE=DATE:20270104", "DURATION:P1D"}},
      {binding("2", D(2027, 1, 4), 23 * 60, 120), {"DTSTART:20270104T230000", "DURATION:PT2H"}},  // past midnight
      {binding("3", D(2027, 1, 4), 0, 0), {"DTSTART:20270104T000000", "DURATION:PT0M"}},
      {binding("4", D(2027, 1, 4), 23 * 60 + 59, 1440), {"DTSTART:20270104T235900", "DURATION:PT24H"}},
      {binding("5", D(2028, 2, 29), 9 * 60 + 5, 5), {"DTSTART:20280229T090500", "DURATION:PT5M"}},
  };
  for (auto& c : cases) {
    Task t = task_with({c.b});
    std::string text = write_binding_object(t, t.bindings[0], ctx());
    for (const auto& l : c.lines) EXPECT_TRUE(has_line(text, l)) << l << "\n" << text;
    // The completion mark is written for finished bindings; an open one has no line for it at all,
    // not even one saying FALSE.
    EXPECT_FALSE(has_line(text, "X-ORBELA-COMPLETED:TRUE"));
  }
}

// DTSTART is the first real occurrence, not startsOn: a monthly day 5 starting on 6 January 2027
// begins on 5 February. Days 29 to 31 list every day from 28 up and take the last one that exists
// through BYSETPOS=-1, because a plain BYMONTHDAY=31 would skip shorter months. UNTIL takes the
// form of DTSTART: a bare date for all-day rules, the end of that day for timed ones, so the last
// day still counts.
TEST(IcalWrite, RuleLines) {
  struct Case {
    BindingRepeat rule;
    std::string dtstart;
    std::string rrule;
  } cases[] = {
      // 2027-01-06 is a Wednesday: the first Monday/Friday on or after it is Friday the 8th.
      {weekly(1 | 16, 9 * 60, D(2027, 1, 6)), "DTSTART:20270108T090000", "RRULE:FREQ=WEEKLY;BYDAY=MO,FR"},
      {weekly(domain::kEveryDay, std::nullopt, D(2027, 1, 6), D(2027, 2, 1)), "DTSTART;VALUE=DATE:20270106",
       "RRULE:FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR,SA,SU;UNTIL=20270201"},
      {weekly(64, 18 * 60 + 15, D(2027, 1, 6), D(2027, 3, 28)), "DTSTART:20270110T181500",
       "RRULE:FREQ=WEEKLY;BYDAY=SU;UNTIL=20270328T235959"},
      {monthly(5, D(2027, 1, 6)), "DTSTART;VALUE=DATE:20270205", "RRULE:FREQ=MONTHLY;BYMONTHDAY=5"},
      {monthly(28, D(2027, 1, 6)), "DTSTART;VALUE=DATE:20270128", "RRULE:FREQ=MONTHLY;BYMONTHDAY=28"},
      {monthly(29, D(2027, 2, 1)), "DTSTART;VALUE=DATE:20270228", "RRULE:FREQ=MONTHLY;BYMONTHDAY=28,29;BYSETPOS=-1"},
      {monthly(30, D(2027, 1, 6)), "DTSTART;VALUE=DATE:20270130",
       "RRULE:FREQ=MONTHLY;BYMONTHDAY=28,29,30;BYSETPOS=-1"},
      {monthly(31, D(2027, 4, 1), D(2027, 12, 31)), "DTSTART;VALUE=DATE:20270430",
       "RRULE:FREQ=MONTHLY;BYMONTHDAY=28,29,30,31;BYSETPOS=-1;UNTIL=20271231"},
  };
  for (auto& c : cases) {
    Task t = task_with({}, {c.rule});
    std::string text = write_repeat_object(t, t.repeats[0], ctx());
    EXPECT_TRUE(has_line(text, c.dtstart)) << c.dtstart << "\n" << text;
    EXPECT_TRUE(has_line(text, c.rrule)) << c.rrule << "\n" << text;
    EXPECT_TRUE(has_line(text, "UID:r-" + c.rule.id + "@orbela"));
  }
}

// The written RRULE, expanded by libical, gives exactly the planner's own occurrences: days 29 to 31 through
// February of common (2027) and leap (2028) years, weekly days and untilDate.
TEST(IcalWrite, LibicalExpansionMatchesThePlanner) {
  // Far enough to pass the Februaries of 2027, 2028 and 2029, and a finite end for the rules that
  // have none of their own.
  const Date to = D(2029, 3, 31);
  // Several ends are chosen to fall on or just beside an occurrence. Saturday 5 June 2027 and
  // Tuesday 20 April 2027 are occurrences themselves and must be included, the latter at 23:30.
  // The rule for day 31 ending on 30 December 2028 must stop at 30 November, since its December
  // date is the 31st.
  std::vector<BindingRepeat> rules = {
      monthly(29, D(2027, 1, 1)), monthly(30, D(2027, 1, 1)), monthly(31, D(2027, 1, 1)),
      monthly(1, D(2027, 1, 2)),  monthly(15, D(2027, 1, 1), D(2028, 6, 15)),
      monthly(31, D(2028, 2, 29), D(2028, 12, 30)),
      weekly(1 | 4 | 64, 8 * 60, D(2027, 1, 5)), weekly(32, std::nullopt, D(2027, 1, 2), D(2027, 6, 5)),
      weekly(2, 23 * 60 + 30, D(2027, 3, 1), D(2027, 4, 20)),
  };
  for (const auto& rule : rules) {
    Task t = task_with({}, {rule});
    std::string text = write_repeat_object(t, t.repeats[0], ctx());
    EXPECT_EQ(libical_dates(text, to), domain::occurrenceDates(rule, rule.startsOn, to)) << text;
  }
}

// UNTIL is the earlier of the task's closing date and the rule's own end. A closing moment counts
// as its whole day: closed on 22 January at 18:30, the series still includes that Friday. In the
// last case the first Monday is 4 January but the task closed on the 2nd, so the rule is written
// with an UNTIL that lies before its first occurrence.
TEST(IcalWrite, AClosedTasksSeriesEndsByItsClosingDate) {
  struct Case {
    const char* name;
    BindingRepeat rule;
    // Either a bare date or a date with a time, since closedAt is text and comes in both forms.
    std::optional<std::string> closed_at;
    std::string rrule;
  };
  const Case cases[] = {
      {"open, no end", weekly(1, 9 * 60, D(2027, 1, 4)), std::nullopt, "RRULE:FREQ=WEEKLY;BYDAY=MO"},
      {"closed on a date", weekly(1, 9 * 60, D(2027, 1, 4)), "2027-01-20",
       "RRULE:FREQ=WEEKLY;BYDAY=MO;UNTIL=20270120T235959"},
      {"closed at a moment", weekly(1 | 16, 9 * 60, D(2027, 1, 4)), "2027-01-22T18:30:00Z",
       "RRULE:FREQ=WEEKLY;BYDAY=MO,FR;UNTIL=20270122T235959"},
      {"its own end comes first", weekly(1, 9 * 60, D(2027, 1, 4), D(2027, 1, 12)), "2027-01-20",
       "RRULE:FREQ=WEEKLY;BYDAY=MO;UNTIL=20270112T235959"},
      {"closed after its own end", weekly(1, std::nullopt, D(2027, 1, 4), D(2027, 2, 1)), "2027-03-01",
       "RRULE:FREQ=WEEKLY;BYDAY=MO;UNTIL=20270201"},
      {"monthly, all day", monthly(31, D(2027, 1, 1)), "2027-04-29",
       "RRULE:FREQ=MONTHLY;BYMONTHDAY=28,29,30,31;BYSETPOS=-1;UNTIL=20270429"},
      {"closed before it first fires", weekly(1, 9 * 60, D(2027, 1, 1)), "2027-01-02",
       "RRULE:FREQ=WEEKLY;BYDAY=MO;UNTIL=20270102T235959"},
  };
  // Gives the open-ended case a finite range that both sides are compared over.
  const Date to = D(2027, 12, 31);
  for (const auto& c : cases) {
    Task t = task_with({}, {c.rule});
    t.closedAt = c.closed_at;
    const std::string text = write_repeat_object(t, t.repeats[0], ctx());
    EXPECT_TRUE(has_line(text, c.rrule)) << c.name << "\n" << text;
    // What a client expands (DTSTART and RRULE less EXDATE) is what the planner shows.
    auto ev = read_event_object(text);
    ASSERT_TRUE(ev) << c.name << ": " << ev.error().message;
    std::vector<Date> client;
    for (Date d : libical_dates(text, to)) {
      // Takes out the excluded dates by hand, because libical_dates expands the rule without
      // looking at EXDATE.
      if (std::find(ev->exdates.begin(), ev->exdates.end(), d) == ev->exdates.end()) client.push_back(d);
    }
    std::vector<Date> planner;
    // Asks through the task and not the rule, because the closing date is kept on the task. The
    // task has no stored bindings here, so none of the rule's occurrences is replaced by a stored
    // one.
    for (const auto& b : domain::virtualBindings(t, c.rule.startsOn, to)) planner.push_back(b.date);
    EXPECT_EQ(client, planner) << c.name << "\n" << text;
  }
}

// A stored binding belongs to a series when it names the rule in repeatId; occurrenceDate is the
// slot it replaces and date is where it is now. A hidden one becomes an EXDATE at the rule's own
// time, the others become events with a RECURRENCE-ID. So the occurrence of 18 January at 09:00 is
// shown on the 19th at 14:00 while still pointing to its old slot.
TEST(IcalWrite, HiddenAndChangedOccurrences) {
  auto rule = weekly(1, 9 * 60, D(2027, 1, 4));
  auto hidden = binding("h", D(2027, 1, 11), 9 * 60, 45);
  hidden.repeatId = "42";
  hidden.occurrenceDate = D(2027, 1, 11);
  hidden.hidden = true;
  auto moved = binding("m", D(2027, 1, 19), 14 * 60, 60);
  moved.repeatId = "42";
  moved.occurrenceDate = D(2027, 1, 18);
  // Neither moved nor resized, just completed. That alone is enough to need an event of its own,
  // since the repeating event has no place for the state of a single day.
  auto done = binding("d", D(2027, 1, 25), 9 * 60, 45);
  done.repeatId = "42";
  done.occurrenceDate = D(2027, 1, 25);
  done.completed = true;
  // Has no repeatId, so it must not appear in the series' text, although it belongs to the same
  // task.
  auto other = binding("o", D(2027, 1, 6), std::nullopt, 0);
  // The order is mixed on purpose: the change for 25 January comes before the one for the 18th,
  // yet the checks below expect the overrides by occurrence date.
  Task t = task_with({done, other, hidden, moved}, {rule});
  std::string text = write_repeat_object(t, t.repeats[0], ctx());
  EXPECT_TRUE(has_line(text, "EXDATE:20270111T090000")) << text;
  EXPECT_TRUE(has_line(text, "RECURRENCE-ID:20270118T090000"));
  EXPECT_TRUE(has_line(text, "DTSTART:20270119T140000"));
  EXPECT_TRUE(has_line(text, "RECURRENCE-ID:20270125T090000"));
  EXPECT_TRUE(has_line(text, "X-ORBELA-COMPLETED:TRUE"));
  EXPECT_EQ(text.find("b-o@orbela"), std::string::npos);

  // Lists what becomes a calendar object of its own. The three bindings tied to the rule are not
  // listed, since they travel inside the rule's object; listing them as well would show them
  // twice.
  auto sources = event_sources(t);
  ASSERT_EQ(sources.size(), 2u);  // the plain binding and the rule
  EXPECT_EQ(sources[0].kind, ObjectKind::binding);
  EXPECT_EQ(sources[0].binding->id, "o");
  EXPECT_EQ(sources[1].kind, ObjectKind::repeat);

  auto ev = read_event_object(text);
  ASSERT_TRUE(ev) << ev.error().message;
  EXPECT_EQ(ev->exdates, std::vector<Date>{D(2027, 1, 11)});
  ASSERT_EQ(ev->overrides.size(), 2u);
  // occurrence comes from RECURRENCE-ID and date from DTSTART. Mixing the two up would move the
  // change to the wrong slot of the series.
  EXPECT_EQ(ev->overrides[0].occurrence, D(2027, 1, 18));
  EXPECT_EQ(ev->overrides[0].date, D(2027, 1, 19));
  EXPECT_EQ(ev->overrides[0].time, 14 * 60);
  EXPECT_EQ(ev->overrides[0].duration_minutes, 60);
  EXPECT_FALSE(ev->overrides[0].completed);
  EXPECT_EQ(ev->overrides[1].occurrence, D(2027, 1, 25));
  EXPECT_TRUE(ev->overrides[1].completed);
}

// The expanded form writes out each occurrence in the range, both ends included, in place of a
// rule. Whether one is in the range depends on its present date: the occurrence of 18 January
// moved to the 19th appears when the range starts on the 19th. An empty range result is still a
// calendar that parses, with no events in it.
TEST(IcalWrite, ExpandedRuleIsItsOccurrencesInTheRange) {
  auto at = [](const char* rid, const char* start) { return std::pair<std::string, std::string>(rid, start); };
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  auto rule = weekly(1, 9 * 60, D(2027, 1, 4));
  auto hidden = binding("h", D(2027, 1, 11), 9 * 60, 45);
  hidden.repeatId = "42";
  hidden.occurrenceDate = D(2027, 1, 11);
  hidden.hidden = true;
  auto moved = binding("m", D(2027, 1, 19), 14 * 60, 60);
  moved.repeatId = "42";
  moved.occurrenceDate = D(2027, 1, 18);
  Task open = task_with({hidden, moved}, {rule});
  // Copied from the open task, so the closing date is the one difference between them: it must
  // drop 25 January and leave the 4th and the moved 18th in place.
  Task closed = open;
  closed.closedAt = "2027-01-22";
  Task month = task_with({}, {monthly(31, D(2027, 1, 1))});
  struct Case {
    const char* name;
    const Task* task;
    Date from, to;
    Pairs occurrences;  // RECURRENCE-ID and DTSTART lines, in order
  };
  const Case cases[] = {
      {"a month, hidden left out, moved where it is now", &open, D(2027, 1, 1), D(2027, 1, 31),
       {at("RECURRENCE-ID:20270104T090000", "DTSTART:20270104T090000"),
        at("RECURRENCE-ID:20270118T090000", "DTSTART:20270119T140000"),
        at("RECURRENCE-ID:20270125T090000", "DTSTART:20270125T090000")}},
      {"a moved occurrence counts where it is now", &open, D(2027, 1, 19), D(2027, 1, 24),
       {at("RECURRENCE-ID:20270118T090000", "DTSTART:20270119T140000")}},
      {"nothing after a closed task's closing date", &closed, D(2027, 1, 1), D(2027, 2, 28),
       {at("RECURRENCE-ID:20270104T090000", "DTSTART:20270104T090000"),
        at("RECURRENCE-ID:20270118T090000", "DTSTART:20270119T140000")}},
      {"nothing before the rule starts", &open, D(2026, 12, 1), D(2027, 1, 3), {}},
      {"monthly on the last day of shorter months", &month, D(2027, 2, 1), D(2027, 4, 30),
       {at("RECURRENCE-ID;VALUE=DATE:20270228", "DTSTART;VALUE=DATE:20270228"),
        at("RECURRENCE-ID;VALUE=DATE:20270331", "DTSTART;VALUE=DATE:20270331"),
        at("RECURRENCE-ID;VALUE=DATE:20270430", "DTSTART;VALUE=DATE:20270430")}},
  };
  for (const auto& c : cases) {
    const std::string text = write_expanded_repeat_object(*c.task, c.task->repeats[0], c.from, c.to, ctx());
    Pairs got;
    int events = 0;
    for (const auto& l : lines_of(text)) {
      // A rule left in the text would make a client expand again what is already written out one
      // by one.
      EXPECT_FALSE(l.starts_with("RRULE") || l.starts_with("EXDATE")) << c.name << ": " << l;
      if (l == "BEGIN:VEVENT") ++events;
      // RECURRENCE-ID opens a pair and the next DTSTART completes it, so the check depends on the
      // writer putting them in that order within an event. The test for an empty list guards
      // back() against a DTSTART that comes first.
      if (l.starts_with("RECURRENCE-ID")) got.emplace_back(l, "");
      if (l.starts_with("DTSTART") && !got.empty()) got.back().second = l;
    }
    EXPECT_EQ(got, c.occurrences) << c.name << "\n" << text;
    // Counted separately because the pairs alone would miss an event written without a
    // RECURRENCE-ID: its DTSTART would just overwrite that of the pair before it.
    EXPECT_EQ(events, static_cast<int>(c.occurrences.size())) << c.name;
    // Each occurrence reads back as a single event of the series' UID.
    icalcomponent* root = icalparser_parse_string(text.c_str());
    ASSERT_NE(root, nullptr) << c.name;
    for (icalcomponent* ev = icalcomponent_get_first_component(root, ICAL_VEVENT_COMPONENT); ev;
         ev = icalcomponent_get_next_component(root, ICAL_VEVENT_COMPONENT)) {
      // The occurrences share the UID of their series and differ by RECURRENCE-ID; with a UID
      // each, a client would take them for unrelated events.
      EXPECT_STREQ(icalcomponent_get_uid(ev), c.task == &month ? "r-43@orbela" : "r-42@orbela") << c.name;
    }
    icalcomponent_free(root);
  }
}

TEST(IcalWrite, LongTextsFoldAt75OctetsWithoutCuttingCharacters) {
  Task t = task_with({binding("1", D(2027, 1, 4), 600, 30)});
  // Mixes one-byte letters with Cyrillic letters of two bytes and emoji of four, so that a fold
  // placed by byte count alone would be likely to cut through a character.
  t.text = "Отчёт за квартал 📈 — " + std::string(40, 'x') + " ещё немного текста, ещё и ещё 🎉🎉🎉 конец";
  // The 300 letters need several folds in one property, and the escaped line break is followed by
  // characters of two, three and four bytes.
  t.description = std::string(300, 'a') + "\n" + "ß€𝄞";
  std::string text = write_binding_object(t, t.bindings[0], ctx());
  for (const auto& l : lines_of(text)) {
    // size() counts bytes, as the limit does. The line's CRLF has been taken off already, while
    // the leading space of a continuation is included.
    EXPECT_LE(l.size(), 75u) << l;
    // Stops here on an empty line, as the next step reads the first byte.
    ASSERT_FALSE(l.empty());
    // A continuation never begins inside a UTF-8 character.
    std::size_t first = l[0] == ' ' ? 1 : 0;
    // Bytes of the form 10xxxxxx are the later bytes of a UTF-8 character; masking with 0xC0 and
    // comparing with 0x80 finds them. The space that marks a fold is skipped first, and the size
    // check covers a line that holds nothing but that space.
    if (first < l.size()) { EXPECT_NE(static_cast<unsigned char>(l[first]) & 0xC0, 0x80) << l; }
  }
  auto ev = read_event_object(text);
  ASSERT_TRUE(ev) << ev.error().message;
  // Reading back shows that the folds and escapes can be undone without losing or adding a byte.
  EXPECT_EQ(ev->summary, t.text);
  EXPECT_EQ(ev->description, t.description);
}

// Floating times are written as the user's wall clock, whatever zone the service runs in.
TEST(IcalWrite, FloatingTimesIgnoreTheProcessZone) {
  // 02:30 does not exist in Rome on 28 March 2027, when clocks go from 02:00 to 03:00, and happens
  // twice on 31 October. Any trip through the process's local time would shift or blur these
  // values. The Sunday rule from 1 March passes over both nights.
  Task t = task_with({binding("1", D(2027, 3, 28), 2 * 60 + 30, 60), binding("2", D(2027, 10, 31), 2 * 60 + 30, 60)},
                     {weekly(64, 2 * 60 + 30, D(2027, 3, 1))});
  auto write_all = [&] {
    return write_binding_object(t, t.bindings[0], ctx()) + write_binding_object(t, t.bindings[1], ctx()) +
           write_repeat_object(t, t.repeats[0], ctx());
  };
  const char* old = std::getenv("TZ");
  // Copied before setenv runs, which may invalidate the pointer from getenv. From here on `old`
  // serves just to tell whether the variable was set at all.
  std::string saved = old ? old : "";
  setenv("TZ", "UTC", 1);
  // Makes the C library take up the changed TZ; it is called again after every change of the
  // variable.
  tzset();
  std::string utc = write_all();
  setenv("TZ", "Europe/Rome", 1);
  tzset();
  std::string rome = write_all();
  // Read while the process is still in Rome's zone, so the reader is tested against the missing
  // hour too.
  auto ev = read_event_object(write_binding_object(t, t.bindings[0], ctx()));
  // The zone is put back before any expectation runs. ASSERT_TRUE leaves the test at once on
  // failure, and a later restore would then be skipped, leaving other tests in Rome's zone.
  if (old) setenv("TZ", saved.c_str(), 1);
  else unsetenv("TZ");
  tzset();
  EXPECT_EQ(utc, rome);
  EXPECT_NE(utc.find("DTSTART:20270328T023000"), std::string::npos);
  ASSERT_TRUE(ev);
  EXPECT_EQ(ev->time, 2 * 60 + 30);
  EXPECT_EQ(ev->duration_minutes, 60);
}

// Each case holds either one binding or one rule, and which list is empty decides the writer used
// and the fields compared.
TEST(IcalRoundTrip, EventsReadBackAsWritten) {
  struct Case {
    std::vector<CalendarBinding> bindings;
    std::vector<BindingRepeat> repeats;
  } cases[] = {
      {{binding("1", D(2027, 1, 4), 7 * 60 + 30, 90)}, {}},
      {{binding("2", D(2027, 1, 4), std::nullopt, 0)}, {}},
      {{binding("3", D(2027, 1, 4), 23 * 60, 180)}, {}},
      {{}, {weekly(1 | 8, 9 * 60, D(2027, 1, 4), D(2027, 5, 31))}},
      {{}, {weekly(96, std::nullopt, D(2027, 1, 4))}},
      {{}, {monthly(31, D(2027, 1, 4), D(2028, 2, 29))}},
      {{}, {monthly(29, D(2027, 1, 4))}},
      {{}, {monthly(12, D(2027, 1, 4))}},
  };
  for (auto& c : cases) {
    Task t = task_with(c.bindings, c.repeats);
    if (!t.bindings.empty()) {
      t.bindings[0].completed = true;
      t.bindings[0].reminderMinutes = 30;
    }
    std::string text = t.repeats.empty() ? write_binding_object(t, t.bindings[0], ctx())
                                         : write_repeat_object(t, t.repeats[0], ctx());
    auto ev = read_event_object(text);
    ASSERT_TRUE(ev) << ev.error().message << "\n" << text;
    EXPECT_EQ(ev->summary, t.text);
    EXPECT_EQ(ev->description, t.description);
    EXPECT_EQ(ev->categories, (std::vector<std::string>{"Work", "deep, focus"}));
    if (t.repeats.empty()) {
      const auto& b = t.bindings[0];
      EXPECT_EQ(ev->uid, "b-" + b.id + "@orbela");
      EXPECT_EQ(ev->date, b.date);
      EXPECT_EQ(ev->time, b.time);
      EXPECT_EQ(ev->duration_minutes, b.durationMinutes);
      EXPECT_TRUE(ev->completed);
      EXPECT_EQ(ev->reminder_minutes, 30);
      EXPECT_FALSE(ev->rule);
    } else {
      const auto& r = t.repeats[0];
      ASSERT_TRUE(ev->rule);
      EXPECT_EQ(ev->rule->kind, r.kind);
      EXPECT_EQ(ev->rule->days, r.days);
      EXPECT_EQ(ev->rule->day_of_month, r.dayOfMonth);
      EXPECT_EQ(ev->rule->until, r.untilDate);
      EXPECT_EQ(ev->time, r.kind == RepeatKind::Weekly ? r.timeOfDay : std::nullopt);
      // The event's date is the first occurrence, which may lie after startsOn. Forty days are
      // enough for a weekly or monthly rule to fire once, so front() has an element to return: day
      // 31 from 4 January gives 31 January.
      EXPECT_EQ(ev->date, domain::occurrenceDates(r, r.startsOn, r.startsOn.plusDays(40)).front());
      // Skipped for all-day rules, because weekly() sets 45 minutes even without a time, and an
      // all-day event has no length in minutes to read back.
      if (r.timeOfDay) { EXPECT_EQ(ev->duration_minutes, r.durationMinutes); }
    }
  }
}

// COMPLETED is written as a UTC moment from three forms of closedAt: a bare date becomes midnight,
// a time without a zone keeps its digits and gains a Z, and a fraction of a second is dropped. No
// zone is given when reading, so 23:30:10 on 5 January still counts as the 5th.
TEST(IcalRoundTrip, TodosReadBackAsWritten) {
  struct Case {
    int priority;
    std::optional<std::string> closedAt;
    std::optional<std::string> deadline;
    bool tracker;
    // Left empty where the task is open; the check for the line is then skipped.
    std::string completedLine;
    std::optional<Date> completedOn;
  } cases[] = {
      {domain::kPriorityImportant, std::nullopt, "2027-02-01", false, "", std::nullopt},
      {domain::kPriorityNormal, "2027-01-05", std::nullopt, true, "COMPLETED:20270105T000000Z", D(2027, 1, 5)},
      {domain::kPriorityNotImportant, "2027-01-05T23:30:10", std::nullopt, false, "COMPLETED:20270105T233010Z",
       D(2027, 1, 5)},
      {domain::kPriorityNormal, "2027-01-05T08:15:00.250Z", "2027-01-09", false, "COMPLETED:20270105T081500Z",
       D(2027, 1, 5)},
  };
  for (auto& c : cases) {
    Task t = task_with();
    t.priority = c.priority;
    t.closedAt = c.closedAt;
    t.deadlineAt = c.deadline;
    // The target count is set together with its flag, and the reader must give 3 back. For the
    // other cases it must give no value at all.
    if (c.tracker) {
      t.flags = domain::kRegularTarget;
      t.targetCount = 3;
    }
    std::string text = write_todo_object(t, ctx());
    EXPECT_TRUE(has_line(text, "UID:t-7@orbela"));
    EXPECT_TRUE(has_line(text, c.closedAt ? "STATUS:COMPLETED" : "STATUS:NEEDS-ACTION")) << text;
    if (!c.completedLine.empty()) { EXPECT_TRUE(has_line(text, c.completedLine)) << text; }
    auto todo = read_todo_object(text);
    ASSERT_TRUE(todo) << todo.error().message << "\n" << text;
    EXPECT_EQ(todo->uid, "t-7@orbela");
    EXPECT_EQ(todo->summary, t.text);
    EXPECT_EQ(todo->description, t.description);
    EXPECT_EQ(todo->priority, c.priority);
    EXPECT_EQ(todo->completed, c.closedAt.has_value());
    EXPECT_EQ(todo->completed_on, c.completedOn);
    EXPECT_EQ(todo->due, c.deadline ? domain::parseDateKey(*c.deadline) : std::nullopt);
    EXPECT_EQ(todo->target, c.tracker ? std::optional<int>(3) : std::nullopt);
    EXPECT_EQ(todo->categories, (std::vector<std::string>{"Work", "deep, focus"}));
  }
}

// The last field of FeedInfo decides whether the tasks are also written as to-dos: false must give
// none, true must add one such as t-8@orbela. The colour loses its last two digits on the way,
// from #3366CCFF to #3366CC.
TEST(IcalWrite, FeedHoldsEveryObjectOfTheTasks) {
  Task a = task_with({binding("1", D(2027, 1, 4), 600, 30), binding("2", D(2027, 1, 5), std::nullopt, 0)},
                     {weekly(1, 480, D(2027, 1, 4))});
  Task b = task_with({}, {monthly(3, D(2027, 1, 1))});
  // Replaces the id 7 that task_with() gives, as two tasks with one id would share the UID
  // t-7@orbela.
  b.id = "8";
  std::string text = write_feed(FeedInfo{"Work", "#3366CCFF", false}, {a, b}, ctx());
  EXPECT_TRUE(has_line(text, "X-WR-CALNAME:Work"));
  EXPECT_TRUE(has_line(text, "X-APPLE-CALENDAR-COLOR:#3366CC"));
  // The same input must give the same bytes, so nothing in the text may depend on the clock or on
  // the moment of writing.
  EXPECT_EQ(text, write_feed(FeedInfo{"Work", "#3366CCFF", false}, {a, b}, ctx()));
  icalcomponent* root = icalparser_parse_string(text.c_str());
  ASSERT_NE(root, nullptr);
  std::set<std::string> uids;
  int todos = icalcomponent_count_components(root, ICAL_VTODO_COMPONENT);
  for (auto* e = icalcomponent_get_first_component(root, ICAL_VEVENT_COMPONENT); e;
       e = icalcomponent_get_next_component(root, ICAL_VEVENT_COMPONENT))
    uids.insert(icalcomponent_get_uid(e));
  icalcomponent_free(root);
  EXPECT_EQ(uids, (std::set<std::string>{"b-1@orbela", "b-2@orbela", "r-42@orbela", "r-43@orbela"}));
  EXPECT_EQ(todos, 0);
  std::string with_todos = write_feed(FeedInfo{"All", std::nullopt, true}, {a, b}, ctx());
  EXPECT_NE(with_todos.find("UID:t-8@orbela"), std::string::npos);
}

// Every text written passes libical's checks of which properties each component must and may have.
TEST(IcalWrite, TextsPassLibicalsComponentRules) {
  // The task is loaded with as many optional parts as possible: an alarm at the very start, an
  // excluded day, a finished change, a closing moment, a deadline and a target. The rules of a
  // component are then tested with many of its properties present at once.
  auto rule = weekly(1 | 16, 9 * 60, D(2027, 1, 6), D(2027, 3, 1));
  rule.reminderMinutes = 0;
  auto hidden = binding("h", D(2027, 1, 11), 9 * 60, 45);
  hidden.repeatId = "42";
  hidden.occurrenceDate = D(2027, 1, 11);
  hidden.hidden = true;
  // An occurrence of a 09:00 series that has become all-day, so its start is a date although the
  // series has times.
  auto moved = binding("m", D(2027, 1, 15), std::nullopt, 0);
  moved.repeatId = "42";
  moved.occurrenceDate = D(2027, 1, 15);
  moved.completed = true;
  Task t = task_with({binding("1", D(2027, 1, 4), 600, 30), hidden, moved}, {rule, monthly(30, D(2027, 1, 1))});
  t.closedAt = "2027-01-20T10:00:00";
  t.deadlineAt = "2027-01-31";
  t.priority = domain::kPriorityImportant;
  t.flags = domain::kRegularTarget;
  WriteContext c = ctx();
  // An hour after the stamp, so that the optional modification time is written as well and differs
  // from DTSTAMP.
  c.last_modified = kStamp + 3600;
  for (const auto& text :
       {write_binding_object(t, t.bindings[0], c), write_repeat_object(t, t.repeats[0], c),
        write_repeat_object(t, t.repeats[1], c), write_todo_object(t, c),
        write_feed(FeedInfo{"Work", "#3366CC", true}, {t}, c)}) {
    icalcomponent* root = icalparser_parse_string(text.c_str());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(icalrestriction_check(root), 1) << text;
    // The parser returns a component even when a value inside it is unreadable and leaves an error
    // property in its place. A root that is not null therefore proves little without this count.
    EXPECT_EQ(icalcomponent_count_errors(root), 0) << text;
    icalcomponent_free(root);
  }
}

// Takes a body with plain "\n" line ends and writes each line with the wanted ending, adding one
// after the last line if it is missing. An empty body gives a calendar with no component in it.
// Nothing is folded, so a very long line stays one line, and a fold wanted in the input has to be
// put into the body by hand.
std::string calendar(const std::string& body, const std::string& eol = "\r\n") {
  std::string text = "BEGIN:VCALENDAR" + eol + "VERSION:2.0" + eol + "PRODID:-//Test//EN" + eol;
  std::size_t pos = 0;
  while (pos < body.size()) {
    std::size_t end = body.find('\n', pos);
    if (end == std::string::npos) end = body.size();
    text += body.substr(pos, end - pos) + eol;
    pos = end + 1;
  }
  return text + "END:VCALENDAR" + eol;
}

// Ends without a line break, so a component appended to it needs "\n" in front. The UID x1 is
// fixed: a second VEVENT with x1 and a RECURRENCE-ID changes this event, one with another UID is a
// separate event.
std::string event(const std::string& props) {
  return "BEGIN:VEVENT\nUID:x1\nDTSTAMP:20270101T000000Z\nSUMMARY:Run\n" + props + "\nEND:VEVENT";
}

// Parts a rule leaves out are taken from DTSTART: FREQ=WEEKLY alone, starting on Wednesday 6
// January, gives the mask 4, and FREQ=MONTHLY starting on the 15th gives day 15. BYMONTHDAY=-1 is
// the last day of the month and maps to 31. The list 30,29,28 with BYSETPOS=-1 maps to day 30,
// whatever the order of its numbers.
TEST(IcalRead, RulesMappedOntoWeeklyAndMonthly) {
  struct Case {
    std::string props;
    RepeatKind kind;
    int days;
    std::optional<int> day_of_month;
    // The last day the series may fire. COUNT is turned into a date: three Sundays from 4 January
    // are the 10th, 17th and 24th, so 24 January. An UNTIL before that day's start time excludes
    // the day: 06:59 on 1 February, for a series at 07:00, gives 31 January, while 07:00 itself
    // gives 1 February.
    std::optional<Date> until;
  } cases[] = {
      {"DTSTART:20270104T070000\nRRULE:FREQ=WEEKLY;BYDAY=MO,WE", RepeatKind::Weekly, 1 | 4, std::nullopt, std::nullopt},
      {"DTSTART:20270106T070000\nRRULE:FREQ=WEEKLY", RepeatKind::Weekly, 4, std::nullopt, std::nullopt},
      {"DTSTART:20270104T070000\nRRULE:FREQ=WEEKLY;INTERVAL=1;WKST=MO;BYDAY=SU;COUNT=3", RepeatKind::Weekly, 64,
       std::nullopt, D(2027, 1, 24)},
      {"DTSTART:20270104T070000\nRRULE:FREQ=WEEKLY;BYDAY=MO;UNTIL=20270201T065900", RepeatKind::Weekly, 1,
       std::nullopt, D(2027, 1, 31)},
      {"DTSTART:20270104T070000\nRRULE:FREQ=WEEKLY;BYDAY=MO;UNTIL=20270201T070000", RepeatKind::Weekly, 1,
       std::nullopt, D(2027, 2, 1)},
      {"DTSTART;VALUE=DATE:20270115\nRRULE:FREQ=MONTHLY", RepeatKind::Monthly, 0, 15, std::nullopt},
      {"DTSTART;VALUE=DATE:20270131\nRRULE:FREQ=MONTHLY;BYMONTHDAY=-1", RepeatKind::Monthly, 0, 31, std::nullopt},
      {"DTSTART;VALUE=DATE:20270130\nRRULE:FREQ=MONTHLY;BYSETPOS=-1;BYMONTHDAY=30,29,28", RepeatKind::Monthly, 0, 30,
       std::nullopt},
      {"DTSTART;VALUE=DATE:20270131\nRRULE:FREQ=MONTHLY;BYMONTHDAY=28,29,30,31;BYSETPOS=-1;COUNT=3",
       RepeatKind::Monthly, 0, 31, D(2027, 3, 31)},
      {"DTSTART;VALUE=DATE:20270110\nRRULE:FREQ=MONTHLY;BYMONTHDAY=10;UNTIL=20270610", RepeatKind::Monthly, 0, 10,
       D(2027, 6, 10)},
  };
  for (auto& c : cases) {
    auto ev = read_event_object(calendar(event(c.props)));
    ASSERT_TRUE(ev) << c.props << ": " << ev.error().message;
    ASSERT_TRUE(ev->rule) << c.props;
    EXPECT_EQ(ev->rule->kind, c.kind) << c.props;
    EXPECT_EQ(ev->rule->days, c.days) << c.props;
    EXPECT_EQ(ev->rule->day_of_month, c.day_of_month) << c.props;
    EXPECT_EQ(ev->rule->until, c.until) << c.props;
  }
}

// Lengths are measured on the local wall clock. On the spring-forward night in Rome an event from
// 00:30 to 01:30 UTC runs from 01:30 to 03:30 local, so it reads as 120 minutes though one hour
// passes. For all-day events DTEND is the day after, so the 4th to the 5th is a single day with 0
// minutes.
TEST(IcalRead, TimesAndZones) {
  // New York's rules, four or five hours behind UTC by season. Passing them in the text lets the
  // TZID be resolved from the calendar itself.
  const std::string ny_zone = "BEGIN:VTIMEZONE\nTZID:America/New_York\nBEGIN:STANDARD\nDTSTART:19701101T020000\n"
                              "RRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=1SU\nTZOFFSETFROM:-0400\nTZOFFSETTO:-0500\n"
                              "END:STANDARD\nBEGIN:DAYLIGHT\nDTSTART:19700308T020000\n"
                              "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=2SU\nTZOFFSETFROM:-0500\nTZOFFSETTO:-0400\n"
                              "END:DAYLIGHT\nEND:VTIMEZONE\n";
  struct Case {
    std::string body;
    // The zone the user lives in. When given, times are moved into it: 09:00 in New York is 15:00
    // in Rome, or 900. When it is empty, a time with a TZID keeps its own clock, and a UTC time
    // needs the calendar's X-WR-TIMEZONE, which makes 07:30Z into 08:30.
    std::optional<std::string> zone;
    Date date;
    // Minutes after midnight in the resulting zone. The date can change with it: 23:30Z on 4
    // January is 00:30 on the 5th in Rome, so the time is 30.
    std::optional<int> time;
    int duration;
  } cases[] = {
      {event("DTSTART:20270104T073000\nDTEND:20270104T090000"), std::nullopt, D(2027, 1, 4), 450, 90},
      {event("DTSTART:20270104T233000\nDTEND:20270105T010000"), std::nullopt, D(2027, 1, 4), 1410, 90},
      {event("DTSTART;VALUE=DATE:20270104\nDTEND;VALUE=DATE:20270105"), std::nullopt, D(2027, 1, 4), std::nullopt, 0},
      {event("DTSTART;VALUE=DATE:20270104"), std::nullopt, D(2027, 1, 4), std::nullopt, 0},
      {event("DTSTART:20270104T073000Z\nDURATION:PT1H"), "Europe/Rome", D(2027, 1, 4), 510, 60},
      {event("DTSTART:20270704T073000Z\nDURATION:PT1H"), "Europe/Rome", D(2027, 7, 4), 570, 60},
      {event("DTSTART:20270104T233000Z\nDURATION:PT1H"), "Europe/Rome", D(2027, 1, 5), 30, 60},
      // The spring-forward night in Rome: 00:30 UTC is 01:30 local, 01:30 UTC is 03:30 local.
      {event("DTSTART:20270328T003000Z\nDTEND:20270328T013000Z"), "Europe/Rome", D(2027, 3, 28), 90, 120},
      {ny_zone + event("DTSTART;TZID=America/New_York:20270104T090000\nDURATION:PT30M"), std::nullopt, D(2027, 1, 4),
       540, 30},
      {ny_zone + event("DTSTART;TZID=America/New_York:20270104T090000\nDURATION:PT30M"), "Europe/Rome",
       D(2027, 1, 4), 900, 30},
      {ny_zone + event("DTSTART;TZID=America/New_York:20270104T090000\nDURATION:PT30M"), "America/New_York",
       D(2027, 1, 4), 540, 30},
      {"X-WR-TIMEZONE:Europe/Rome\n" + event("DTSTART:20270104T073000Z"), std::nullopt, D(2027, 1, 4), 510, 0},
  };
  for (auto& c : cases) {
    auto ev = read_event_object(calendar(c.body), ReadOptions{c.zone});
    ASSERT_TRUE(ev) << c.body << ": " << ev.error().message;
    EXPECT_EQ(ev->date, c.date) << c.body;
    EXPECT_EQ(ev->time, c.time) << c.body;
    EXPECT_EQ(ev->duration_minutes, c.duration) << c.body;
  }

  // A weekly series moved into the user's zone across midnight keeps its days with the dates.
  struct Series {
    std::optional<std::string> zone;
    // 21:00 in New York is 03:00 the next day in Rome, so every weekday moves on by one: Monday,
    // Wednesday and Sunday, 1 | 4 | 64, become Tuesday, Thursday and Monday, 2 | 8 | 1. Sunday has
    // to wrap round to Monday instead of leaving the mask.
    int days;
    std::optional<int> time;
    // UNTIL is 03:00Z on 2 February, which is 22:00 on the 1st in New York and 04:00 on the 2nd in
    // Rome. Each lies an hour after that day's occurrence, so the end is 1 February or 2 February
    // depending on the zone.
    std::optional<Date> until;
  } series[] = {
      {std::nullopt, 1 | 4 | 64, 21 * 60, D(2027, 2, 1)},
      {"America/New_York", 1 | 4 | 64, 21 * 60, D(2027, 2, 1)},
      {"Europe/Rome", 2 | 8 | 1, 3 * 60, D(2027, 2, 2)},
  };
  const std::string counted = "RRULE:FREQ=WEEKLY;BYDAY=MO,WE,SU;COUNT=4";  // Mon 4, Wed 6, Sun 10, Mon 11 January
  struct Counted {
    std::optional<std::string> zone;
    // The fourth occurrence is Monday 11 January at 21:00 in New York, which is already the 12th
    // in Rome. Counting has to come before the change of zone, or be shifted with it.
    std::optional<Date> until;
  } counts[] = {{std::nullopt, D(2027, 1, 11)}, {"Europe/Rome", D(2027, 1, 12)}};
  for (auto& c : counts) {
    auto ev = read_event_object(
        calendar(ny_zone + event("DTSTART;TZID=America/New_York:20270104T210000\n" + counted)), ReadOptions{c.zone});
    ASSERT_TRUE(ev) << ev.error().message;
    ASSERT_TRUE(ev->rule);
    EXPECT_EQ(ev->rule->until, c.until) << c.zone.value_or("-");
  }
  for (auto& c : series) {
    auto ev = read_event_object(
        calendar(ny_zone + event("DTSTART;TZID=America/New_York:20270104T210000\nDURATION:PT1H\n"
                                 "RRULE:FREQ=WEEKLY;BYDAY=MO,WE,SU;UNTIL=20270202T030000Z")),
        ReadOptions{c.zone});
    ASSERT_TRUE(ev) << ev.error().message;
    ASSERT_TRUE(ev->rule);
    EXPECT_EQ(ev->rule->days, c.days) << c.zone.value_or("-");
    EXPECT_EQ(ev->time, c.time);
    EXPECT_EQ(ev->rule->until, c.until) << c.zone.value_or("-");
  }
}

// Three kinds of refusal are told apart. unsupported_data is for text that is broken,
// contradictory or not one single object; wrong_component is for a sound object of the other type;
// not_representable is for sound data the planner has no form for, such as a daily rule, a monthly
// rule with a time of day or an event of several days.
TEST(IcalRead, RefusalsAreValues) {
  const std::string todo = "BEGIN:VTODO\nUID:t\nDTSTAMP:20270101T000000Z\nSUMMARY:x\nEND:VTODO";
  std::string deep = "BEGIN:VCALENDAR\r\n";
  // Opens 5000 components inside each other and closes none, to make sure that deep nesting ends
  // in a refusal and does not use up the stack.
  for (int i = 0; i < 5000; ++i) deep += "BEGIN:X-DEEP\r\n";
  struct Case {
    std::string text;
    ErrorKind kind;
  } cases[] = {
      {"", ErrorKind::unsupported_data},
      {"hello world", ErrorKind::unsupported_data},
      {"BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:a", ErrorKind::unsupported_data},
      {calendar(event("DTSTART:20270104T070000")) + calendar(event("DTSTART:20270104T070000")),
       ErrorKind::unsupported_data},
      {calendar(""), ErrorKind::unsupported_data},
      {calendar(todo), ErrorKind::wrong_component},
      {calendar(event("SUMMARY:no start")), ErrorKind::unsupported_data},
      {calendar(event("DTSTART:20270104T070000") + "\nBEGIN:VEVENT\nUID:x2\nDTSTART:20270105T070000\nEND:VEVENT"),
       ErrorKind::unsupported_data},
      {calendar(event("DTSTART:20270104T070000\nRRULE:FREQ=DAILY")), ErrorKind::not_representable},
      {calendar(event("DTSTART:20270104T070000\nRRULE:FREQ=YEARLY")), ErrorKind::not_representable},
      {calendar(event("DTSTART:20270104T070000\nRRULE:FREQ=WEEKLY;INTERVAL=2;BYDAY=MO")), ErrorKind::not_representable},
      {calendar(event("DTSTART;VALUE=DATE:20270104\nRRULE:FREQ=MONTHLY;BYMONTH=1,6")), ErrorKind::not_representable},
      {calendar(event("DTSTART;VALUE=DATE:20270104\nRRULE:FREQ=MONTHLY;BYDAY=1MO")), ErrorKind::not_representable},
      {calendar(event("DTSTART;VALUE=DATE:20270104\nRRULE:FREQ=MONTHLY;BYMONTHDAY=1,15")), ErrorKind::not_representable},
      {calendar(event("DTSTART:20270104T070000\nRRULE:FREQ=MONTHLY")), ErrorKind::not_representable},
      {calendar(event("DTSTART:20270104T070000\nRRULE:FREQ=WEEKLY;BYDAY=1MO")), ErrorKind::not_representable},
      {calendar(event("DTSTART:20270104T070000\nRRULE:FREQ=WEEKLY\nRDATE:20270110T070000")),
       ErrorKind::not_representable},
      {calendar(event("DTSTART:20270104T070000Z")), ErrorKind::not_representable},
      {calendar(event("DTSTART;VALUE=DATE:20270104\nDTEND;VALUE=DATE:20270107")), ErrorKind::not_representable},
      {calendar(event("DTSTART:20270104T070000\nDURATION:P2D")), ErrorKind::not_representable},
      {calendar(event("DTSTART:20270104T070000\nDTEND:20270104T060000")), ErrorKind::unsupported_data},
      {calendar(event("DTSTART:20270104T070000\nDTEND;VALUE=DATE:20270105")), ErrorKind::unsupported_data},
      {calendar(event("DTSTART;TZID=Nowhere/Else:20270104T070000")), ErrorKind::not_representable},  // zone given below
      {calendar("BEGIN:VEVENT\nDTSTART:20270104T070000\nEND:VEVENT"), ErrorKind::unsupported_data},  // no UID
      {calendar(event("DTSTART:20270104T070000\nRRULE:FREQ=WEEKLY") +
                "\nBEGIN:VEVENT\nUID:x1\nRECURRENCE-ID;RANGE=THISANDFUTURE:20270111T070000\n"
                "DTSTART:20270111T080000\nEND:VEVENT"),
       ErrorKind::not_representable},
      {calendar(event("DTSTART:20270104T070000\nRRULE:FREQ=FORTNIGHTLY")), ErrorKind::unsupported_data},
      {calendar(event("DTSTART:20270104T070000\nRRULE:FREQ=WEEKLY\nEXDATE:someday")), ErrorKind::unsupported_data},
      {calendar(event("DTSTART:20270104T070000\nDURATION:one hour")), ErrorKind::unsupported_data},
      {calendar(event("DTSTART:4 January")), ErrorKind::unsupported_data},
      {deep, ErrorKind::unsupported_data},
      {std::string("BEGIN:VCALENDAR\r\n\0\r\nEND:VCALENDAR\r\n", 32), ErrorKind::unsupported_data},
      {calendar(event("DTSTART:20270104T070000\nDESCRIPTION:" + std::string(5 * 1024 * 1024, 'a'))),
       ErrorKind::unsupported_data},
  };
  for (auto& c : cases) {
    // A zone is given so that the unknown TZID really has to be converted. Without one, a time
    // with a TZID can simply keep its own clock.
    auto ev = read_event_object(c.text, ReadOptions{"Europe/Rome"});
    // The UTC start is refused for want of any zone to place it in, and with Rome given it would
    // be accepted. That case is therefore read again without options; the search matches its
    // DTSTART and not the DTSTAMP, which ends in T000000Z.
    if (c.text.find("T070000Z") != std::string::npos) ev = read_event_object(c.text);
    // Stops the test if a value came back, since the next lines read the error. The text is cut to
    // 300 bytes because one case holds five megabytes.
    ASSERT_FALSE(ev) << c.text.substr(0, 300);
    EXPECT_EQ(ev.error().kind, c.kind) << c.text.substr(0, 300) << "\n" << ev.error().message;
    EXPECT_FALSE(ev.error().message.empty());
  }
  auto t = read_todo_object(calendar(event("DTSTART:20270104T070000")));
  ASSERT_FALSE(t);
  EXPECT_EQ(t.error().kind, ErrorKind::wrong_component);
  // The planner's to-dos have no repeat, so a to-do with a rule is refused instead of being read
  // with the rule dropped.
  auto r = read_todo_object(calendar("BEGIN:VTODO\nUID:t\nRRULE:FREQ=WEEKLY\nEND:VTODO"));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, ErrorKind::not_representable);
  auto due = read_todo_object(calendar("BEGIN:VTODO\nUID:t\nDUE:next friday\nEND:VTODO"));
  ASSERT_FALSE(due);
  EXPECT_EQ(due.error().kind, ErrorKind::unsupported_data);
  // The message names the property at fault and not merely that the text is bad.
  EXPECT_EQ(due.error().message, "The DUE property cannot be read.");
}

TEST(IcalRead, ToleratesLineEndingsFoldingAndUnknownProperties) {
  // The description is folded by hand: of the two spaces that open the next line the first marks
  // the fold and the second belongs to the text, which gives "first part and the rest". CATEGORIES
  // appears twice and must be gathered into one list in the order of the text. The foreign
  // property and component have to be passed over without an error.
  const std::string body =
      event("DTSTART:20270104T070000\nDURATION:PT45M\nX-SOMEONE-ELSE;X-P=1:kept aside\nCOLOR:red\n"
            "DESCRIPTION:first part\n  and the rest\nCATEGORIES:A,B\nCATEGORIES:C\nBEGIN:X-UNKNOWN\nFOO:bar\nEND:X-UNKNOWN");
  // Runs the same body with both line endings, as files saved on various systems may lack the
  // carriage return.
  for (const std::string eol : {"\r\n", "\n"}) {
    auto ev = read_event_object(calendar(body, eol));
    ASSERT_TRUE(ev) << ev.error().message;
    EXPECT_EQ(ev->summary, "Run");
    EXPECT_EQ(ev->description, "first part and the rest");
    EXPECT_EQ(ev->categories, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(ev->duration_minutes, 45);
  }
  // A change with STATUS:CANCELLED means that the occurrence is gone. It is expected among the
  // excluded dates and not as an override, which would keep it visible.
  auto cancelled = read_event_object(calendar(
      event("DTSTART:20270104T070000\nRRULE:FREQ=WEEKLY") +
      "\nBEGIN:VEVENT\nUID:x1\nRECURRENCE-ID:20270111T070000\nDTSTART:20270111T070000\nSTATUS:CANCELLED\nEND:VEVENT"));
  ASSERT_TRUE(cancelled) << cancelled.error().message;
  EXPECT_EQ(cancelled->exdates, std::vector<Date>{D(2027, 1, 11)});
  EXPECT_TRUE(cancelled->overrides.empty());
}

// STATUS decides when it is there: NEEDS-ACTION outweighs a COMPLETED date, which is then dropped,
// and IN-PROCESS outweighs 100 percent. Without STATUS, either a COMPLETED date or 100 percent
// makes the to-do finished, while 40 percent leaves it open.
TEST(IcalRead, TodoStatus) {
  struct Case {
    std::string lines;
    bool completed;
    // Can be empty on a finished to-do, when the text says that it is done but not when.
    std::optional<Date> completed_on;
    std::optional<Date> due;
  } cases[] = {
      {"STATUS:COMPLETED\nCOMPLETED:20270102T100000Z", true, D(2027, 1, 2), std::nullopt},
      {"STATUS:COMPLETED", true, std::nullopt, std::nullopt},
      {"STATUS:NEEDS-ACTION\nCOMPLETED:20270102T100000Z", false, std::nullopt, std::nullopt},
      {"STATUS:IN-PROCESS\nPERCENT-COMPLETE:100", false, std::nullopt, std::nullopt},
      {"COMPLETED:20270102T100000Z", true, D(2027, 1, 2), std::nullopt},
      {"PERCENT-COMPLETE:100", true, std::nullopt, std::nullopt},
      {"PERCENT-COMPLETE:40", false, std::nullopt, std::nullopt},
      {"DUE;VALUE=DATE:20270110", false, std::nullopt, D(2027, 1, 10)},
      {"DUE:20270110T233000Z", false, std::nullopt, D(2027, 1, 10)},  // no zone known: its own date
  };
  for (auto& c : cases) {
    auto t = read_todo_object(calendar("BEGIN:VTODO\nUID:t\nSUMMARY:x\n" + c.lines + "\nEND:VTODO"));
    ASSERT_TRUE(t) << c.lines << ": " << t.error().message;
    EXPECT_EQ(t->completed, c.completed) << c.lines;
    EXPECT_EQ(t->completed_on, c.completed_on) << c.lines;
    EXPECT_EQ(t->due, c.due) << c.lines;
  }
  // With the user's zone known, a late UTC time is the next local day.
  auto rome = read_todo_object(calendar("BEGIN:VTODO\nUID:t\nDUE:20270110T233000Z\nCOMPLETED:20270102T233000Z\nEND:VTODO"),
                               ReadOptions{"Europe/Rome"});
  ASSERT_TRUE(rome) << rome.error().message;
  EXPECT_EQ(rome->due, D(2027, 1, 11));
  EXPECT_EQ(rome->completed_on, D(2027, 1, 3));
}

// Covers the edges of each band: 1 and 4 are important, 5 is normal, 6 and 9 are not important. A
// value of 0, which iCalendar defines as undefined, and a missing PRIORITY both count as normal.
TEST(IcalRead, TodoPriorities) {
  struct Case {
    std::string line;
    int priority;
  } cases[] = {{"PRIORITY:1", domain::kPriorityImportant}, {"PRIORITY:4", domain::kPriorityImportant},
               {"PRIORITY:5", domain::kPriorityNormal},    {"PRIORITY:0", domain::kPriorityNormal},
               {"PRIORITY:6", domain::kPriorityNotImportant}, {"PRIORITY:9", domain::kPriorityNotImportant},
               {"X-NONE:1", domain::kPriorityNormal}};
  for (auto& c : cases) {
    auto t = read_todo_object(calendar("BEGIN:VTODO\nUID:t\nSUMMARY:x\nDUE:20270110T120000\n" + c.line + "\nEND:VTODO"));
    ASSERT_TRUE(t) << t.error().message;
    EXPECT_EQ(t->priority, c.priority) << c.line;
    // A DUE with a time of day is reduced to its date.
    EXPECT_EQ(t->due, D(2027, 1, 10));
    EXPECT_FALSE(t->completed);
  }
}

// Reading a whole file is more lenient than reading one object. A rule the planner cannot hold is
// turned into single events with a warning, an event without a UID is kept with an empty one, and
// an entry that cannot be used is left out with a warning while the rest is still read.
TEST(IcalFile, KeepsRulesItCanHoldAndExpandsTheOthers) {
  // Passed in instead of being taken from the clock, so the year of expanded events starts on a
  // known day. The daily series begins in June 2026, and its days before today must not appear.
  const Date today = D(2027, 1, 3);
  std::string body =
      event("DTSTART:20270104T070000\nRRULE:FREQ=WEEKLY;BYDAY=MO") + "\n" +
      "BEGIN:VEVENT\nUID:daily\nSUMMARY:Stretch\nDTSTART:20260601T060000\nDURATION:PT10M\n"
      "RRULE:FREQ=DAILY\nEXDATE:20270105T060000\nEND:VEVENT\n"
      "BEGIN:VEVENT\nUID:daily\nRECURRENCE-ID:20270104T060000\nDTSTART:20270104T080000\nDURATION:PT20M\nEND:VEVENT\n"
      "BEGIN:VEVENT\nUID:biweekly\nSUMMARY:Bins\nDTSTART;VALUE=DATE:20270101\nRRULE:FREQ=WEEKLY;INTERVAL=2;UNTIL=20270201\n"
      "END:VEVENT\n"
      "BEGIN:VEVENT\nUID:broken\nSUMMARY:No start\nEND:VEVENT\n"
      "BEGIN:VEVENT\nUID:once\nSUMMARY:Dentist\nDTSTART:20270120T153000\nDTEND:20270120T161500\nEND:VEVENT\n"
      "BEGIN:VEVENT\nSUMMARY:No UID\nDTSTART;VALUE=DATE:20270201\nEND:VEVENT\n"
      "BEGIN:VTODO\nUID:todo1\nSUMMARY:Call\nSTATUS:COMPLETED\nCOMPLETED:20270102T100000Z\nEND:VTODO\n"
      "BEGIN:VTODO\nUID:todo2\nSUMMARY:Repeat\nRRULE:FREQ=DAILY\nEND:VTODO";
  auto file = read_calendar_file(calendar(body), today);
  ASSERT_TRUE(file) << file.error().message;

  // Pointers into file->events, which is not changed afterwards. Expanded events keep the UID of
  // their series, and that is how they are sorted here; the remaining ones stay in the order of
  // the file.
  std::vector<const EventObject*> stretch, bins, kept;
  for (const auto& e : file->events) {
    if (e.uid == "daily") stretch.push_back(&e);
    else if (e.uid == "biweekly") bins.push_back(&e);
    else kept.push_back(&e);
  }
  ASSERT_EQ(kept.size(), 3u);
  ASSERT_TRUE(kept[0]->rule);
  EXPECT_EQ(kept[0]->rule->days, 1);
  EXPECT_EQ(kept[1]->summary, "Dentist");
  EXPECT_EQ(kept[1]->duration_minutes, 45);
  EXPECT_EQ(kept[2]->summary, "No UID");
  EXPECT_EQ(kept[2]->uid, "");
  EXPECT_EQ(kept[2]->date, D(2027, 2, 1));

  // Every day from today for a year, but the excluded 5 January; the 4th moved to 08:00 for 20 minutes.
  ASSERT_EQ(stretch.size(), 364u);
  EXPECT_EQ(stretch.front()->date, today);
  // The range has 365 days with today as the first, so the last is today plus 364; taking out 5
  // January leaves the 364 events counted above.
  EXPECT_EQ(stretch.back()->date, today.plusDays(364));
  for (const auto* e : stretch) {
    EXPECT_FALSE(e->rule);
    EXPECT_NE(e->date, D(2027, 1, 5));
  }
  EXPECT_EQ(stretch[1]->date, D(2027, 1, 4));
  EXPECT_EQ(stretch[1]->time, 8 * 60);
  EXPECT_EQ(stretch[1]->duration_minutes, 20);
  // Index 2 is 6 January, as the 5th is missing. It shows that the change made for the 4th has not
  // spread to the days after it.
  EXPECT_EQ(stretch[2]->time, 6 * 60);
  EXPECT_EQ(stretch[2]->duration_minutes, 10);

  std::vector<Date> bin_dates;
  for (const auto* e : bins) bin_dates.push_back(e->date);
  // Every second Friday from 1 January gives the 1st, 15th and 29th. The first lies before today,
  // and the next one, 12 February, is past UNTIL.
  EXPECT_EQ(bin_dates, (std::vector<Date>{D(2027, 1, 15), D(2027, 1, 29)}));

  // The finished to-do is kept, the repeating one is dropped and named in a warning.
  ASSERT_EQ(file->todos.size(), 1u);
  EXPECT_TRUE(file->todos[0].completed);
  EXPECT_EQ(file->todos[0].completed_on, D(2027, 1, 2));

  auto warned = [&](std::string_view what) {
    for (const auto& w : file->warnings)
      if (w.find(what) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(warned("\"Stretch\": A repeat rule of FREQ=DAILY")) << ::testing::PrintToString(file->warnings);
  EXPECT_TRUE(warned("\"Bins\": A repeat rule with INTERVAL=2"));
  EXPECT_TRUE(warned("\"No start\""));
  EXPECT_TRUE(warned("\"Repeat\""));
  // With the four texts above found, this count shows that nothing else was complained about, such
  // as the missing UID.
  EXPECT_EQ(file->warnings.size(), 4u);

  auto bad = read_calendar_file("not a calendar", today);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().kind, ErrorKind::unsupported_data);
}

// An object that a client created under its own UID must go out under that UID again, or the
// client would take it for a new one.
TEST(IcalWrite, AClientsUidIsKeptOnItsObject) {
  Task t = task_with({binding("1", D(2027, 1, 4), 600, 30)}, {weekly(1, 600, D(2027, 1, 4))});
  auto moved = binding("m", D(2027, 1, 12), 600, 30);
  moved.repeatId = "42";
  moved.occurrenceDate = D(2027, 1, 11);
  t.bindings.push_back(moved);
  WriteContext theirs = ctx();
  theirs.uid = "A1B2-C3@client.example";
  for (const auto& text : {write_binding_object(t, t.bindings[0], theirs), write_repeat_object(t, t.repeats[0], theirs),
                           write_todo_object(t, theirs)}) {
    // The series has a changed occurrence, so this covers its event as well: it must carry the
    // client's UID like the repeating event, or it would no longer belong to the series.
    EXPECT_EQ(text.find("@orbela"), std::string::npos) << text;
    EXPECT_TRUE(has_line(text, "UID:A1B2-C3@client.example"));
  }
  // One context serves every object of a feed, so its UID is ignored there; applied to all of
  // them, it would make different objects look like one.
  std::string feed = write_feed(FeedInfo{"All", std::nullopt, true}, {t}, theirs);
  EXPECT_EQ(feed.find("client.example"), std::string::npos);
}

// What the task operations take: the same checks the JSON side runs accept the requests made from a text.
TEST(IcalRead, RequestsForTheTaskOperations) {
  auto rule = weekly(1 | 4, 9 * 60 + 30, D(2027, 1, 4), D(2027, 3, 1));
  rule.reminderMinutes = 10;
  auto moved = binding("m", D(2027, 1, 12), std::nullopt, 0);
  moved.repeatId = "42";
  moved.occurrenceDate = D(2027, 1, 11);
  moved.completed = true;
  Task t = task_with({binding("1", D(2027, 1, 4), 23 * 60, 120), moved}, {rule, monthly(31, D(2027, 1, 4))});

  // Goes the whole way from a written text through the reader and the request to the check. Each
  // step is asserted before the next one uses its result.
  auto one = read_event_object(write_binding_object(t, t.bindings[0], ctx()));
  ASSERT_TRUE(one);
  auto b = domain::validateNewBinding(binding_request(*one));
  ASSERT_TRUE(b) << b.error().message;
  EXPECT_EQ(b->date, D(2027, 1, 4));
  EXPECT_EQ(b->time, 23 * 60);
  EXPECT_EQ(b->durationMinutes, 120);
  // An event without a rule gives no repeat request, which is how a caller can tell the two cases
  // apart.
  EXPECT_FALSE(repeat_request(*one));

  auto series = read_event_object(write_repeat_object(t, t.repeats[0], ctx()));
  ASSERT_TRUE(series);
  auto req = repeat_request(*series);
  ASSERT_TRUE(req);
  auto r = domain::validateRepeat(*req);
  ASSERT_TRUE(r) << r.error().message;
  EXPECT_EQ(r->kind, RepeatKind::Weekly);
  EXPECT_EQ(r->days, 1 | 4);
  EXPECT_EQ(r->timeOfDay, 9 * 60 + 30);
  EXPECT_EQ(r->durationMinutes, 45);
  EXPECT_EQ(r->reminderMinutes, 10);
  EXPECT_EQ(r->untilDate, D(2027, 3, 1));
  ASSERT_EQ(series->overrides.size(), 1u);
  auto change = binding_request(series->overrides[0]);
  // The caller fills in the id of the rule before the check; together with occurrenceDate it ties
  // the change to its slot in the series.
  change.repeatId = "42";
  auto c = domain::validateNewBinding(change);
  ASSERT_TRUE(c) << c.error().message;
  EXPECT_EQ(c->occurrenceDate, D(2027, 1, 11));
  EXPECT_EQ(c->date, D(2027, 1, 12));
  // The series runs at 09:30 but this change is all-day. The time must stay empty and not be
  // filled in from the series.
  EXPECT_FALSE(c->time);
  EXPECT_TRUE(c->completed);

  auto month = read_event_object(write_repeat_object(t, t.repeats[1], ctx()));
  ASSERT_TRUE(month);
  auto m = domain::validateRepeat(*repeat_request(*month));
  ASSERT_TRUE(m) << m.error().message;
  EXPECT_EQ(m->kind, RepeatKind::Monthly);
  EXPECT_EQ(m->dayOfMonth, 31);
}

// A file may hold several calendars one after the other, where the reader of a single object
// refuses a second one. A byte order mark in front is skipped, and a calendar without entries is a
// success with no events, not an error.
TEST(IcalFile, ReadsEveryCalendarOfTheFile) {
  const std::string a = event("DTSTART:20270104T070000");
  const std::string b = "BEGIN:VEVENT\nUID:x2\nSUMMARY:Swim\nDTSTART;VALUE=DATE:20270105\nEND:VEVENT";
  struct Case {
    std::string text;
    std::vector<std::string> summaries;
  } cases[] = {
      {calendar(a) + calendar(b), {"Run", "Swim"}},
      {calendar(a + "\n" + b, "\n"), {"Run", "Swim"}},
      {"\xEF\xBB\xBF" + calendar(b), {"Swim"}},
      {calendar(""), {}},
  };
  for (auto& c : cases) {
    auto file = read_calendar_file(c.text, D(2027, 1, 3));
    ASSERT_TRUE(file) << file.error().message;
    std::vector<std::string> got;
    for (const auto& e : file->events) got.push_back(e.summary);
    EXPECT_EQ(got, c.summaries) << c.text;
    EXPECT_TRUE(file->warnings.empty()) << ::testing::PrintToString(file->warnings);
  }
}

// The prefix gives the kind and the rest up to "@orbela" is the id. Refused are a foreign UID, an
// empty id, an unknown prefix, another domain and an id that contains a further "@", so a client's
// UID is not mistaken for an object of the planner.
TEST(IcalUid, OwnUidsParseBack) {
  for (auto kind : {ObjectKind::binding, ObjectKind::repeat, ObjectKind::task}) {
    auto ref = parse_uid(uid_of(kind, "12"));
    ASSERT_TRUE(ref);
    EXPECT_EQ(ref->kind, kind);
    EXPECT_EQ(ref->id, "12");
  }
  for (std::string_view other : {"x1", "b-@orbela", "q-1@orbela", "b-1@example.com", "b-1@x@orbela"})
    EXPECT_FALSE(parse_uid(other)) << other;
}

}  // namespace
}  // namespace orbela::ical

namespace orbela::ical {
namespace {

// Damaged texts (bytes cut, repeated, replaced; lines dropped) never crash a reader; each answers a value.
TEST(IcalRead, DamagedTextsAnswerValues) {
  auto rule = weekly(1 | 16, 9 * 60, D(2027, 1, 4), D(2027, 6, 1));
  auto moved = binding("m", D(2027, 1, 19), 14 * 60, 60);
  moved.repeatId = "42";
  moved.occurrenceDate = D(2027, 1, 18);
  // Copied from the moved one, so it keeps the repeatId; its own id and slot are what set it
  // apart.
  auto hidden = moved;
  hidden.id = "h";
  hidden.occurrenceDate = D(2027, 1, 11);
  hidden.hidden = true;
  Task t = task_with({moved, hidden}, {rule, monthly(30, D(2027, 1, 1))});
  t.closedAt = "2027-02-01";
  // Three kinds of starting text: a series with a change and an exclusion, a feed with to-dos, and
  // a foreign calendar whose daily rule has to be expanded. The damage starts from valid texts so
  // that many results still get past the first checks and reach the deeper code.
  const std::vector<std::string> seeds = {
      write_repeat_object(t, t.repeats[0], ctx()),
      write_feed(FeedInfo{"All", "#112233", true}, {t}, ctx()),
      calendar("X-WR-TIMEZONE:Europe/Rome\n" +
               event("DTSTART;TZID=Europe/Rome:20270104T070000\nRRULE:FREQ=DAILY;COUNT=5\nEXDATE:20270105T070000Z")),
  };
  // The fixed seed gives the same texts on every run, so a failure can be repeated. Plain
  // remainders are used below because the library's distributions may differ between
  // implementations.
  std::mt19937 random(20270103);
  // Fragments that are likely to upset a parser: component borders, separators, a fold, half of a
  // four-byte character and a number far out of range. "\0" turns into an empty string here, as
  // the conversion stops at the zero byte.
  const std::string pieces[] = {"BEGIN:VEVENT\r\n", "END:VEVENT\r\n", "BEGIN:VCALENDAR\r\n", ";", ":", ",", "\r\n ",
                                "\\", "=", "RRULE:FREQ=WEEKLY;BYDAY=", "T", "Z", "\xF0\x9F", "\0", "99999999"};
  for (int round = 0; round < 3000; ++round) {
    // The 3000 rounds are shared evenly, a thousand for each of the three texts.
    std::string text = seeds[round % seeds.size()];
    int edits = 1 + static_cast<int>(random() % 4);
    // Stops once everything has been erased, since the position is a remainder by the text's size
    // and that must not be zero.
    for (int e = 0; e < edits && !text.empty(); ++e) {
      std::size_t at = random() % text.size();
      // May reach past the end of the text; erase and substr both cut the length to what is left.
      std::size_t len = 1 + random() % 40;
      switch (random() % 4) {
        case 0: text.erase(at, len); break;
        case 1: text.insert(at, text.substr(at, len)); break;
        case 2: text[at] = static_cast<char>(random() % 256); break;
        default: {
          const auto& p = pieces[random() % std::size(pieces)];
          // An empty piece stands for a single zero byte, which is built by its length because a
          // literal would lose it.
          text.insert(at, p.empty() ? std::string(1, '\0') : p);
        }
      }
    }
    auto ev = read_event_object(text, ReadOptions{"Europe/Rome"});
    auto todo = read_todo_object(text);
    auto file = read_calendar_file(text, D(2027, 1, 3));
    // Either outcome is fine, as the damage may leave a valid text. What must hold is that the
    // call returns and that a refusal says why.
    if (!ev) { EXPECT_FALSE(ev.error().message.empty()); }
    if (!todo) { EXPECT_FALSE(todo.error().message.empty()); }
    // Damage can turn a bounded rule into an endless one, so this checks that expansion stays
    // limited for a text of this size.
    if (file) { EXPECT_LE(file->events.size(), 4000u); }
  }
}

}  // namespace
}  // namespace orbela::ical
