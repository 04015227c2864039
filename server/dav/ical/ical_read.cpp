// Reading iCalendar text with libical into plain structs.
#include <libical/ical.h>

#include <algorithm>
#include <charconv>
#include <memory>
#include <mutex>
#include <set>

#include "dav/ical/ical.hpp"

namespace orbela::ical {

using domain::Date;

namespace {

// Limit for the text of a single event or to-do object; kMaxFileBytes is the larger limit for a
// whole calendar file. parse compares the size before it scans or copies anything, so the limit
// also bounds the work of the checks that follow.
constexpr std::size_t kMaxObjectBytes = 4 * 1024 * 1024;
constexpr std::size_t kMaxFileBytes = 64 * 1024 * 1024;
// The eighth open BEGIN is still accepted, the ninth refuses the text.
constexpr int kMaxDepth = 8;
constexpr int kMaxExpanded = 1000;        // occurrences of one expanded series
constexpr int kMaxIterations = 200'000;   // steps of the recurrence iterator for one series
constexpr int kMaxCount = 20'000;         // a longer COUNT is read as a rule without end

// The std::unexpected converts to a Result of whatever value type the caller returns, so one
// helper serves them all. The kind matters as much as the message: read_calendar_file expands a
// series only after a not_representable error.
std::unexpected<Error> fail(ErrorKind kind, std::string message) {
  return std::unexpected(Error{kind, std::move(message)});
}

// The flag is global to libical. With fatal errors on, libical would abort the process on bad
// input; turned off, it reports through null results and error properties, which the code below
// checks. call_once lets parse run this on every call, from several threads too.
void init_libical() {
  static std::once_flag once;
  std::call_once(once, [] { icalerror_set_errors_are_fatal(0); });
}

// Freeing the root frees the whole tree. The raw icalcomponent and icalproperty pointers used
// below are borrowed from that tree, so they are valid only while the ComponentPtr made by parse
// lives.
struct ComponentFree {
  void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
using ComponentPtr = std::unique_ptr<icalcomponent, ComponentFree>;

// Nesting of BEGIN/END lines, checked before libical sees the text (freeing deep trees recurses).
bool nesting_within(std::string_view text, int max_depth) {
  int depth = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    // The last line may lack a newline; pos then becomes text.size() + 1 and the loop ends.
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    // Only the line's characters are raised to upper case, so the word passed in must already be
    // upper case. A CR at the line end does not matter, since only the start of the line is
    // compared.
    auto starts = [&](std::string_view word) {
      if (line.size() < word.size()) return false;
      for (std::size_t i = 0; i < word.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(line[i])) != word[i]) return false;
      return true;
    };
    if (starts("BEGIN:")) {
      if (++depth > max_depth) return false;
    } else if (starts("END:")) {
      --depth;
    }
  }
  return true;
}

// Checks the raw text first and hands it to libical last, cheapest test first. The caller owns the
// returned tree and must keep it until everything has been copied out of it.
Result<ComponentPtr> parse(std::string_view text, std::size_t max_bytes) {
  init_libical();
  if (text.size() > max_bytes) return fail(ErrorKind::unsupported_data, "The calendar text is too large.");
  // The parser gets a C string and would stop at the first NUL, so the rest of the text would be
  // dropped without an error.
  if (text.find('\0') != std::string_view::npos)
    return fail(ErrorKind::unsupported_data, "The calendar text holds a NUL character.");
  if (!nesting_within(text, kMaxDepth))
    return fail(ErrorKind::unsupported_data, "The calendar text nests components too deeply.");
  // A string_view need not end in NUL, which the parser needs; the copy also allows the byte order
  // mark to be cut off below, so that the text starts with its BEGIN line.
  std::string copy(text);
  if (copy.starts_with("\xEF\xBB\xBF")) copy.erase(0, 3);
  ComponentPtr root(icalparser_parse_string(copy.c_str()));
  if (!root) return fail(ErrorKind::unsupported_data, "The text is not iCalendar.");
  return root;
}

// The VCALENDARs of a parsed text (one, or several under an XROOT).
std::vector<icalcomponent*> calendars_of(icalcomponent* root) {
  std::vector<icalcomponent*> out;
  if (icalcomponent_isa(root) == ICAL_VCALENDAR_COMPONENT) {
    out.push_back(root);
  } else if (icalcomponent_isa(root) == ICAL_XROOT_COMPONENT) {
    for (auto* c = icalcomponent_get_first_component(root, ICAL_VCALENDAR_COMPONENT); c;
         c = icalcomponent_get_next_component(root, ICAL_VCALENDAR_COMPONENT))
      out.push_back(c);
  }
  // A root of another kind, such as a lone VEVENT, gives an empty list, which the callers turn
  // into an error.
  return out;
}

// Gathers the direct children into a vector because libical keeps the position of such a walk
// inside the parent component. A loop over the vector may query the same parent again without
// losing its place.
std::vector<icalcomponent*> children(icalcomponent* parent, icalcomponent_kind kind) {
  std::vector<icalcomponent*> out;
  for (auto* c = icalcomponent_get_first_component(parent, kind); c;
       c = icalcomponent_get_next_component(parent, kind))
    out.push_back(c);
  return out;
}

// As with children, the walk's position lives in the component, so the properties are collected
// first; callers can then look up other properties of comp inside their loops.
std::vector<icalproperty*> properties(icalcomponent* comp, icalproperty_kind kind) {
  std::vector<icalproperty*> out;
  for (auto* p = icalcomponent_get_first_property(comp, kind); p; p = icalcomponent_get_next_property(comp, kind))
    out.push_back(p);
  return out;
}

// Reads only the first property of the kind. None means it is absent or has no value; an empty
// text comes back as an empty string, which callers treat separately. The result is a copy,
// independent of libical's memory.
std::optional<std::string> text_of(icalcomponent* comp, icalproperty_kind kind) {
  auto* p = icalcomponent_get_first_property(comp, kind);
  if (!p) return std::nullopt;
  icalvalue* value = icalproperty_get_value(p);
  if (!value) return std::nullopt;
  const char* s = nullptr;
  switch (icalvalue_isa(value)) {
    case ICAL_TEXT_VALUE: s = icalvalue_get_text(value); break;
    case ICAL_STRING_VALUE: s = icalvalue_get_string(value); break;
    // Values of other types are returned in their iCalendar text form.
    default: s = icalproperty_get_value_as_string(p); break;
  }
  if (!s) return std::nullopt;
  return std::string(s);
}

// Finds an X- property by name, ignoring the case in the calendar; `name` must be given in upper
// case because only the other side is converted. The first match wins, and a match without a value
// gives an empty string rather than none.
std::optional<std::string> x_property(icalcomponent* comp, std::string_view name) {
  for (auto* p : properties(comp, ICAL_X_PROPERTY)) {
    const char* n = icalproperty_get_x_name(p);
    if (!n) continue;
    std::string_view nv(n);
    if (nv.size() != name.size() ||
        !std::equal(nv.begin(), nv.end(), name.begin(), [](char a, char b) { return std::toupper(a) == b; }))
      continue;
    const char* v = icalproperty_get_x(p);
    return std::string(v ? v : "");
  }
  return std::nullopt;
}

// libical drops a property whose value it cannot read and leaves an X-LIC-ERROR in its place. Losing one of the
// properties that place or repeat an item would change its meaning, so that refuses the item.
std::optional<Error> unreadable_property(icalcomponent* comp) {
  static const char* const kNeeded[] = {"DTSTART", "DTEND",  "DURATION", "RRULE", "RDATE",     "EXDATE",
                                        "EXRULE",  "RECURRENCE-ID", "DUE",   "COMPLETED", "STATUS"};
  // Errors about properties outside the list, such as a SUMMARY, are passed over and the item is
  // read without them.
  for (auto* p : properties(comp, ICAL_XLICERROR_PROPERTY)) {
    const char* text = icalproperty_get_xlicerror(p);
    if (!text) continue;
    std::string_view message(text);
    for (const char* name : kNeeded) {
      // The search depends on the wording of libical's message. With the words around it, a name
      // matches only as a whole: "in DUE property" is found for DUE and for no other entry of the
      // list.
      if (message.find(std::string("in ") + name + " property") != std::string_view::npos)
        return Error{ErrorKind::unsupported_data, std::string("The ") + name + " property cannot be read."};
    }
  }
  return std::nullopt;
}

// Accepts TRUE, 1 and YES in any case. A missing value, or one with spaces around it, is false.
bool is_true(const std::optional<std::string>& v) {
  if (!v) return false;
  std::string s;
  for (char c : *v) s += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s == "TRUE" || s == "1" || s == "YES";
}

// Keeps the order of first appearance and drops empty names and exact repeats; names that differ
// only in case both stay.
std::vector<std::string> categories_of(icalcomponent* comp) {
  std::vector<std::string> out;
  for (auto* p : properties(comp, ICAL_CATEGORIES_PROPERTY)) {
    const char* v = icalproperty_get_categories(p);
    if (!v) continue;
    std::string s(v);
    if (!s.empty() && std::find(out.begin(), out.end(), s) == out.end()) out.push_back(std::move(s));
  }
  return out;
}

// A moment as the user's local date and time of day.
struct Local {
  Date date;
  std::optional<int> minutes;  // none: a DATE value
};

// Turns every date or time of one calendar into the user's local date and minute. It borrows the
// calendar, whose VTIMEZONEs it searches, so it must not outlive the parsed tree. When the user's
// zone is unknown, zoned times keep their wall clock and UTC times are refused, as nothing says
// which local day they fall on.
class Zones {
 public:
  Zones(icalcomponent* calendar, const ReadOptions& options) : calendar_(calendar) {
    // A zone given by the caller takes precedence over the calendar's own X-WR-TIMEZONE; an empty
    // name counts as not given.
    if (options.zone && !options.zone->empty()) {
      zone_name_ = *options.zone;
    } else if (auto wr = x_property(calendar, "X-WR-TIMEZONE"); wr && !wr->empty()) {
      zone_name_ = *wr;
    }
    // The zone belongs to libical and is not freed here. A name libical does not know leaves zone_
    // null, which is handled like no zone at all.
    if (!zone_name_.empty()) zone_ = icaltimezone_get_builtin_timezone(zone_name_.c_str());
  }

