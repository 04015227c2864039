// iCalendar (RFC 5545) both ways for the plan: pure, no store, no clock ("today" and DTSTAMP come in).
//
// Writing: one VCALENDAR per object — a one-off binding (VEVENT, UID "b-<bindingId>@orbela"), a repeat rule
// (VEVENT with RRULE, EXDATE for hidden occurrences and one RECURRENCE-ID VEVENT per stored binding standing for
// an occurrence, UID "r-<repeatId>@orbela") or a task (VTODO, UID "t-<taskId>@orbela") — and a feed of many
// objects in one VCALENDAR. Local times are written as floating times (no TZID, no Z), all-day bindings as
// VALUE=DATE with DURATION:P1D. Output is CRLF, folded at 75 octets (never inside a UTF-8 character), with a
// fixed property order: the same records and DTSTAMP give the same bytes, so a digest of the text is an ETag.
// A completed occurrence (or one-off binding) carries X-ORBELA-COMPLETED:TRUE (VEVENT has no status for it).
// A tracker's weekly target is X-ORBELA-TARGET:<n>; a reminder is a VALARM with a relative TRIGGER (-PT<n>M).
// DTSTAMP is whatever the caller passes: pass a stable moment (not "now") when the text's digest is an ETag.
// A closed task's COMPLETED keeps the digits of closedAt (its first ten characters are the user's date) with Z.
// Monthly rules are all day, so their durationMinutes is not written; UNTIL is the rule's untilDate as stored,
// and for a closed task no later than its closing date (a series that ends before its first occurrence has that
// excluded too), so a client shows no occurrence the planner does not.
//
// Reading: text → plain structs, never records. Errors are values with a kind the CalDAV side maps onto its
// preconditions. Times: floating as they stand; with a TZID the wall-clock time in that zone is kept (the
// client's zone is taken as the user's), unless ReadOptions::zone names another zone, then it is converted
// there; UTC times (Z) are converted to ReadOptions::zone and refused as not representable without one. A
// series converted into another zone keeps its first occurrence's time, its weekdays moving with the date.
// Rules: FREQ=WEEKLY (INTERVAL 1, BYDAY without ordinals) and FREQ=MONTHLY on one day (BYMONTHDAY=D, or the
// "last day of a shorter month" form BYMONTHDAY=28,..,D;BYSETPOS=-1); UNTIL or COUNT becomes untilDate;
// anything else is not representable, the message says why. A changed occurrence with STATUS:CANCELLED counts
// as an EXDATE. A VTODO is done when STATUS says COMPLETED, or, without STATUS, when it has COMPLETED or
// PERCENT-COMPLETE:100. The user's zone is ReadOptions::zone, else the calendar's X-WR-TIMEZONE. BYMONTHDAY=-1
// reads as day 31. An item whose start, length, rule, exclusions or status libical cannot read is refused
// (never read without them); unknown properties and components are ignored.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/date.hpp"
#include "domain/task.hpp"

