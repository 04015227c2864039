// Writing iCalendar text by hand: a fixed property order, CRLF, folding at 75 octets.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <tuple>

#include "dav/ical/ical.hpp"
#include "domain/repeat.hpp"

namespace orbela::ical {

using domain::BindingRepeat;
using domain::CalendarBinding;
using domain::Date;
using domain::Task;

// Turns a task's bindings, repeat rules and to-do data into complete VCALENDAR texts, and maps an
// object's kind and id to a UID and back. Each public write function makes one Writer, lets the
// header open the calendar, passes the same Writer to an event or to-do helper, then closes the
// calendar and takes the text out. Helpers append straight to that shared buffer, so the order of
// calls is the order of the output. A repeat rule becomes either a master event with an RRULE plus
// overrides, or one event per occurrence in a date range.
std::string uid_of(ObjectKind kind, std::string_view id) {
  const char* prefix = kind == ObjectKind::binding ? "b-" : kind == ObjectKind::repeat ? "r-" : "t-";
  return std::string(prefix) + std::string(id) + "@orbela";
}

// Reverses uid_of. The length test comes first, so indexing the first two characters is in range
// and the id has at least one character. "b-42@orbela" has 11 characters; taking off 2 for the
// prefix and 7 for the suffix leaves "42".
std::optional<ObjectRef> parse_uid(std::string_view uid) {
  constexpr std::string_view suffix = "@orbela";
  if (uid.size() <= 2 + suffix.size() || !uid.ends_with(suffix) || uid[1] != '-') return std::nullopt;
  ObjectKind kind;
  switch (uid[0]) {
    case 'b': kind = ObjectKind::binding; break;
    case 'r': kind = ObjectKind::repeat; break;
    case 't': kind = ObjectKind::task; break;
    default: return std::nullopt;
  }
  std::string id(uid.substr(2, uid.size() - 2 - suffix.size()));
  // An id that itself contains '@' is refused, so only ids without one survive the round trip
  // through uid_of.
  if (id.find('@') != std::string::npos) return std::nullopt;
  return ObjectRef{kind, std::move(id)};
}

namespace {

class Writer {
 public:
  // One content line, folded: at most 75 octets a line, continuation lines begin with a space, and a UTF-8
  // character is never cut.
  void line(std::string_view content) {
    std::size_t limit = 75;
    while (content.size() > limit) {
      // content[cut] would be the first octet of the next line. If it is a UTF-8 continuation
      // byte, the cut moves back to the character's lead byte: a three-byte character at offsets
      // 74 to 76 gives a first line of 74 octets.
      std::size_t cut = limit;
      while (cut > 0 && (static_cast<unsigned char>(content[cut]) & 0xC0) == 0x80) --cut;
      out_.append(content.substr(0, cut));
      out_ += "\r\n ";
      content.remove_prefix(cut);
      // The leading space of a continuation line counts towards the 75 octets, leaving 74 for
      // content.
      limit = 74;
    }
    out_.append(content);
    out_ += "\r\n";
  }
  // Nothing is escaped here: callers pass TEXT values through escape_text first, and structured
  // values such as RRULE go in raw so their semicolons and commas keep their meaning. The name may
  // carry parameters, as in "DUE;VALUE=DATE".
  void prop(std::string_view name, std::string_view value) {
    std::string l(name);
    l += ':';
    l += value;
    line(l);
  }
  // Moves the buffer out, so this is the last call on a Writer.
  std::string take() { return std::move(out_); }

 private:
  std::string out_;
};

// TEXT values: backslash, semicolon, comma and newline escaped; other control characters dropped.
std::string escape_text(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    switch (c) {
      case '\\': out += "\\\\"; break;
      case ';': out += "\\;"; break;
      case ',': out += "\\,"; break;
      case '\n': out += "\\n"; break;
      case '\r':
        // In a CR LF pair the CR is skipped and the LF writes the escape on the next pass, so the
        // pair yields one "\n"; a lone CR yields one as well.
        if (i + 1 < s.size() && s[i + 1] == '\n') break;
        out += "\\n";
        break;
      default:
        // The cast matters where char is signed: UTF-8 bytes from 0x80 up would compare as
        // negative and be dropped.
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t') break;
        if (c == 0x7F) break;
        out += c;
    }
  }
  return out;
}

std::string two(int v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", v);
  return buf;
}

std::string date_value(Date d) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", d.year(), d.month(), d.day());
  return buf;
}