  // DTSTART and its kind: DATE as it stands; floating as it stands; TZID as its wall clock (converted when the
  // user's zone is known and another); UTC converted to the user's zone.
  Result<Local> local(icalproperty* prop, struct icaltimetype t, std::string_view what) const {
    if (icaltime_is_null_time(t) || !icaltime_is_valid_time(t))
      return fail(ErrorKind::unsupported_data, std::string(what) + " is not a valid date or time.");
    // A DATE has no zone to convert from; shifting it could move an all-day event to the
    // neighbouring day.
    if (t.is_date) return make(t, what, false);
    const char* tzid = nullptr;
    if (prop) {
      if (auto* param = icalproperty_get_first_parameter(prop, ICAL_TZID_PARAMETER))
        tzid = icalparameter_get_tzid(param);
    }
    // UTC is tested before TZID, so a time ending in Z is converted from UTC whatever its
    // parameters say. With Rome as the user's zone in winter, 23:30 UTC becomes 00:30 of the next
    // day.
    if (icaltime_is_utc(t)) {
      if (!zone_)
        return fail(ErrorKind::not_representable,
                    std::string(what) + " is a UTC time and the user's time zone is not known; send floating or "
                                        "zoned local times.");
      return make(icaltime_convert_to_zone(t, zone_), what, true);
    }
    // A TZID equal to the user's zone name needs no conversion, and without a user zone there is
    // nothing to convert to; both cases fall through to the wall clock below.
    if (tzid && zone_ && zone_name_ != tzid) {
      // The calendar's own VTIMEZONE comes first, since a TZID is a name private to the calendar
      // and may differ from libical's names. Only then is it tried as a libical TZID and as a
      // plain zone name.
      icaltimezone* source = icalcomponent_get_timezone(calendar_, tzid);
      if (!source) source = icaltimezone_get_builtin_timezone_from_tzid(tzid);
      if (!source) source = icaltimezone_get_builtin_timezone(tzid);
      if (!source)
        return fail(ErrorKind::not_representable,
                    std::string(what) + " names the unknown time zone \"" + tzid + "\".");
      // The conversion starts from the zone held in the time itself, so the source has to be set
      // on a copy; a time without a zone would be treated as floating and keep its clock time.
      struct icaltimetype zoned = t;
      zoned.zone = source;
      return make(icaltime_convert_to_zone(zoned, zone_), what, true);
    }
    return make(t, what, true);
  }

 private:
  // Seconds are dropped: 21:30:45 gives 21 * 60 + 30 = 1290. With `timed` false the minutes stay
  // empty, which marks an all-day value for the rest of the code.
  static Result<Local> make(struct icaltimetype t, std::string_view what, bool timed) {
    auto d = Date::fromCivil(t.year, t.month, t.day);
    if (!d) return fail(ErrorKind::unsupported_data, std::string(what) + " is not a valid date.");
    Local out{*d, std::nullopt};
    if (timed) out.minutes = t.hour * 60 + t.minute;
    return out;
  }

