// Objects written and read with libical. Orbela's local times are floating times (no zone); all-day placements
// are DATE values; a rule's hidden occurrences are EXDATEs and its changed occurrences are VEVENTs with a
// RECURRENCE-ID. A placement's completion is kept in X-ORBELA-COMPLETED.
#include "app/calendars/calendar_text.hpp"

#include <libical/ical.h>

#include <memory>

#include "domain/repeat.hpp"

namespace orbela::app::calendar_text {

namespace {

constexpr const char* kProductId = "-//Orbela//Orbela planner//EN";
constexpr const char* kCompletedMark = "X-ORBELA-COMPLETED";

struct ComponentFree {
  void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

Component new_calendar() {
  Component cal{icalcomponent_new(ICAL_VCALENDAR_COMPONENT)};
  icalcomponent_add_property(cal.get(), icalproperty_new_version("2.0"));
  icalcomponent_add_property(cal.get(), icalproperty_new_prodid(kProductId));
  return cal;
}

std::string text_of(const Component& cal) {
  char* raw = icalcomponent_as_ical_string_r(cal.get());
  std::string out = raw ? raw : "";
  std::free(raw);
  return out;
}

icaltimetype date_value(domain::Date d) {
  icaltimetype t = icaltime_null_date();
  const std::string key = d.key();  // YYYY-MM-DD
  t.year = std::stoi(key.substr(0, 4));
  t.month = std::stoi(key.substr(5, 2));
  t.day = std::stoi(key.substr(8, 2));
  t.is_date = 1;
  return t;
}

icaltimetype local_value(domain::Date d, std::optional<int> time) {
  icaltimetype t = date_value(d);
  if (!time) return t;
  t.is_date = 0;
  t.hour = *time / 60;
  t.minute = *time % 60;
  t.second = 0;
  return t;  // floating: no zone
}

icaltimetype utc_noon(domain::Date d) {
  icaltimetype t = local_value(d, 12 * 60);
  t.zone = icaltimezone_get_utc_timezone();
  return t;
}

std::optional<domain::Date> date_of(const icaltimetype& t) {
  if (icaltime_is_null_time(t) || !icaltime_is_valid_time(t)) return std::nullopt;
  char key[11];
  std::snprintf(key, sizeof key, "%04d-%02d-%02d", t.year, t.month, t.day);
  return domain::parseDateKey(key);
}

void add_text(icalcomponent* c, icalproperty* p) { icalcomponent_add_property(c, p); }

// What every object of a task says besides its times: UID, DTSTAMP (the task's creation, so that the text changes
// only when the record does), SUMMARY, DESCRIPTION, the roles' and tags' names as CATEGORIES and the first role's
// colour.
void describe(icalcomponent* c, const domain::Task& task, const Labels& labels, const std::string& uid) {
  add_text(c, icalproperty_new_uid(uid.c_str()));
  const auto created = domain::parseDateOrTimestamp(task.createdAt).value_or(domain::Date{});
  icaltimetype stamp = local_value(created, 0);
  stamp.zone = icaltimezone_get_utc_timezone();
  add_text(c, icalproperty_new_dtstamp(stamp));
  add_text(c, icalproperty_new_summary(task.text.c_str()));
  if (task.description && !task.description->empty()) {
    add_text(c, icalproperty_new_description(task.description->c_str()));
  }
  const auto roles = domain::roleIdsOf(task);
  for (const auto& id : roles) {
    if (auto n = labels.role_names.find(id); n != labels.role_names.end()) {
      add_text(c, icalproperty_new_categories(n->second.c_str()));
    }
  }
  for (const auto& id : task.tagIds) {
    if (auto n = labels.tag_names.find(id); n != labels.tag_names.end()) {
      add_text(c, icalproperty_new_categories(n->second.c_str()));
    }
  }
  if (!roles.empty()) {
    if (auto color = labels.role_colors.find(roles.front()); color != labels.role_colors.end()) {
      add_text(c, icalproperty_new_color(color->second.c_str()));
    }
  }
}

void place(icalcomponent* ev, domain::Date date, std::optional<int> time, int duration, bool completed) {
  add_text(ev, icalproperty_new_dtstart(local_value(date, time)));
  if (time) {
    add_text(ev, icalproperty_new_duration(icaldurationtype_from_int(duration * 60)));
  } else {
    add_text(ev, icalproperty_new_dtend(date_value(date.plusDays(1))));
  }
  if (completed) {
    icalproperty* mark = icalproperty_new_x("TRUE");
    icalproperty_set_x_name(mark, kCompletedMark);
    add_text(ev, mark);
  }
}

std::string rule_text(const domain::BindingRepeat& rule) {
  std::string r;
  if (rule.kind == domain::RepeatKind::Weekly) {
    static const char* kDays[] = {"MO", "TU", "WE", "TH", "FR", "SA", "SU"};
    r = "FREQ=WEEKLY;BYDAY=";
    bool first = true;
    for (int i = 0; i < 7; ++i) {
      if (!(rule.days & (1 << i))) continue;
      if (!first) r += ",";
      r += kDays[i];
      first = false;
    }
  } else {
    const int d = rule.dayOfMonth.value_or(1);
    if (d <= 28) {
      r = "FREQ=MONTHLY;BYMONTHDAY=" + std::to_string(d);
    } else if (d == 31) {
      r = "FREQ=MONTHLY;BYMONTHDAY=-1";
    } else {  // the day, or the last day of a shorter month
      r = "FREQ=MONTHLY;BYMONTHDAY=28";
      for (int x = 29; x <= d; ++x) r += "," + std::to_string(x);
      r += ";BYSETPOS=-1";
    }
  }
  if (rule.untilDate) {
    std::string key = rule.untilDate->key();
    std::string compact = key.substr(0, 4) + key.substr(5, 2) + key.substr(8, 2);
    r += ";UNTIL=" + compact;
    if (rule.kind == domain::RepeatKind::Weekly && rule.timeOfDay) r += "T235959";
  }
  return r;
}

std::string property_text(icalcomponent* c, icalproperty_kind kind) {
  icalproperty* p = icalcomponent_get_first_property(c, kind);
  if (!p) return "";
  const char* v = icalproperty_get_value_as_string(p);
  return v ? v : "";
}

std::optional<std::string> optional_text(icalcomponent* c, icalproperty_kind kind) {
  if (!icalcomponent_get_first_property(c, kind)) return std::nullopt;
  auto v = kind == ICAL_SUMMARY_PROPERTY       ? icalcomponent_get_summary(c)
           : kind == ICAL_DESCRIPTION_PROPERTY ? icalcomponent_get_description(c)
                                               : nullptr;
  if (!v) return std::nullopt;
  return std::string(v);
}

bool has_completed_mark(icalcomponent* c) {
  for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_X_PROPERTY); p;
       p = icalcomponent_get_next_property(c, ICAL_X_PROPERTY)) {
    const char* name = icalproperty_get_x_name(p);
    const char* value = icalproperty_get_x(p);
    if (name && std::string_view(name) == kCompletedMark && value && std::string_view(value) == "TRUE") return true;
  }
  return false;
}

Refused refused(CalendarRefusal r, std::string message) { return Refused{r, std::move(message)}; }

struct Times {
  domain::Date date;
  std::optional<int> time;
  int duration = 0;
};

// DTSTART with DTEND or DURATION as a placement: a whole day, or a time of day with a length of at most a day.
std::variant<Times, Refused> times_of(icalcomponent* ev) {
  const icaltimetype start = icalcomponent_get_dtstart(ev);
  auto day = date_of(start);
  if (!day) return refused(CalendarRefusal::not_representable, "An event needs a start (DTSTART).");
  Times t{*day, std::nullopt, 0};
  const icaltimetype end = icalcomponent_get_dtend(ev);
  if (start.is_date) {
    if (!icaltime_is_null_time(end)) {
      auto last = date_of(end);
      if (last && domain::daysBetween(*day, *last) > 1) {
        return refused(CalendarRefusal::not_representable, "An all-day event covers one day here.");
      }
    }
    return t;
  }
  t.time = start.hour * 60 + start.minute;
  if (!icaltime_is_null_time(end)) {
    const int seconds = static_cast<int>(icaltime_as_timet(end) - icaltime_as_timet(start));
    if (seconds < 0) return refused(CalendarRefusal::not_representable, "The event ends before it starts.");
    t.duration = seconds / 60;
  }
  if (t.duration > domain::kMaxDurationMinutes) {
    return refused(CalendarRefusal::not_representable, "An event lasts at most a day here.");
  }
  return t;
}

std::vector<domain::Date> exdates_of(icalcomponent* ev) {
  std::vector<domain::Date> out;
  for (icalproperty* p = icalcomponent_get_first_property(ev, ICAL_EXDATE_PROPERTY); p;
       p = icalcomponent_get_next_property(ev, ICAL_EXDATE_PROPERTY)) {
    if (auto d = date_of(icalproperty_get_exdate(p))) out.push_back(*d);
  }
  return out;
}

// The rule as the planner's nine fields, or why it has none of its kinds.
std::variant<domain::RepeatRequest, Refused> rule_of(const icalrecurrencetype& r, const Times& t) {
  const auto not_here = [](std::string why) { return refused(CalendarRefusal::not_representable, std::move(why)); };
  if (r.interval > 1) return not_here("Rules repeat every week or every month here.");
  if (r.count > 0) return not_here("Rules end on a date here, not after a count.");
  if (r.by_hour[0] != ICAL_RECURRENCE_ARRAY_MAX || r.by_minute[0] != ICAL_RECURRENCE_ARRAY_MAX ||
      r.by_year_day[0] != ICAL_RECURRENCE_ARRAY_MAX || r.by_week_no[0] != ICAL_RECURRENCE_ARRAY_MAX ||
      r.by_month[0] != ICAL_RECURRENCE_ARRAY_MAX) {
    return not_here("This rule has no kind here.");
  }
  domain::RepeatRequest out;
  out.durationMinutes = t.duration;
  if (!icaltime_is_null_time(r.until)) {
    if (auto until = date_of(r.until)) out.untilDate = until->key();
  }
  if (r.freq == ICAL_WEEKLY_RECURRENCE) {
    if (r.by_month_day[0] != ICAL_RECURRENCE_ARRAY_MAX || r.by_set_pos[0] != ICAL_RECURRENCE_ARRAY_MAX) {
      return not_here("This weekly rule has no kind here.");
    }
    out.kind = 0;
    int days = 0;
    for (int i = 0; i < ICAL_BY_DAY_SIZE && r.by_day[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i) {
      if (icalrecurrencetype_day_position(r.by_day[i]) != 0) return not_here("This weekly rule has no kind here.");
      const int weekday = static_cast<int>(icalrecurrencetype_day_day_of_week(r.by_day[i]));  // Sunday 1
      days |= 1 << ((weekday + 5) % 7);
    }
    if (days == 0) days = domain::weekdayBit(t.date);
    out.days = days;
    if (t.time) out.timeOfDay = domain::formatTimeKey(*t.time);
    return out;
  }
  if (r.freq == ICAL_MONTHLY_RECURRENCE) {
    if (t.time) return not_here("A monthly rule is all day here.");
    if (r.by_day[0] != ICAL_RECURRENCE_ARRAY_MAX) return not_here("This monthly rule has no kind here.");
    std::vector<int> days;
    for (int i = 0; i < ICAL_BY_MONTHDAY_SIZE && r.by_month_day[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i) {
      days.push_back(r.by_month_day[i]);
    }
    const bool last_pos = r.by_set_pos[0] == -1 && r.by_set_pos[1] == ICAL_RECURRENCE_ARRAY_MAX;
    const bool no_pos = r.by_set_pos[0] == ICAL_RECURRENCE_ARRAY_MAX;
    int day = 0;
    if (days.empty() && no_pos) {
      const std::string key = t.date.key();
      day = std::stoi(key.substr(8, 2));
    } else if (days.size() == 1 && no_pos && days[0] >= 1 && days[0] <= 28) {
      day = days[0];
    } else if (days.size() == 1 && no_pos && days[0] == -1) {
      day = 31;
    } else if (last_pos && days.size() >= 2 && days.front() == 28) {
      for (std::size_t i = 0; i < days.size(); ++i)
        if (days[i] != 28 + static_cast<int>(i)) return not_here("This monthly rule has no kind here.");
      day = days.back();
      if (day > 30) return not_here("This monthly rule has no kind here.");
    } else {
      return not_here("This monthly rule has no kind here.");
    }
    out.kind = 1;
    out.dayOfMonth = day;
    return out;
  }
  return not_here("Rules repeat every week or every month here.");
}

Parsed parse_events(const std::vector<icalcomponent*>& events) {
  icalcomponent* master = nullptr;
  std::vector<icalcomponent*> overrides;
  for (auto* ev : events) {
    if (icalcomponent_get_first_property(ev, ICAL_RECURRENCEID_PROPERTY)) {
      overrides.push_back(ev);
    } else if (master) {
      return refused(CalendarRefusal::unsupported_data, "One object holds one event and its changed occurrences.");
    } else {
      master = ev;
    }
  }
  if (!master) return refused(CalendarRefusal::not_representable, "A changed occurrence needs its repeating event.");
  Event out;
  out.uid = property_text(master, ICAL_UID_PROPERTY);
  if (out.uid.empty()) return refused(CalendarRefusal::not_representable, "An event needs a UID.");
  for (auto* ov : overrides) {
    if (property_text(ov, ICAL_UID_PROPERTY) != out.uid) {
      return refused(CalendarRefusal::unsupported_data, "Every event of an object has the object's UID.");
    }
  }
  out.summary = optional_text(master, ICAL_SUMMARY_PROPERTY).value_or("");
  out.description = optional_text(master, ICAL_DESCRIPTION_PROPERTY);
  if (out.description && out.description->empty()) out.description.reset();
  auto times = times_of(master);
  if (auto* r = std::get_if<Refused>(&times)) return *r;
  const auto& t = std::get<Times>(times);
  out.date = t.date;
  out.time = t.time;
  out.duration_minutes = t.duration;
  out.completed = has_completed_mark(master);

  int rules = 0;
  for (icalproperty* p = icalcomponent_get_first_property(master, ICAL_RRULE_PROPERTY); p;
       p = icalcomponent_get_next_property(master, ICAL_RRULE_PROPERTY)) {
    ++rules;
    auto rule = rule_of(icalproperty_get_rrule(p), t);
    if (auto* r = std::get_if<Refused>(&rule)) return *r;
    out.rule = std::get<domain::RepeatRequest>(rule);
  }
  if (rules > 1) return refused(CalendarRefusal::not_representable, "An event repeats by one rule here.");
  if (icalcomponent_get_first_property(master, ICAL_RDATE_PROPERTY)) {
    return refused(CalendarRefusal::not_representable, "Extra dates (RDATE) have no place here.");
  }
  if (!out.rule && !overrides.empty()) {
    return refused(CalendarRefusal::not_representable, "Only a repeating event has changed occurrences.");
  }
  out.hidden = exdates_of(master);
  for (auto* ov : overrides) {
    auto occurrence = date_of(icalcomponent_get_recurrenceid(ov));
    auto moved = times_of(ov);
    if (auto* r = std::get_if<Refused>(&moved)) return *r;
    if (!occurrence) return refused(CalendarRefusal::not_representable, "A changed occurrence needs its date.");
    const auto& m = std::get<Times>(moved);
    const auto status = icalcomponent_get_status(ov);
    if (status == ICAL_STATUS_CANCELLED) {
      out.hidden.push_back(*occurrence);
      continue;
    }
    out.changed.push_back(ChangedOccurrence{*occurrence, m.date, m.time, m.duration, has_completed_mark(ov)});
  }
  return out;
}

Parsed parse_todo(icalcomponent* todo) {
  Todo out;
  out.uid = property_text(todo, ICAL_UID_PROPERTY);
  if (out.uid.empty()) return refused(CalendarRefusal::not_representable, "A to-do needs a UID.");
  if (icalcomponent_get_first_property(todo, ICAL_RRULE_PROPERTY)) {
    return refused(CalendarRefusal::not_representable, "A repeating to-do has no place here.");
  }
  out.summary = optional_text(todo, ICAL_SUMMARY_PROPERTY).value_or("");
  out.description = optional_text(todo, ICAL_DESCRIPTION_PROPERTY);
  if (out.description && out.description->empty()) out.description.reset();
  icalproperty* completed = icalcomponent_get_first_property(todo, ICAL_COMPLETED_PROPERTY);
  icalproperty* percent = icalcomponent_get_first_property(todo, ICAL_PERCENTCOMPLETE_PROPERTY);
  out.completed = icalcomponent_get_status(todo) == ICAL_STATUS_COMPLETED || completed != nullptr ||
                  (percent && icalproperty_get_percentcomplete(percent) >= 100);
  if (out.completed && completed) out.completed_on = date_of(icalproperty_get_completed(completed));
  if (icalproperty* due = icalcomponent_get_first_property(todo, ICAL_DUE_PROPERTY)) {
    out.due = date_of(icalproperty_get_due(due));
  }
  return out;
}

}  // namespace

std::string binding_event(const domain::Task& task, const domain::CalendarBinding& binding, const Labels& labels,
                          const std::string& uid) {
  auto cal = new_calendar();
  icalcomponent* ev = icalcomponent_new(ICAL_VEVENT_COMPONENT);
  describe(ev, task, labels, uid);
  place(ev, binding.date, binding.time, binding.durationMinutes, binding.completed);
  icalcomponent_add_component(cal.get(), ev);
  return text_of(cal);
}

std::string rule_event(const domain::Task& task, const domain::BindingRepeat& rule, const Labels& labels,
                       const std::string& uid) {
  auto cal = new_calendar();
  icalcomponent* ev = icalcomponent_new(ICAL_VEVENT_COMPONENT);
  describe(ev, task, labels, uid);
  const bool weekly = rule.kind == domain::RepeatKind::Weekly;
  const std::optional<int> time = weekly ? rule.timeOfDay : std::nullopt;
  // The first occurrence from the rule's start is the event's start.
  domain::Date first = rule.startsOn;
  auto dates = domain::occurrenceDates(rule, rule.startsOn, rule.startsOn.plusDays(62));
  if (!dates.empty()) first = dates.front();
  place(ev, first, time, weekly ? rule.durationMinutes : 0, false);
  add_text(ev, icalproperty_new_rrule(icalrecurrencetype_from_string(rule_text(rule).c_str())));
  std::vector<const domain::CalendarBinding*> changed;
  for (const auto& b : task.bindings) {
    if (b.repeatId != rule.id || !b.occurrenceDate) continue;
    if (b.hidden) {
      add_text(ev, icalproperty_new_exdate(local_value(*b.occurrenceDate, time)));
    } else {
      changed.push_back(&b);
    }
  }
  icalcomponent_add_component(cal.get(), ev);
  for (const auto* b : changed) {
    icalcomponent* ov = icalcomponent_new(ICAL_VEVENT_COMPONENT);
    describe(ov, task, labels, uid);
    add_text(ov, icalproperty_new_recurrenceid(local_value(*b->occurrenceDate, time)));
    place(ov, b->date, b->time, b->durationMinutes, b->completed);
    icalcomponent_add_component(cal.get(), ov);
  }
  return text_of(cal);
}

std::string task_todo(const domain::Task& task, const Labels& labels, const std::string& uid) {
  auto cal = new_calendar();
  icalcomponent* todo = icalcomponent_new(ICAL_VTODO_COMPONENT);
  describe(todo, task, labels, uid);
  if (task.deadlineAt) {
    if (auto due = domain::parseDateOrTimestamp(*task.deadlineAt)) add_text(todo, icalproperty_new_due(date_value(*due)));
  }
  if (auto closed = domain::closedOn(task)) {
    add_text(todo, icalproperty_new_status(ICAL_STATUS_COMPLETED));
    add_text(todo, icalproperty_new_completed(utc_noon(*closed)));
  } else {
    add_text(todo, icalproperty_new_status(ICAL_STATUS_NEEDSACTION));
  }
  icalcomponent_add_component(cal.get(), todo);
  return text_of(cal);
}

std::string one_calendar(const std::vector<std::string>& texts, const std::string& name) {
  auto cal = new_calendar();
  icalproperty* title = icalproperty_new_x(name.c_str());
  icalproperty_set_x_name(title, "X-WR-CALNAME");
  add_text(cal.get(), title);
  for (const auto& text : texts) {
    Component one{icalparser_parse_string(text.c_str())};
    if (!one) continue;
    std::vector<icalcomponent*> inner;
    for (icalcomponent* c = icalcomponent_get_first_component(one.get(), ICAL_ANY_COMPONENT); c;
         c = icalcomponent_get_next_component(one.get(), ICAL_ANY_COMPONENT)) {
      inner.push_back(c);
    }
    for (auto* c : inner) {
      icalcomponent_remove_component(one.get(), c);
      icalcomponent_add_component(cal.get(), c);
    }
  }
  return text_of(cal);
}

Parsed parse(std::string_view text, CalendarCollection collection) {
  const std::string owned(text);
  Component cal{icalparser_parse_string(owned.c_str())};
  icalerror_clear_errno();
  if (!cal || icalcomponent_isa(cal.get()) != ICAL_VCALENDAR_COMPONENT) {
    return refused(CalendarRefusal::unsupported_data, "The body is not one VCALENDAR.");
  }
  std::vector<icalcomponent*> events;
  std::vector<icalcomponent*> todos;
  for (icalcomponent* c = icalcomponent_get_first_component(cal.get(), ICAL_ANY_COMPONENT); c;
       c = icalcomponent_get_next_component(cal.get(), ICAL_ANY_COMPONENT)) {
    switch (icalcomponent_isa(c)) {
      case ICAL_VEVENT_COMPONENT: events.push_back(c); break;
      case ICAL_VTODO_COMPONENT: todos.push_back(c); break;
      case ICAL_VTIMEZONE_COMPONENT: break;
      case ICAL_XLICINVALID_COMPONENT:
        return refused(CalendarRefusal::unsupported_data, "The body is not valid iCalendar.");
      default:
        return refused(CalendarRefusal::unsupported_component, "This calendar holds events and to-dos only.");
    }
  }
  if (!events.empty() && !todos.empty()) {
    return refused(CalendarRefusal::unsupported_data, "One object holds one kind of component.");
  }
  if (collection == CalendarCollection::events) {
    if (!todos.empty()) return refused(CalendarRefusal::unsupported_component, "This calendar holds events.");
    if (events.empty()) return refused(CalendarRefusal::unsupported_data, "The object holds no event.");
    return parse_events(events);
  }
  if (!events.empty()) return refused(CalendarRefusal::unsupported_component, "This list holds to-dos.");
  if (todos.size() != 1) return refused(CalendarRefusal::unsupported_data, "One object holds one to-do.");
  return parse_todo(todos.front());
}

}  // namespace orbela::app::calendar_text