// Minutes count from midnight, so 570 gives "T093000". There is no "Z" and no time zone, which
// makes it a floating local time.
std::string local_value(Date d, int minutes) {
  return date_value(d) + "T" + two(minutes / 60) + two(minutes % 60) + "00";
}

std::string utc_value(std::int64_t unix_seconds) {
  int s = domain::utcSecondOfDay(unix_seconds);
  return date_value(domain::utcDateOf(unix_seconds)) + "T" + two(s / 3600) + two(s / 60 % 60) + two(s % 60) + "Z";
}

// "PT1H30M", "PT0M".
std::string duration_value(int minutes) {
  if (minutes < 0) minutes = 0;
  std::string out = "PT";
  if (minutes >= 60) out += std::to_string(minutes / 60) + "H";
  // The minutes part is left out only for whole hours of at least one: 60 gives "PT1H" and 45
  // gives "PT45M". Zero still writes "0M", because a bare "PT" is not a valid duration.
  if (minutes % 60 != 0 || minutes < 60) out += std::to_string(minutes % 60) + "M";
  return out;
}

// DTSTART-like property for a date with an optional time.
void when(Writer& w, std::string_view name, Date d, std::optional<int> time) {
  if (time) {
    w.prop(name, local_value(d, *time));
  } else {
    // These properties default to DATE-TIME, so a bare date has to declare its type.
    w.prop(std::string(name) + ";VALUE=DATE", date_value(d));
  }
}

// An all-day event ignores the minutes and lasts one day, since a DATE start may only be paired
// with a duration in whole days or weeks.
void length(Writer& w, std::optional<int> time, int minutes) { w.prop("DURATION", time ? duration_value(minutes) : "P1D"); }

void header(Writer& w) {
  w.prop("BEGIN", "VCALENDAR");
  w.prop("VERSION", "2.0");
  w.prop("PRODID", "-//Orbela//Orbela planner//EN");
  w.prop("CALSCALE", "GREGORIAN");
}

// Roles come before tags. Ids without a known, non-empty name are skipped, and duplicates are
// judged by name, so a role and a tag both called "Home" give one category. Without a name table
// the list is empty.
std::vector<std::string> categories_of(const Task& task, const WriteContext& ctx) {
  std::vector<std::string> out;
  if (!ctx.names) return out;
  auto add = [&](const std::map<std::string, std::string>& names, const std::string& id) {
    auto it = names.find(id);
    if (it == names.end() || it->second.empty()) return;
    if (std::find(out.begin(), out.end(), it->second) == out.end()) out.push_back(it->second);
  };
  for (const auto& id : domain::roleIdsOf(task)) add(ctx.names->roles, id);
  for (const auto& id : task.tagIds) add(ctx.names->tags, id);
  return out;
}

// UID, DTSTAMP, LAST-MODIFIED, SUMMARY, DESCRIPTION, CATEGORIES: the part every component of a task shares.
void common(Writer& w, const std::string& uid, const Task& task, const WriteContext& ctx) {
  w.prop("UID", escape_text(uid));
  w.prop("DTSTAMP", utc_value(ctx.dtstamp));
  if (ctx.last_modified) w.prop("LAST-MODIFIED", utc_value(*ctx.last_modified));
  w.prop("SUMMARY", escape_text(task.text));
  if (task.description && !task.description->empty()) w.prop("DESCRIPTION", escape_text(*task.description));
  auto cats = categories_of(task, ctx);
  if (!cats.empty()) {
    std::string v;
    for (const auto& c : cats) {
      if (!v.empty()) v += ',';
      // Each name is escaped on its own, so the joining commas stay separators: "a,b" and "c"
      // become "a\,b,c".
      v += escape_text(c);
    }
    w.prop("CATEGORIES", v);
  }
}