  icalcomponent* calendar_;
  // Kept beside zone_ because local compares it with the TZID of a property.
  std::string zone_name_;
  icaltimezone* zone_ = nullptr;
};

// Reads the first property of the kind and passes the property along with its value, since the
// TZID is a parameter of the property. `what` is used only in error texts.
Result<Local> read_time(icalcomponent* comp, icalproperty_kind kind, const Zones& zones, std::string_view what) {
  auto* p = icalcomponent_get_first_property(comp, kind);
  if (!p) return fail(ErrorKind::unsupported_data, std::string("The event has no ") + std::string(what) + ".");
  icalvalue* v = icalproperty_get_value(p);
  // A date or time may be held under any of these three value types; others, such as a period, are
  // refused before the value is read as a date and time.
  if (!v || (icalvalue_isa(v) != ICAL_DATETIME_VALUE && icalvalue_isa(v) != ICAL_DATE_VALUE &&
             icalvalue_isa(v) != ICAL_DATETIMEDATE_VALUE))
    return fail(ErrorKind::unsupported_data, std::string(what) + " is not a date or time.");
  return zones.local(p, icalvalue_get_datetime(v), what);
}

// An all-day value counts as midnight. From 23:00 on one day to 01:00 on the next: 1440 + 60 -
// 1380 = 120. The result is negative when b comes before a.
int minutes_between(const Local& a, const Local& b) {
  return domain::daysBetween(a.date, b.date) * 1440 + b.minutes.value_or(0) - a.minutes.value_or(0);
}

// The length of an event in minutes (all day: 0 for one day, refused for more).
Result<int> read_duration(icalcomponent* comp, const Local& start, const Zones& zones) {
  // Stays empty when the event has neither DURATION nor DTEND.
  std::optional<int> minutes;
  // DURATION wins when both are present; DTEND is then not looked at.
  if (auto* p = icalcomponent_get_first_property(comp, ICAL_DURATION_PROPERTY)) {
    struct icaldurationtype d = icalproperty_get_duration(p);
    if (icaldurationtype_is_bad_duration(d))
      return fail(ErrorKind::unsupported_data, "DURATION is not a duration.");
    long long seconds = icaldurationtype_as_int(d);
    if (seconds < 0) return fail(ErrorKind::unsupported_data, "DURATION is negative.");
    // Rounds down to whole minutes, so 90 seconds become 1. The value is capped before the cast so
    // that a huge duration cannot overflow the int; the cap is still far over a day and is refused
    // for an all-day event below.
    minutes = static_cast<int>(std::min<long long>(seconds / 60, 1'000'000));
  } else if (icalcomponent_get_first_property(comp, ICAL_DTEND_PROPERTY)) {
    auto end = read_time(comp, ICAL_DTEND_PROPERTY, zones, "DTEND");
    if (!end) return std::unexpected(end.error());
    // One DATE and one time of day cannot be subtracted in a meaningful way: the DATE would
    // silently count as midnight.
    if (end->minutes.has_value() != start.minutes.has_value())
      return fail(ErrorKind::unsupported_data, "DTSTART and DTEND are not of the same kind.");
    minutes = minutes_between(start, *end);
    if (*minutes < 0) return fail(ErrorKind::unsupported_data, "DTEND is before DTSTART.");
  }
  // DTEND is exclusive, so an all-day event from 4 to 5 March spans 1440 minutes and is a single
  // day, stored as length 0. From 4 to 6 March it is 2880 and refused.
  if (!start.minutes) {
    if (minutes && *minutes > 1440)
      return fail(ErrorKind::not_representable, "An all-day event of more than one day has no Orbela form.");
    return 0;
  }
  if (!minutes) return 0;
  if (*minutes > domain::kMaxDurationMinutes)
    return fail(ErrorKind::not_representable, "An event longer than a day has no Orbela form.");
  return *minutes;
}

// The reminder: the first display or audio alarm before (or at) the start.
std::optional<int> read_reminder(icalcomponent* comp) {
  // Takes the first alarm that passes the tests below and ignores the others. An alarm that does
  // not fit is skipped and never makes the event fail.
  for (auto* alarm : children(comp, ICAL_VALARM_COMPONENT)) {
    auto* p = icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY);
    if (!p) continue;
    // A trigger relative to the end cannot be given as minutes before the start.
    if (auto* rel = icalproperty_get_first_parameter(p, ICAL_RELATED_PARAMETER);
        rel && icalparameter_get_related(rel) == ICAL_RELATED_END)
      continue;
    struct icaltriggertype t = icalproperty_get_trigger(p);
    // A trigger with a time set is an absolute moment, not an offset from the start.
    if (!icaltime_is_null_time(t.time)) continue;
    int seconds = icaldurationtype_as_int(t.duration);
    // A positive offset fires after the start; zero is allowed and gives a reminder at the start.
    if (seconds > 0) continue;
    // The offset is negative before the start: 15 minutes before is -900 seconds, giving 15. Part
    // minutes are cut off.
    int minutes = -seconds / 60;
    if (minutes > domain::kMaxReminderMinutes) continue;
    return minutes;
  }
  return std::nullopt;
}

// Monday is bit 0 and Sunday bit 6. map_rule relies on this order when it rotates the days by a
// date shift. An unknown weekday gives 0 and so adds nothing to a mask.
int weekday_bit(icalrecurrencetype_weekday day) {
  switch (day) {
    case ICAL_MONDAY_WEEKDAY: return 1;
    case ICAL_TUESDAY_WEEKDAY: return 2;
    case ICAL_WEDNESDAY_WEEKDAY: return 4;
    case ICAL_THURSDAY_WEEKDAY: return 8;
    case ICAL_FRIDAY_WEEKDAY: return 16;
    case ICAL_SATURDAY_WEEKDAY: return 32;
    case ICAL_SUNDAY_WEEKDAY: return 64;
    default: return 0;
  }
}

