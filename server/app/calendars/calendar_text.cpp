// The calendars' side of the iCalendar mapping over dav/ical: the objects it writes (with a client's own UID put
// in place of the service's), and what it reads, in the task operations' terms.
#include "app/calendars/calendar_text.hpp"

#include <libical/ical.h>

#include <cstdlib>

#include "dav/ical/ical.hpp"

namespace orbela::app::calendar_text {

namespace {

// Copies the labels into the mapping's own type. The write functions pass its address in the
// WriteContext, so the copy has to live until the write call returns.
ical::Names names_of(const Labels& labels) {
  ical::Names n;
  for (const auto& [id, name] : labels.role_names) n.roles[id] = name;
  for (const auto& [id, name] : labels.tag_names) n.tags[id] = name;
  return n;
}

// Taken from the creation date and not from the clock, so that the same task gives the same text,
// and with it the same etag, on each build. The time of day is dropped: 2026-03-02T08:00:00Z and
// 2026-03-02T21:00:00Z give one stamp. A creation date that can't be read counts as Date{}, which
// gives 0.
std::int64_t stamp_of(const domain::Task& task) {
  const auto created = domain::parseDateOrTimestamp(task.createdAt).value_or(domain::Date{});
  return static_cast<std::int64_t>(domain::daysBetween(domain::Date{}, created)) * 86400;
}

CalendarRefusal refusal_of(ical::ErrorKind kind) {
  switch (kind) {
    case ical::ErrorKind::unsupported_data: return CalendarRefusal::unsupported_data;
    case ical::ErrorKind::wrong_component: return CalendarRefusal::unsupported_component;
    case ical::ErrorKind::not_representable: return CalendarRefusal::not_representable;
  }
  // Reached only by a value outside the enumerators; it counts as unsupported data.
  return CalendarRefusal::unsupported_data;
}

}  // namespace

std::string binding_event(const domain::Task& task, const domain::CalendarBinding& binding, const Labels& labels,
                          const std::string& uid) {
  const auto names = names_of(labels);
  return ical::write_binding_object(task, binding, ical::WriteContext{&names, stamp_of(task), {}, uid});
}

std::string rule_event(const domain::Task& task, const domain::BindingRepeat& rule, const Labels& labels,
                       const std::string& uid) {
  const auto names = names_of(labels);
  return ical::write_repeat_object(task, rule, ical::WriteContext{&names, stamp_of(task), {}, uid});
}

// Both dates belong to the span here, so a caller with an exclusive end has to pass the day before
// it.
std::string rule_occurrences(const domain::Task& task, const domain::BindingRepeat& rule, const Labels& labels,
                             const std::string& uid, domain::Date from, domain::Date to) {
  const auto names = names_of(labels);
  return ical::write_expanded_repeat_object(task, rule, from, to, ical::WriteContext{&names, stamp_of(task), {}, uid});
}

std::string task_todo(const domain::Task& task, const Labels& labels, const std::string& uid) {
  const auto names = names_of(labels);
  return ical::write_todo_object(task, ical::WriteContext{&names, stamp_of(task), {}, uid});
}

// Unlike the single objects, the feed gets a fixed stamp of 0 and no UID, as one UID could not
// serve several events.
std::string one_calendar(const std::vector<domain::Task>& tasks, const Labels& labels, const std::string& name) {
  const auto names = names_of(labels);
  return ical::write_feed(ical::FeedInfo{name, std::nullopt, false}, tasks, ical::WriteContext{&names, 0, {}, {}});
}

namespace {

// A calendar that holds a component neither collection keeps (a VJOURNAL, a VFREEBUSY): the collection's
// component precondition rather than the data's.
bool holds_foreign_component(std::string_view text) {
  // libical reads up to a terminating zero, which a string_view need not have, hence the copy.
  const std::string owned(text);
  icalcomponent* cal = icalparser_parse_string(owned.c_str());
  // Text that doesn't parse at all holds no known component, so refused keeps its first reason.
  if (!cal) return false;
  bool foreign = false;
  // Looks at the direct children of the calendar and stops at the first foreign one. The parsed
  // tree is owned here and freed once, after the loop, so an early return inside it would leak.
  for (icalcomponent* c = icalcomponent_get_first_component(cal, ICAL_ANY_COMPONENT); c && !foreign;
       c = icalcomponent_get_next_component(cal, ICAL_ANY_COMPONENT)) {
    const auto kind = icalcomponent_isa(c);
    foreign = kind == ICAL_VJOURNAL_COMPONENT || kind == ICAL_VFREEBUSY_COMPONENT;
  }
  icalcomponent_free(cal);
  return foreign;
}

Refused refused(const ical::Error& e, std::string_view text) {
  // The second parse is spent only on a refusal for unsupported data. A calendar with just a
  // VJOURNAL is then answered with unsupported_component, while a broken text stays
  // unsupported_data.
  if (e.kind == ical::ErrorKind::unsupported_data && holds_foreign_component(text)) {
    return Refused{CalendarRefusal::unsupported_component, "This calendar holds events and to-dos only."};
  }
  return Refused{refusal_of(e.kind), e.message};
}

}  // namespace

Parsed parse(std::string_view text, CalendarCollection collection) {
  if (collection == CalendarCollection::tasks) {
    auto todo = ical::read_todo_object(text);
    if (!todo) return refused(todo.error(), text);
    return Todo{todo->uid,       todo->summary, todo->description, todo->completed_on,
                todo->completed, todo->due,     todo->priority,    todo->categories};
  }
  auto event = ical::read_event_object(text);
  if (!event) return refused(event.error(), text);
  Event out;
  out.uid = event->uid;
  out.summary = event->summary;
  out.description = event->description;
  out.date = event->date;
  out.time = event->time;
  out.duration_minutes = event->duration_minutes;
  out.reminder_minutes = event->reminder_minutes;
  out.completed = event->completed;
  out.categories = event->categories;
  if (event->rule) {
    domain::RepeatRequest r;
    // The request numbers the kinds: 0 weekly, 1 monthly.
    r.kind = event->rule->kind == domain::RepeatKind::Weekly ? 0 : 1;
    r.days = event->rule->days;
    if (event->rule->day_of_month) r.dayOfMonth = *event->rule->day_of_month;
    // A monthly rule gets no time of day in its request, even when the event has one.
    if (event->time && event->rule->kind == domain::RepeatKind::Weekly) r.timeOfDay = domain::formatTimeKey(*event->time);
    r.durationMinutes = event->duration_minutes;
    if (event->reminder_minutes) r.reminderMinutes = *event->reminder_minutes;
    if (event->rule->until) r.untilDate = event->rule->until->key();
    out.rule = r;
  }
  out.hidden = event->exdates;
  // Each override keeps the date the rule gave it beside the date it now has, as later writes find
  // the occurrence by the first.
  for (const auto& o : event->overrides) {
    out.changed.push_back(ChangedOccurrence{o.occurrence, o.date, o.time, o.duration_minutes, o.completed});
  }
  return out;
}

}  // namespace orbela::app::calendar_text