// Must be called while the enclosing VEVENT is still open. A missing or negative reminder writes
// no alarm.
void alarm(Writer& w, const Task& task, std::optional<int> reminder_minutes) {
  if (!reminder_minutes || *reminder_minutes < 0) return;
  w.prop("BEGIN", "VALARM");
  w.prop("ACTION", "DISPLAY");
  w.prop("DESCRIPTION", escape_text(task.text));
  // The trigger is relative to the event's start, and the minus sign puts it before: 15 gives
  // "-PT15M", while 0 fires at the start itself.
  w.prop("TRIGGER", *reminder_minutes == 0 ? "PT0M" : "-" + duration_value(*reminder_minutes));
  w.prop("END", "VALARM");
}

void binding_event(Writer& w, const Task& task, const CalendarBinding& b, const WriteContext& ctx) {
  w.prop("BEGIN", "VEVENT");
  common(w, ctx.uid.value_or(uid_of(ObjectKind::binding, b.id)), task, ctx);
  when(w, "DTSTART", b.date, b.time);
  length(w, b.time, b.durationMinutes);
  // VEVENT has no completed status in iCalendar, so the state travels in an extension property,
  // written only when true.
  if (b.completed) w.prop("X-ORBELA-COMPLETED", "TRUE");
  alarm(w, task, b.reminderMinutes);
  w.prop("END", "VEVENT");
}

// A weekly rule keeps its time of day; monthly rules are all day.
std::optional<int> rule_time(const BindingRepeat& rule) {
  return rule.kind == domain::RepeatKind::Weekly ? rule.timeOfDay : std::nullopt;
}

// Indexed by bit number in a rule's day mask: bit 0 is Monday and bit 6 is Sunday.
const char* const kDayCodes[] = {"MO", "TU", "WE", "TH", "FR", "SA", "SU"};

// The last day a rule shows occurrences on: its untilDate, and for a closed task no later than its closing date.
std::optional<Date> last_day(const Task& task, const BindingRepeat& rule) {
  std::optional<Date> last = rule.untilDate;
  // The earlier date wins: with untilDate 30 June and closing on 12 June the result is 12 June.
  // Without an untilDate the closing date alone sets the end.
  if (const auto closed = domain::closedOn(task); closed && (!last || *closed < *last)) last = closed;
  return last;
}

std::string rrule_of(const BindingRepeat& rule, Date first, std::optional<Date> until) {
  std::string r;
  if (rule.kind == domain::RepeatKind::Monthly) {
    // A rule without a day of month takes the day of the series start.
    int d = std::clamp(rule.dayOfMonth.value_or(first.day()), 1, 31);
    r = "FREQ=MONTHLY;BYMONTHDAY=";
    if (d <= 28) {
      r += std::to_string(d);
    } else {
      // A plain BYMONTHDAY=31 would skip shorter months. Listing 28,29,30,31 with BYSETPOS=-1
      // picks the last of those days that exists, so April gets the 30th and February the 28th or
      // 29th.
      for (int k = 28; k <= d; ++k) r += std::to_string(k) + (k < d ? "," : "");
      r += ";BYSETPOS=-1";
    }
  } else {
    int days = rule.days & domain::kEveryDay;
    // An empty mask falls back to the weekday of the start, so BYDAY is not left without a value.
    // A mask of 5 (bits 0 and 2) gives "MO,WE".
    if (days == 0) days = domain::weekdayBit(first);
    r = "FREQ=WEEKLY;BYDAY=";
    bool any = false;
    for (int i = 0; i < 7; ++i) {
      if (!(days & (1 << i))) continue;
      if (any) r += ',';
      r += kDayCodes[i];
      any = true;
    }
  }
  if (until) {
    r += ";UNTIL=";
    // UNTIL has to have the same value type as DTSTART. For a timed rule it runs to the end of the
    // last day, so that day's occurrence still counts, and it has no "Z" because DTSTART is local
    // too.
    r += rule_time(rule) ? date_value(*until) + "T235959" : date_value(*until);
  }
  return r;
}