// libical keeps each BY part in a fixed array whose used entries end with
// ICAL_RECURRENCE_ARRAY_MAX; the bound N covers an array filled to its end. An empty result means
// that the rule does not have the part.
template <std::size_t N>
std::vector<int> by_list(const short (&values)[N]) {
  std::vector<int> out;
  for (std::size_t i = 0; i < N && values[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i) out.push_back(values[i]);
  return out;
}

// Builds a time without a zone, so the recurrence iterator counts on the wall clock: 1290 minutes
// become 21:30. Without minutes it is marked as a DATE.
struct icaltimetype floating(Date d, std::optional<int> minutes) {
  struct icaltimetype t = icaltime_null_time();
  t.year = d.year();
  t.month = d.month();
  t.day = d.day();
  if (minutes) {
    t.hour = *minutes / 60;
    t.minute = *minutes % 60;
    t.is_date = 0;
  } else {
    t.is_date = 1;
  }
  return t;
}

// The rule mapped onto a weekly or monthly rule, or why it cannot be.
// `written` is DTSTART in the zone it is written in (BYDAY and COUNT count there), `start` the same moment as the
// user's local time (UNTIL is compared there); the days move with the date between the two.
Result<Rule> map_rule(struct icalrecurrencetype r, const Local& written, const Local& start, const Zones& zones) {
  // Days from the written date to the user's date: Monday 21:00 in New York is Tuesday in Rome, so
  // 1; a conversion westwards can give -1. It is 0 when no conversion changed the date.
  const int shift = domain::daysBetween(written.date, start.date);
  // Every rule refused this way carries not_representable, which lets read_calendar_file add the
  // occurrences one by one instead.
  auto refuse = [](std::string why) { return fail(ErrorKind::not_representable, std::move(why)); };
  if (r.freq != ICAL_WEEKLY_RECURRENCE && r.freq != ICAL_MONTHLY_RECURRENCE) {
    const char* f = icalrecur_freq_to_string(r.freq);
    return refuse(std::string("A repeat rule of FREQ=") + (f ? f : "?") +
                  " has no Orbela form (only weekly and monthly rules).");
  }
  if (r.interval > 1)
    return refuse("A repeat rule with INTERVAL=" + std::to_string(r.interval) + " has no Orbela form.");
  if (!by_list(r.by_second).empty() || !by_list(r.by_minute).empty() || !by_list(r.by_hour).empty())
    return refuse("A repeat rule with BYHOUR, BYMINUTE or BYSECOND has no Orbela form.");
  if (!by_list(r.by_month).empty()) return refuse("A repeat rule with BYMONTH has no Orbela form.");
  if (!by_list(r.by_year_day).empty() || !by_list(r.by_week_no).empty())
    return refuse("A repeat rule with BYYEARDAY or BYWEEKNO has no Orbela form.");
  Rule rule;
  auto days = by_list(r.by_day);
  auto month_days = by_list(r.by_month_day);
  auto set_pos = by_list(r.by_set_pos);
  if (r.freq == ICAL_WEEKLY_RECURRENCE) {
    rule.kind = domain::RepeatKind::Weekly;
    if (!month_days.empty() || !set_pos.empty())
      return refuse("A weekly repeat rule with BYMONTHDAY or BYSETPOS has no Orbela form.");
    for (int d : days) {
      // A weekday such as 2MO carries a position; plain MO has position 0.
      if (icalrecurrencetype_day_position(static_cast<short>(d)) != 0)
        return refuse("A weekly repeat rule with numbered weekdays has no Orbela form.");
      rule.days |= weekday_bit(icalrecurrencetype_day_day_of_week(static_cast<short>(d)));
    }
    // Without BYDAY the rule repeats on DTSTART's weekday. It is taken from the written date
    // because the shift below is still to be applied; the user's date would be moved twice.
    if (rule.days == 0) rule.days = domain::weekdayBit(written.date);
    if (shift != 0) {
      // Rotates the seven bits by the shift. With shift 1, Monday (bit 0) goes to bit 1 and Sunday
      // (bit 6) wraps to bit 0. With shift -1, Monday gives -1 % 7 = -1, and adding 7 before the
      // second remainder makes it 6, Sunday.
      int days = 0;
      for (int i = 0; i < 7; ++i)
        if (rule.days & (1 << i)) days |= 1 << (((i + shift) % 7 + 7) % 7);
      rule.days = days;
    }
  } else {
    rule.kind = domain::RepeatKind::Monthly;
    if (start.minutes) return refuse("A monthly repeat rule at a time of day has no Orbela form (they are all day).");
    if (!days.empty()) return refuse("A monthly repeat rule on weekdays has no Orbela form (only a day of the month).");
    // The tests below read the first and last entry and compare neighbours, so they need ascending
    // order.
    std::sort(month_days.begin(), month_days.end());
    if (month_days.empty() && set_pos.empty()) {
      // Without BYMONTHDAY the rule repeats on DTSTART's day of the month.
      rule.day_of_month = start.date.day();
    } else if (month_days.size() == 1 && set_pos.empty() && (month_days[0] == -1 || month_days[0] >= 1)) {
      // BYMONTHDAY=-1, the last day of the month, is stored as 31. Other negative days do not
      // reach this branch and are refused.
      rule.day_of_month = month_days[0] == -1 ? 31 : month_days[0];
    } else if (set_pos == std::vector<int>{-1} && month_days.size() >= 2 && month_days.front() == 28 &&
               month_days.back() <= 31 &&
               static_cast<int>(month_days.size()) == month_days.back() - 27 &&
               std::adjacent_find(month_days.begin(), month_days.end(),
                                  [](int a, int b) { return b != a + 1; }) == month_days.end()) {
      // A run of days from 28 with BYSETPOS=-1 picks the last of them that the month has.
      // BYMONTHDAY=28,29,30 has 3 entries and 30 - 27 = 3 without a gap, so the day is 30, or the
      // month's last day where it is shorter.
      rule.day_of_month = month_days.back();
    } else {
      return refuse("A monthly repeat rule on several days of the month has no Orbela form.");
    }
  }
  if (!icaltime_is_null_time(r.until)) {
    auto until = zones.local(nullptr, r.until, "UNTIL");
    if (!until) {
      // A UTC UNTIL with no known zone: its own date.
      auto d = Date::fromCivil(r.until.year, r.until.month, r.until.day);
      if (!d) return std::unexpected(until.error());
      until = Local{*d, r.until.is_date ? std::nullopt : std::optional<int>(r.until.hour * 60 + r.until.minute)};
    }
    // The stored end is a whole date and includes its day. For a series at 21:00, an UNTIL of 10
    // June 20:00 therefore ends it on 9 June, while 10 June 21:00 keeps the 10th.
    Date last = until->date;
    // An UNTIL earlier in its day than the occurrences' start leaves that day out.
    if (start.minutes && until->minutes && *until->minutes < *start.minutes) last = last.plusDays(-1);
    rule.until = last;
  } else if (r.count > 0 && r.count <= kMaxCount) {
    // A rule is stored with an end date, not a count, so COUNT is walked to its last occurrence.
    // The walk uses the written date and time, because BYDAY refers to that zone. This branch runs
    // only without UNTIL.
    icalrecur_iterator* it = icalrecur_iterator_new(r, floating(written.date, written.minutes));
    if (!it) return fail(ErrorKind::unsupported_data, "The repeat rule cannot be read.");
    std::optional<Date> last;
    // For example, a weekly rule with COUNT=3 from Monday 4 March 2024 visits 4, 11 and 18 March
    // and ends on the 18th. If the iterator runs dry earlier, the last date it gave stands.
    for (int i = 0; i < r.count; ++i) {
      struct icaltimetype t = icalrecur_iterator_next(it);
      if (icaltime_is_null_time(t)) break;
      last = Date::fromCivil(t.year, t.month, t.day);
    }
    icalrecur_iterator_free(it);
    // Moves the last date into the user's zone, like the weekdays. A rule that gave no occurrence
    // ends on DTSTART's own date.
    rule.until = last.value_or(written.date).plusDays(shift);
  }
  return rule;
}

// Occurrence dates of EXDATE properties.
Result<std::vector<Date>> read_exdates(icalcomponent* comp, const Zones& zones) {
  // Keeps only the dates, converted to the user's zone so that they match the dates of the series.
  // One unreadable EXDATE fails the whole list; leaving it out would bring a removed occurrence
  // back. Order and repeats are left to the callers.
  std::vector<Date> out;
  for (auto* p : properties(comp, ICAL_EXDATE_PROPERTY)) {
    auto l = zones.local(p, icalproperty_get_exdate(p), "EXDATE");
    if (!l) return std::unexpected(l.error());
    out.push_back(l->date);
  }
  return out;
}

// The VEVENTs that share a UID: the master has no RECURRENCE-ID, each override has one. master is
// null when only changed occurrences were found, but a finished group holds at least one
// component. The pointers are borrowed from the parsed tree.
struct EventParts {
  icalcomponent* calendar;
  icalcomponent* master = nullptr;
  std::vector<icalcomponent*> overrides;
};

// A missing UID becomes an empty string, which callers test for.
std::string uid_text(icalcomponent* comp) {
  const char* u = icalcomponent_get_uid(comp);
  return u ? u : "";
}

// The series without its rule: uid, texts, start, length, reminder, EXDATEs and overrides.
Result<EventObject> read_series(const EventParts& parts, const Zones& zones, bool with_rule) {
  // The caller must have checked that there is a master. With with_rule false, repeat rules,
  // EXDATEs and overrides are not read, and the result describes the first occurrence alone;
  // expand uses that as its template.
  icalcomponent* m = parts.master;
  // Must come before the reading: a dropped property looks just like an absent one, and an event
  // that lost its RRULE would pass as a one-off. The overrides are checked too, even when
  // with_rule is false.
  if (auto bad = unreadable_property(m)) return std::unexpected(*bad);
  for (auto* o : parts.overrides)
    if (auto bad = unreadable_property(o)) return std::unexpected(*bad);
  EventObject ev;
  ev.uid = uid_text(m);
  ev.summary = text_of(m, ICAL_SUMMARY_PROPERTY).value_or("");
  ev.description = text_of(m, ICAL_DESCRIPTION_PROPERTY);
  // An empty description counts as none.
  if (ev.description && ev.description->empty()) ev.description.reset();
  ev.categories = categories_of(m);
  auto start = read_time(m, ICAL_DTSTART_PROPERTY, zones, "DTSTART");
  if (!start) return std::unexpected(start.error());
  ev.date = start->date;
  ev.time = start->minutes;
  auto length = read_duration(m, *start, zones);
  if (!length) return std::unexpected(length.error());
  ev.duration_minutes = *length;
  ev.reminder_minutes = read_reminder(m);
  ev.completed = is_true(x_property(m, "X-ORBELA-COMPLETED"));

  auto rrules = properties(m, ICAL_RRULE_PROPERTY);
  if (with_rule) {
    if (rrules.size() > 1) return fail(ErrorKind::not_representable, "An event with several RRULEs has no Orbela form.");
    if (!properties(m, ICAL_RDATE_PROPERTY).empty())
      return fail(ErrorKind::not_representable, "An event with RDATE has no Orbela form.");
    if (!properties(m, ICAL_EXRULE_PROPERTY).empty())
      return fail(ErrorKind::not_representable, "An event with EXRULE has no Orbela form.");
    if (!rrules.empty()) {
      // BYDAY names days of the zone DTSTART is written in; converted into another zone, the series keeps its
      // first occurrence's time and its days move with the date (Monday 21:00 New York is Tuesday in Rome).
      struct icaltimetype written = icalproperty_get_dtstart(icalcomponent_get_first_property(m, ICAL_DTSTART_PROPERTY));
      // Starts from the user's local time and is overwritten with the date and clock time as they
      // stand in DTSTART, before any zone conversion. For DATE values the two are equal.
      Local as_written = *start;
      if (auto d = Date::fromCivil(written.year, written.month, written.day)) as_written.date = *d;
      if (written.hour >= 0 && !written.is_date) as_written.minutes = written.hour * 60 + written.minute;
      auto rule = map_rule(icalproperty_get_rrule(rrules[0]), as_written, *start, zones);
      if (!rule) return std::unexpected(rule.error());
      ev.rule = *rule;
    }
  }
  if (!ev.rule && !parts.overrides.empty() && with_rule)
    return fail(ErrorKind::unsupported_data, "Changed occurrences (RECURRENCE-ID) of an event without RRULE.");
  // ev.rule is set only when with_rule is true, so the call made for expand skips this whole
  // block.
  if (ev.rule) {
    auto ex = read_exdates(m, zones);
    if (!ex) return std::unexpected(ex.error());
    ev.exdates = std::move(*ex);
    for (auto* o : parts.overrides) {
      // Not null: the grouping puts a component among the overrides only if it has a
      // RECURRENCE-ID.
      auto* rid = icalcomponent_get_first_property(o, ICAL_RECURRENCEID_PROPERTY);
      if (icalproperty_get_first_parameter(rid, ICAL_RANGE_PARAMETER))
        return fail(ErrorKind::not_representable, "A change of this and all later occurrences (RANGE) has no Orbela form.");
      // The occurrence is identified by its original date in the user's zone, the same terms in
      // which the rule and the EXDATEs are held.
      auto occ = zones.local(rid, icalproperty_get_recurrenceid(rid), "RECURRENCE-ID");
      if (!occ) return std::unexpected(occ.error());
      auto* status = icalcomponent_get_first_property(o, ICAL_STATUS_PROPERTY);
      // A cancelled occurrence is the same as an excluded date, so it joins the EXDATEs and needs
      // no DTSTART of its own.
      if (status && icalproperty_get_status(status) == ICAL_STATUS_CANCELLED) {
        ev.exdates.push_back(occ->date);
        continue;
      }
      Override ov;
      ov.occurrence = occ->date;
      auto os = read_time(o, ICAL_DTSTART_PROPERTY, zones, "DTSTART");
      if (!os) return std::unexpected(os.error());
      // The new date may differ from the occurrence's date when the change moved it to another
      // day.
      ov.date = os->date;
      ov.time = os->minutes;
      auto ol = read_duration(o, *os, zones);
      if (!ol) return std::unexpected(ol.error());
      ov.duration_minutes = *ol;
      ov.completed = is_true(x_property(o, "X-ORBELA-COMPLETED"));
      auto s = text_of(o, ICAL_SUMMARY_PROPERTY);
      // The title is stored only when it differs; an unset summary means that of the series.
      if (s && *s != ev.summary) ov.summary = *s;
      ev.overrides.push_back(std::move(ov));
    }
    // unique removes only neighbours, so the sort must come first. Repeats arise when a date is
    // both in an EXDATE and cancelled by an override.
    std::sort(ev.exdates.begin(), ev.exdates.end());
    ev.exdates.erase(std::unique(ev.exdates.begin(), ev.exdates.end()), ev.exdates.end());
    std::sort(ev.overrides.begin(), ev.overrides.end(),
              [](const Override& a, const Override& b) { return a.occurrence < b.occurrence; });
  }
  return ev;
}

// The events of one calendar grouped by UID, in the order they first appear.
Result<std::vector<EventParts>> group_events(icalcomponent* cal) {
  // The strict grouping for a single object; read_calendar_file has its own that tolerates
  // repeated UIDs. The index holds positions rather than pointers, because the vector moves its
  // elements as it grows.
  std::vector<EventParts> groups;
  std::map<std::string, std::size_t> index;
  for (auto* e : children(cal, ICAL_VEVENT_COMPONENT)) {
    std::string uid = uid_text(e);
    // groups.size() is the position that the group gets if the UID is new and the next line
    // appends it; for a known UID the stored position stays.
    auto [it, fresh] = index.try_emplace(uid, groups.size());
    if (fresh) groups.push_back(EventParts{cal, nullptr, {}});
    auto& g = groups[it->second];
    // Overrides are accepted in any order, also ahead of their master.
    if (icalcomponent_get_first_property(e, ICAL_RECURRENCEID_PROPERTY)) {
      g.overrides.push_back(e);
    } else if (g.master) {
      return fail(ErrorKind::unsupported_data, "Two events share the UID \"" + uid + "\".");
    } else {
      g.master = e;
    }
  }
  return groups;
}

// The one VCALENDAR of an object's text.
Result<icalcomponent*> single_calendar(icalcomponent* root) {
  auto cals = calendars_of(root);
  if (cals.size() != 1) return fail(ErrorKind::unsupported_data, "The text must hold exactly one VCALENDAR.");
  return cals[0];
}

std::optional<int> parse_int(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  // The whole text must be one number: "12x", an empty text and a number too large for int all
  // give none.
  int v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}

// Reads one VTODO. Problems with the to-do's meaning refuse it, while an odd priority or target is
// ignored and leaves the default.
Result<TodoObject> read_todo(icalcomponent* t, const Zones& zones) {
  if (auto bad = unreadable_property(t)) return std::unexpected(*bad);
  TodoObject todo;
  todo.uid = uid_text(t);
  if (icalcomponent_get_first_property(t, ICAL_RRULE_PROPERTY))
    return fail(ErrorKind::not_representable, "A repeating to-do has no Orbela form.");
  todo.summary = text_of(t, ICAL_SUMMARY_PROPERTY).value_or("");
  todo.description = text_of(t, ICAL_DESCRIPTION_PROPERTY);
  if (todo.description && todo.description->empty()) todo.description.reset();
  todo.categories = categories_of(t);
  // STATUS decides; without it a COMPLETED time or PERCENT-COMPLETE:100 marks the to-do done.
  auto* status = icalcomponent_get_first_property(t, ICAL_STATUS_PROPERTY);
  auto* percent = icalcomponent_get_first_property(t, ICAL_PERCENTCOMPLETE_PROPERTY);
  // With a STATUS present the other two signs do not count: NEEDS-ACTION with 100 percent is still
  // open.
  todo.completed = status ? icalproperty_get_status(status) == ICAL_STATUS_COMPLETED
                          : icalcomponent_get_first_property(t, ICAL_COMPLETED_PROPERTY) != nullptr ||
                                (percent && icalproperty_get_percentcomplete(percent) >= 100);
  auto* c = icalcomponent_get_first_property(t, ICAL_COMPLETED_PROPERTY);
  // A COMPLETED time on a to-do whose STATUS says otherwise is ignored.
  if (todo.completed && c) {
    struct icaltimetype ct = icalproperty_get_completed(c);
    // COMPLETED is UTC; with the user's zone known it is that zone's date, else its own.
    auto l = zones.local(c, ct, "COMPLETED");
    if (l) {
      todo.completed_on = l->date;
    } else if (auto d = Date::fromCivil(ct.year, ct.month, ct.day)) {
      todo.completed_on = *d;
    }
  }
  if (icalcomponent_get_first_property(t, ICAL_DUE_PROPERTY)) {
    // A UTC due time with no zone known: its own date.
    auto due = read_time(t, ICAL_DUE_PROPERTY, zones, "DUE");
    // Only a time that cannot be placed in the user's zone falls back to its written date. An
    // invalid date has the kind unsupported_data and still refuses the to-do.
    if (!due && due.error().kind == ErrorKind::not_representable) {
      struct icaltimetype dt = icalproperty_get_due(icalcomponent_get_first_property(t, ICAL_DUE_PROPERTY));
      if (auto d = Date::fromCivil(dt.year, dt.month, dt.day)) due = Local{*d, std::nullopt};
    }
    if (!due) return std::unexpected(due.error());
    todo.due = due->date;
  }
  if (auto* p = icalcomponent_get_first_property(t, ICAL_PRIORITY_PROPERTY)) {
    int v = icalproperty_get_priority(p);
    // In iCalendar 1 is the highest priority and 9 the lowest. The middle value 5 and 0, which
    // means undefined, leave the default.
    if (v >= 1 && v <= 4) todo.priority = domain::kPriorityImportant;
    else if (v >= 6 && v <= 9) todo.priority = domain::kPriorityNotImportant;
  }
  // A target that is not a number or is out of range is dropped without an error.
  if (auto target = x_property(t, "X-ORBELA-TARGET")) {
    auto n = parse_int(*target);
    if (n && *n >= 1 && *n <= domain::kMaxTargetCount) todo.target = *n;
  }
  return todo;
}

// Names an event in a warning by its title, else by its UID. front is valid because a group
// without a master has at least one override.
std::string label_of(const EventParts& g) {
  icalcomponent* c = g.master ? g.master : g.overrides.front();
  auto s = text_of(c, ICAL_SUMMARY_PROPERTY);
  if (s && !s->empty()) return "\"" + *s + "\"";
  std::string uid = uid_text(c);
  return uid.empty() ? std::string("An event") : "The event " + uid;
}

// A series Orbela has no rule for, as one-off events from today for a year.
Result<std::vector<EventObject>> expand(const EventParts& g, const Zones& zones, Date today, bool* capped) {
  // The series without its rule is the template for each one-off; its start, already in the user's
  // zone, is where the rules begin.
  auto series = read_series(g, zones, false);
  if (!series) return std::unexpected(series.error());
  auto rrules = properties(g.master, ICAL_RRULE_PROPERTY);
  // The set merges dates from several RRULEs, the RDATEs and DTSTART, holds each day once and
  // returns them in order.
  std::set<Date> dates;
  // Exclusive: the last day taken is today plus 364.
  const Date end = today.plusDays(365);
  *capped = false;
  for (auto* p : rrules) {
    // The iterator has to start at the series' first date, not at today, or a COUNT would be
    // counted from the wrong day.
    icalrecur_iterator* it = icalrecur_iterator_new(icalproperty_get_rrule(p), floating(series->date, series->time));
    if (!it) return fail(ErrorKind::unsupported_data, "The repeat rule cannot be read.");
    // The bound on steps is needed because a rule may step many times a day, or begin long ago,
    // and pass through a great many moments before it reaches today.
    for (int i = 0; i < kMaxIterations; ++i) {
      struct icaltimetype t = icalrecur_iterator_next(it);
      if (icaltime_is_null_time(t)) break;
      auto d = Date::fromCivil(t.year, t.month, t.day);
      // The occurrences come in ascending order, so the first one past the window ends the walk.
      if (!d || *d >= end) break;
      if (*d >= today) dates.insert(*d);
      if (dates.size() >= static_cast<std::size_t>(kMaxExpanded)) {
        *capped = true;
        break;
      }
    }
    // Each way out of the loop above comes through here, so the iterator is freed exactly once.
    icalrecur_iterator_free(it);
  }
  for (auto* p : properties(g.master, ICAL_RDATE_PROPERTY)) {
    struct icaldatetimeperiodtype rd = icalproperty_get_rdate(p);
    // An RDATE given as a period has no single time and is skipped.
    if (icaltime_is_null_time(rd.time)) continue;
    auto l = zones.local(p, rd.time, "RDATE");
    if (l && l->date >= today && l->date < end) dates.insert(l->date);
  }
  // DTSTART is an occurrence of its own, even if no rule yields it.
  if (series->date >= today && series->date < end) dates.insert(series->date);
  auto ex = read_exdates(g.master, zones);
  if (!ex) return std::unexpected(ex.error());
  // Runs after all sources are merged, so that an EXDATE also removes an RDATE or DTSTART itself.
  for (Date d : *ex) dates.erase(d);

  // Changed occurrences by their original date, the key under which the loop below looks them up.
  std::map<Date, icalcomponent*> moved;
  for (auto* o : g.overrides) {
    auto* rid = icalcomponent_get_first_property(o, ICAL_RECURRENCEID_PROPERTY);
    auto occ = zones.local(rid, icalproperty_get_recurrenceid(rid), "RECURRENCE-ID");
    if (occ) moved[occ->date] = o;
  }
  std::vector<EventObject> out;
  // The copies keep the UID, texts, categories and reminder of the series; what made it repeat is
  // cleared so that each stands as a one-off.
  EventObject base = *series;
  base.rule.reset();
  base.exdates.clear();
  base.overrides.clear();
  for (Date d : dates) {
    EventObject one = base;
    one.date = d;
    // The window applies to the original date; a changed occurrence keeps its new date even if
    // that lies outside.
    if (auto it = moved.find(d); it != moved.end()) {
      auto* status = icalcomponent_get_first_property(it->second, ICAL_STATUS_PROPERTY);
      if (status && icalproperty_get_status(status) == ICAL_STATUS_CANCELLED) continue;
      auto os = read_time(it->second, ICAL_DTSTART_PROPERTY, zones, "DTSTART");
      if (!os) continue;
      auto ol = read_duration(it->second, *os, zones);
      if (!ol) continue;
      one.date = os->date;
      one.time = os->minutes;
      one.duration_minutes = *ol;
      one.completed = is_true(x_property(it->second, "X-ORBELA-COMPLETED"));
      // Without a SUMMARY in the override the title of the series stays.
      if (auto s = text_of(it->second, ICAL_SUMMARY_PROPERTY)) one.summary = *s;
    }
    out.push_back(std::move(one));
  }
  return out;
}

}  // namespace