namespace orbela::ical {

enum class ErrorKind {
  unsupported_data,    // not iCalendar, or not exactly one VCALENDAR with one object in it
  wrong_component,     // a VTODO where an event was asked for, or the other way round
  not_representable,   // valid iCalendar Orbela has no form for (a daily rule, a UTC time without a zone…)
};
struct Error {
  ErrorKind kind;
  std::string message;  // an English sentence
};
template <class T>
using Result = std::expected<T, Error>;

// ---- UIDs and object names ----
enum class ObjectKind { binding, repeat, task };
std::string uid_of(ObjectKind kind, std::string_view id);  // "b-12@orbela"
struct ObjectRef {
  ObjectKind kind;
  std::string id;
};
std::optional<ObjectRef> parse_uid(std::string_view uid);  // our own UIDs only

// ---- Writing ----
struct Names {
  std::map<std::string, std::string> roles;  // role id → name
  std::map<std::string, std::string> tags;   // tag id → name
};
struct WriteContext {
  const Names* names = nullptr;   // CATEGORIES: the task's role names, then its tag names (unknown ids left out)
  std::int64_t dtstamp = 0;       // Unix seconds, written as DTSTAMP (UTC)
  std::optional<std::int64_t> last_modified;  // Unix seconds, LAST-MODIFIED when given
  std::optional<std::string> uid;  // the UID of a single object when it is not ours (a client named it)
};

// (a) A one-off binding (visible, stored, not standing for an occurrence of a rule of the task).
std::string write_binding_object(const domain::Task& task, const domain::CalendarBinding& binding,
                                 const WriteContext& ctx);
// (b) A rule with its hidden occurrences (EXDATE) and changed occurrences (RECURRENCE-ID): the task's stored
// bindings with this rule's id and an occurrence date. DTSTART is the first occurrence on or after startsOn.
std::string write_repeat_object(const domain::Task& task, const domain::BindingRepeat& rule, const WriteContext& ctx);
// (b') A rule's occurrences within the dates [from, to], as the planner shows them (an expanded query's answer):
// one VEVENT per occurrence, earliest first, with RECURRENCE-ID (its place under the rule) and DTSTART where it
// is now (moved, resized or completed as its stored binding says), no RRULE and no EXDATE; hidden occurrences
// and, for a closed task, rule occurrences after its closing date are left out. Times stay floating. A rule with
// no occurrence in the range gives a VCALENDAR without a VEVENT.
std::string write_expanded_repeat_object(const domain::Task& task, const domain::BindingRepeat& rule,
                                         domain::Date from, domain::Date to, const WriteContext& ctx);
// (c) The task as a VTODO.
std::string write_todo_object(const domain::Task& task, const WriteContext& ctx);

// The event objects of a task: its one-off bindings and its rules (the names callers give them are
// "b-<id>.ics" and "r-<id>.ics"). Bindings of a rule the task no longer has count as one-off.
struct EventSource {
  ObjectKind kind;  // binding or repeat
  const domain::CalendarBinding* binding = nullptr;
  const domain::BindingRepeat* rule = nullptr;
};
std::vector<EventSource> event_sources(const domain::Task& task);

// A feed: every event object of the tasks (and their VTODOs when include_todos) in one VCALENDAR, with
// X-WR-CALNAME and, when given, the colour as X-APPLE-CALENDAR-COLOR.
struct FeedInfo {
  std::string name;
  std::optional<std::string> color;  // "#RRGGBB" (or "#RRGGBBAA")
  bool include_todos = false;
};
std::string write_feed(const FeedInfo& info, const std::vector<domain::Task>& tasks, const WriteContext& ctx);

// ---- Reading ----
struct ReadOptions {
  std::optional<std::string> zone;  // IANA name of the user's zone ("Europe/Rome"), when known
};

struct Rule {
  domain::RepeatKind kind = domain::RepeatKind::Weekly;
  int days = 0;                         // WeekdaySet, weekly
  std::optional<int> day_of_month;      // 1..31, monthly
  std::optional<domain::Date> until;    // inclusive, from UNTIL or COUNT
};
struct Override {
  domain::Date occurrence;            // RECURRENCE-ID
  domain::Date date;                  // where it is now
  std::optional<int> time;            // minutes after midnight; none = all day
  int duration_minutes = 0;
  bool completed = false;
  std::optional<std::string> summary;  // when it differs from the series'
};
struct EventObject {
  std::string uid;
  std::string summary;
  std::optional<std::string> description;
  std::vector<std::string> categories;
  domain::Date date;                  // DTSTART (a rule's first occurrence)
  std::optional<int> time;            // none = all day
  int duration_minutes = 0;           // 0 for all day
  std::optional<int> reminder_minutes;
  bool completed = false;             // X-ORBELA-COMPLETED on a one-off event
  std::optional<Rule> rule;
  std::vector<domain::Date> exdates;  // hidden occurrences
  std::vector<Override> overrides;
};
Result<EventObject> read_event_object(std::string_view text, const ReadOptions& options = {});

// What the task operations take for an event read: the binding of a one-off event (or of an override, with its
// rule's id to be filled in), and the rule of a series (reminder, showMissed and showInPlan left to the caller
// unless the event has a reminder).
domain::BindingRequest binding_request(const EventObject& event);
domain::BindingRequest binding_request(const Override& change);
std::optional<domain::RepeatRequest> repeat_request(const EventObject& event);

struct TodoObject {
  std::string uid;
  std::string summary;
  std::optional<std::string> description;
  bool completed = false;               // STATUS:COMPLETED or a COMPLETED date
  std::optional<domain::Date> completed_on;
  std::optional<domain::Date> due;
  int priority = domain::kPriorityNormal;
  std::vector<std::string> categories;
  std::optional<int> target;            // X-ORBELA-TARGET
};
Result<TodoObject> read_todo_object(std::string_view text, const ReadOptions& options = {});

// A whole file for an import: every VEVENT and VTODO of every VCALENDAR in it. Events whose rule maps onto a
// weekly or monthly rule keep it; other rules are expanded with libical's recurrence iterator into one-off
// events in [today, today + 365 days) (EXDATEs left out, changed occurrences applied, at most 1000 a series;
// they keep the series' UID), with a warning per series; what cannot be read is a warning. UIDs may be empty
// here. Fails only when the text is not iCalendar at all.
struct CalendarFile {
  std::vector<EventObject> events;
  std::vector<TodoObject> todos;
  std::vector<std::string> warnings;
};
Result<CalendarFile> read_calendar_file(std::string_view text, domain::Date today, const ReadOptions& options = {});

}  // namespace orbela::ical