// The stored bindings of a task that stand for occurrences of a rule, by occurrence date.
std::vector<const CalendarBinding*> occurrence_bindings(const Task& task, const std::string& rule_id, bool hidden) {
  std::vector<const CalendarBinding*> out;
  for (const auto& b : task.bindings) {
    // The occurrenceDate test also protects the sort below and the callers, which dereference it
    // unchecked. The hidden argument picks either removed occurrences or the ones still shown.
    if (b.isVirtual || !b.repeatId || *b.repeatId != rule_id || !b.occurrenceDate || b.hidden != hidden) continue;
    // The pointers refer into task.bindings, so the task must outlive the result and its bindings
    // must not change meanwhile.
    out.push_back(&b);
  }
  std::sort(out.begin(), out.end(), [](const CalendarBinding* a, const CalendarBinding* b) {
    // The id breaks ties between equal dates, which keeps the output order repeatable.
    return std::tie(*a->occurrenceDate, a->id) < std::tie(*b->occurrenceDate, b->id);
  });
  return out;
}

// Writes the master event first, then one override per visible stored binding. All share one UID,
// and RECURRENCE-ID ties an override to the occurrence it replaces.
void repeat_events(Writer& w, const Task& task, const BindingRepeat& rule, const WriteContext& ctx) {
  const std::string uid = ctx.uid.value_or(uid_of(ObjectKind::repeat, rule.id));
  const std::optional<int> time = rule_time(rule);
  // The first occurrence on or after the rule's start; a rule that never fires starts on its first day and
  // has that day excluded.
  std::optional<Date> first;
  // Checks the start day and the 31 days after it, enough to span a whole week and the longest
  // month.
  for (Date d = rule.startsOn; d <= rule.startsOn.plusDays(31); d = d.plusDays(1)) {
    if (domain::occursOn(rule, d)) {
      first = d;
      break;
    }
  }
  std::vector<Date> excluded;
  // Uses the occurrence's original date rather than the binding's own date, because EXDATE must
  // name a slot that the rule generates.
  for (const auto* b : occurrence_bindings(task, rule.id, true)) excluded.push_back(*b->occurrenceDate);
  const std::optional<Date> until = last_day(task, rule);
  // DTSTART counts as an occurrence even past UNTIL: a series that ends before it fires has its start excluded.
  if (!first || (until && *until < *first)) excluded.push_back(first.value_or(rule.startsOn));
  // unique only removes neighbours, so sorting has to come first. Duplicates arise when the start
  // excluded above was also hidden by a stored binding.
  std::sort(excluded.begin(), excluded.end());
  excluded.erase(std::unique(excluded.begin(), excluded.end()), excluded.end());
  const Date start = first.value_or(rule.startsOn);

  w.prop("BEGIN", "VEVENT");
  common(w, uid, task, ctx);
  when(w, "DTSTART", start, time);
  length(w, time, rule.durationMinutes);
  w.prop("RRULE", rrule_of(rule, start, until));
  if (!excluded.empty()) {
    std::string v;
    for (Date d : excluded) {
      if (!v.empty()) v += ',';
      // An exclusion only matches if it has the same value type and time as the generated
      // occurrence, hence the rule's time here.
      v += time ? local_value(d, *time) : date_value(d);
    }
    w.prop(time ? "EXDATE" : "EXDATE;VALUE=DATE", v);
  }
  alarm(w, task, rule.reminderMinutes);
  w.prop("END", "VEVENT");

  for (const auto* b : occurrence_bindings(task, rule.id, false)) {
    w.prop("BEGIN", "VEVENT");
    common(w, uid, task, ctx);
    // The identifier uses the rule's slot and DTSTART the binding's own values. An occurrence of 3
    // March 09:00 moved to 4 March 10:00 keeps an identifier ending in "0303T090000" and starts at
    // "0304T100000".
    when(w, "RECURRENCE-ID", *b->occurrenceDate, time);
    when(w, "DTSTART", b->date, b->time);
    length(w, b->time, b->durationMinutes);
    if (b->completed) w.prop("X-ORBELA-COMPLETED", "TRUE");
    alarm(w, task, b->reminderMinutes);
    w.prop("END", "VEVENT");
  }
}