// An all-day event leaves the time unset and always sends a duration of 0.
domain::BindingRequest binding_request(const EventObject& event) {
  domain::BindingRequest req;
  req.date = event.date.key();
  if (event.time) req.time = domain::formatTimeKey(*event.time);
  req.durationMinutes = event.time ? event.duration_minutes : 0;
  if (event.reminder_minutes) req.reminderMinutes = *event.reminder_minutes;
  req.completed = event.completed;
  return req;
}

domain::BindingRequest binding_request(const Override& change) {
  domain::BindingRequest req;
  req.date = change.date.key();
  if (change.time) req.time = domain::formatTimeKey(*change.time);
  req.durationMinutes = change.time ? change.duration_minutes : 0;
  // The original date tells which occurrence of the series is changed, while req.date is where it
  // now takes place.
  req.occurrenceDate = change.occurrence.key();
  req.completed = change.completed;
  return req;
}

// None for an event without a rule. The request holds the rule alone: the EXDATEs and overrides of
// the event are not part of it and need handling by the caller.
std::optional<domain::RepeatRequest> repeat_request(const EventObject& event) {
  if (!event.rule) return std::nullopt;
  domain::RepeatRequest req;
  req.kind = static_cast<std::int64_t>(event.rule->kind);
  if (event.rule->kind == domain::RepeatKind::Weekly) {
    req.days = event.rule->days;
    // Only the weekly form has a time of day, as map_rule refuses timed monthly rules.
    if (event.time) req.timeOfDay = domain::formatTimeKey(*event.time);
  } else {
    req.dayOfMonth = event.rule->day_of_month;
  }
  req.durationMinutes = event.time ? event.duration_minutes : 0;
  if (event.reminder_minutes) req.reminderMinutes = *event.reminder_minutes;
  if (event.rule->until) req.untilDate = event.rule->until->key();
  return req;
}