// Writes no RRULE: each occurrence between from and to, both included, is its own VEVENT with the
// common UID and its RECURRENCE-ID.
void expanded_events(Writer& w, const Task& task, const BindingRepeat& rule, Date from, Date to,
                     const WriteContext& ctx) {
  const std::string uid = ctx.uid.value_or(uid_of(ObjectKind::repeat, rule.id));
  const std::optional<int> time = rule_time(rule);
  std::vector<CalendarBinding> shown;
  for (auto& v : domain::virtualBindings(task, from, to)) {
    // The call above works on the whole task, so occurrences of its other rules are filtered out
    // here.
    if (v.repeatId && *v.repeatId == rule.id) shown.push_back(std::move(v));
  }
  for (const auto* b : occurrence_bindings(task, rule.id, false)) {
    // The range is tested against the date the binding now has, so an occurrence moved into the
    // range appears and one moved out does not.
    if (!(b->date < from) && !(to < b->date)) shown.push_back(*b);
  }
  std::stable_sort(shown.begin(), shown.end(), [](const CalendarBinding& a, const CalendarBinding& b) {
    // The -1 places all-day entries ahead of one at midnight, whose time is 0. Every entry needs
    // an occurrenceDate, as it is dereferenced here and when written.
    return std::tuple(a.date, a.time.value_or(-1), *a.occurrenceDate) <
           std::tuple(b.date, b.time.value_or(-1), *b.occurrenceDate);
  });
  for (const auto& b : shown) {
    w.prop("BEGIN", "VEVENT");
    common(w, uid, task, ctx);
    when(w, "RECURRENCE-ID", *b.occurrenceDate, time);
    when(w, "DTSTART", b.date, b.time);
    length(w, b.time, b.durationMinutes);
    if (b.completed) w.prop("X-ORBELA-COMPLETED", "TRUE");
    alarm(w, task, b.reminderMinutes);
    w.prop("END", "VEVENT");
  }
}

// COMPLETED is a UTC DATE-TIME; a closing date or a timestamp is written with its own digits, so its first ten
// characters (the user's local date) come back as they were.
std::optional<std::string> completed_value(std::string_view closed) {
  auto d = domain::parseDateOrTimestamp(closed);
  if (!d) return std::nullopt;
  int h = 0, m = 0, s = 0;
  // Sixteen characters are the shortest text that holds a date, 'T', hours and minutes. A plain
  // date keeps 00:00:00.
  if (closed.size() >= 16 && closed[10] == 'T') {
    // Reads two digits at a fixed offset. A missing, non-numeric or too large field becomes 0
    // without affecting the others, so "T17:05:09" gives 17, 5 and 9, while an hour of "25" gives
    // 0.
    auto digits = [&](std::size_t at, int max) -> int {
      if (closed.size() < at + 2 || !std::isdigit(static_cast<unsigned char>(closed[at])) ||
          !std::isdigit(static_cast<unsigned char>(closed[at + 1])))
        return 0;
      int v = (closed[at] - '0') * 10 + (closed[at + 1] - '0');
      return v <= max ? v : 0;
    };
    h = digits(11, 23);
    m = digits(14, 59);
    if (closed.size() >= 19 && closed[16] == ':') s = digits(17, 59);
  }
  return date_value(*d) + "T" + two(h) + two(m) + two(s) + "Z";
}