// Strict reading of one object: one VCALENDAR with one event series and nothing to do or journal
// beside it; the first problem fails the whole call. The result holds copies, so it stays valid
// after the tree is freed on return.
Result<EventObject> read_event_object(std::string_view text, const ReadOptions& options) {
  auto root = parse(text, kMaxObjectBytes);
  if (!root) return std::unexpected(root.error());
  auto cal = single_calendar(root->get());
  if (!cal) return std::unexpected(cal.error());
  auto groups = group_events(*cal);
  if (!groups) return std::unexpected(groups.error());
  // A to-do in place of an event gets its own error kind, so the caller can tell a wrong component
  // from bad data.
  if (groups->empty()) {
    if (!children(*cal, ICAL_VTODO_COMPONENT).empty())
      return fail(ErrorKind::wrong_component, "A to-do (VTODO) where an event (VEVENT) is expected.");
    return fail(ErrorKind::unsupported_data, "The calendar holds no event.");
  }
  if (groups->size() > 1) return fail(ErrorKind::unsupported_data, "The calendar holds more than one event (UID).");
  if (!children(*cal, ICAL_VTODO_COMPONENT).empty() || !children(*cal, ICAL_VJOURNAL_COMPONENT).empty())
    return fail(ErrorKind::unsupported_data, "The calendar mixes events with other components.");
  const auto& g = groups->front();
  // The UID is read from an override when there is no master, so this test can precede the test
  // for the master.
  if (uid_text(g.master ? g.master : g.overrides.front()).empty())
    return fail(ErrorKind::unsupported_data, "The event has no UID.");
  if (!g.master)
    return fail(ErrorKind::not_representable, "Changed occurrences of a series without the series itself.");
  Zones zones(*cal, options);
  return read_series(g, zones, true);
}

// The counterpart of read_event_object for to-dos. It counts VTODO components, not UIDs, so a
// to-do with separate changed occurrences is refused as well.
Result<TodoObject> read_todo_object(std::string_view text, const ReadOptions& options) {
  auto root = parse(text, kMaxObjectBytes);
  if (!root) return std::unexpected(root.error());
  auto cal = single_calendar(root->get());
  if (!cal) return std::unexpected(cal.error());
  auto todos = children(*cal, ICAL_VTODO_COMPONENT);
  if (todos.empty()) {
    if (!children(*cal, ICAL_VEVENT_COMPONENT).empty())
      return fail(ErrorKind::wrong_component, "An event (VEVENT) where a to-do (VTODO) is expected.");
    return fail(ErrorKind::unsupported_data, "The calendar holds no to-do.");
  }
  if (todos.size() > 1) return fail(ErrorKind::unsupported_data, "The calendar holds more than one to-do.");
  if (!children(*cal, ICAL_VEVENT_COMPONENT).empty() || !children(*cal, ICAL_VJOURNAL_COMPONENT).empty())
    return fail(ErrorKind::unsupported_data, "The calendar mixes a to-do with other components.");
  if (uid_text(todos[0]).empty()) return fail(ErrorKind::unsupported_data, "The to-do has no UID.");
  Zones zones(*cal, options);
  return read_todo(todos[0], zones);
}