void todo(Writer& w, const Task& task, const WriteContext& ctx) {
  w.prop("BEGIN", "VTODO");
  common(w, ctx.uid.value_or(uid_of(ObjectKind::task, task.id)), task, ctx);
  if (task.deadlineAt) {
    // A deadline that does not parse leaves out DUE, and the to-do is still written.
    if (auto d = domain::parseDateOrTimestamp(*task.deadlineAt)) w.prop("DUE;VALUE=DATE", date_value(*d));
  }
  // In iCalendar 1 is the highest priority and 9 the lowest; any other value writes no PRIORITY.
  if (task.priority == domain::kPriorityImportant) w.prop("PRIORITY", "1");
  if (task.priority == domain::kPriorityNotImportant) w.prop("PRIORITY", "9");
  std::optional<std::string> completed = task.closedAt ? completed_value(*task.closedAt) : std::nullopt;
  // The status depends on closedAt being present, not on it parsing, so a closed task with an
  // unreadable date is still COMPLETED, just without the timestamp.
  w.prop("STATUS", task.closedAt ? "COMPLETED" : "NEEDS-ACTION");
  if (completed) w.prop("COMPLETED", *completed);
  if (domain::isTracker(task)) w.prop("X-ORBELA-TARGET", std::to_string(task.targetCount));
  w.prop("END", "VTODO");
}

}  // namespace

// The entries point into the task, so it must outlive them and stay unchanged.
std::vector<EventSource> event_sources(const Task& task) {
  std::vector<EventSource> out;
  auto has_rule = [&](const std::optional<std::string>& id) {
    return id && std::any_of(task.repeats.begin(), task.repeats.end(),
                             [&](const BindingRepeat& r) { return r.id == *id; });
  };
  for (const auto& b : task.bindings) {
    if (b.isVirtual || b.hidden) continue;
    // repeat_events already writes these as overrides, so listing them would output them twice. If
    // the rule is no longer in the task, the binding is listed as an event of its own.
    if (b.occurrenceDate && has_rule(b.repeatId)) continue;
    out.push_back(EventSource{ObjectKind::binding, &b, nullptr});
  }
  for (const auto& r : task.repeats) out.push_back(EventSource{ObjectKind::repeat, nullptr, &r});
  return out;
}

std::string write_binding_object(const Task& task, const CalendarBinding& binding, const WriteContext& ctx) {
  Writer w;
  header(w);
  binding_event(w, task, binding, ctx);
  w.prop("END", "VCALENDAR");
  return w.take();
}

std::string write_repeat_object(const Task& task, const BindingRepeat& rule, const WriteContext& ctx) {
  Writer w;
  header(w);
  repeat_events(w, task, rule, ctx);
  w.prop("END", "VCALENDAR");
  return w.take();
}

// Only occurrences in the range are written; if there are none, the result is a calendar with just
// its header.
std::string write_expanded_repeat_object(const Task& task, const BindingRepeat& rule, Date from, Date to,
                                         const WriteContext& ctx) {
  Writer w;
  header(w);
  expanded_events(w, task, rule, from, to, ctx);
  w.prop("END", "VCALENDAR");
  return w.take();
}

std::string write_todo_object(const Task& task, const WriteContext& ctx) {
  Writer w;
  header(w);
  todo(w, task, ctx);
  w.prop("END", "VCALENDAR");
  return w.take();
}

std::string write_feed(const FeedInfo& info, const std::vector<Task>& tasks, const WriteContext& ctx) {
  Writer w;
  header(w);
  if (!info.name.empty()) w.prop("X-WR-CALNAME", escape_text(info.name));
  if (info.color && !info.color->empty()) {
    // "#RRGGBB" for the Apple property; an alpha part is dropped.
    std::string c = escape_text(*info.color);
    if (c.size() == 9 && c[0] == '#') c.resize(7);
    w.prop("X-APPLE-CALENDAR-COLOR", c);
  }
  WriteContext own = ctx;
  // One UID applied to the whole feed would make unrelated events look like a single object, so
  // each falls back to the UID derived from its own id.
  own.uid.reset();
  for (const auto& task : tasks) {
    for (const auto& src : event_sources(task)) {
      if (src.kind == ObjectKind::binding) binding_event(w, task, *src.binding, own);
      else repeat_events(w, task, *src.rule, own);
    }
    // To-dos cover every task passed in, closed ones and those without events included.
    if (info.include_todos) todo(w, task, own);
  }
  w.prop("END", "VCALENDAR");
  return w.take();
}

}  // namespace orbela::ical