// Reads as much of a file as possible. Only text that fails to parse or has no VCALENDAR fails the
// call; a problem with a single event or to-do becomes a warning and the rest is still read.
Result<CalendarFile> read_calendar_file(std::string_view text, Date today, const ReadOptions& options) {
  auto root = parse(text, kMaxFileBytes);
  if (!root) return std::unexpected(root.error());
  auto cals = calendars_of(root->get());
  if (cals.empty()) return fail(ErrorKind::unsupported_data, "The file holds no VCALENDAR.");
  CalendarFile file;
  for (auto* cal : cals) {
    // Made anew for each calendar, since X-WR-TIMEZONE and the VTIMEZONEs belong to one VCALENDAR.
    Zones zones(cal, options);
    std::vector<EventParts> groups;
    {
      std::map<std::string, std::size_t> index;
      for (auto* e : children(cal, ICAL_VEVENT_COMPONENT)) {
        std::string uid = uid_text(e);
        bool is_override = icalcomponent_get_first_property(e, ICAL_RECURRENCEID_PROPERTY) != nullptr;
        auto it = index.find(uid);
        // Opens a new group in three cases: no UID, a UID not seen yet, or a further master for a
        // UID that has one. The index then points to the newest group, so overrides that follow
        // join the latest master of their UID.
        if (uid.empty() || it == index.end() || (!is_override && groups[it->second].master)) {
          // A new series (an event without UID, or a second master of one UID, stands alone).
          index[uid] = groups.size();
          groups.push_back(EventParts{cal, nullptr, {}});
          it = index.find(uid);
        }
        auto& g = groups[it->second];
        if (is_override) g.overrides.push_back(e);
        else g.master = e;
      }
    }
    for (const auto& g : groups) {
      if (!g.master) {
        file.warnings.push_back(label_of(g) + ": changed occurrences without their series; left out.");
        continue;
      }
      auto ev = read_series(g, zones, true);
      if (ev) {
        file.events.push_back(std::move(*ev));
        continue;
      }
      // Expansion needs all three: a refusal for want of a form, an RRULE to expand, and a series
      // that is readable without it. FREQ=DAILY passes; an all-day event of three days fails the
      // last test whatever its rule, and is left out.
      bool rule_refused = ev.error().kind == ErrorKind::not_representable &&
                          !properties(g.master, ICAL_RRULE_PROPERTY).empty() && read_series(g, zones, false);
      if (!rule_refused) {
        file.warnings.push_back(label_of(g) + ": " + ev.error().message + " Left out.");
        continue;
      }
      bool capped = false;
      auto one_offs = expand(g, zones, today, &capped);
      if (!one_offs) {
        file.warnings.push_back(label_of(g) + ": " + one_offs.error().message + " Left out.");
        continue;
      }
      // The warning gives the reason for the refusal and the number of events that replace the
      // series, so the user learns that it no longer repeats by itself.
      std::string w = label_of(g) + ": " + ev.error().message + " Its occurrences of the coming year were added "
                      "one by one (" + std::to_string(one_offs->size()) + ").";
      if (capped) w += " Only the first " + std::to_string(kMaxExpanded) + " were kept.";
      file.warnings.push_back(std::move(w));
      for (auto& e : *one_offs) file.events.push_back(std::move(e));
    }
    // To-dos are not grouped by UID; each VTODO is read alone.
    for (auto* t : children(cal, ICAL_VTODO_COMPONENT)) {
      auto todo = read_todo(t, zones);
      if (todo) {
        file.todos.push_back(std::move(*todo));
      } else {
        auto s = text_of(t, ICAL_SUMMARY_PROPERTY);
        file.warnings.push_back((s && !s->empty() ? "\"" + *s + "\"" : std::string("A to-do")) + ": " +
                                todo.error().message + " Left out.");
      }
    }
  }
  return file;
}

}  // namespace orbela::ical
