// The calendars' side of the iCalendar mapping (dav/ical): the texts of the objects of a plan, with the UID the
// object has in its collection, and what a client's object says, in the terms of the task operations.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "app/calendars/calendars.hpp"
#include "domain/task.hpp"

namespace orbela::app::calendar_text {

// The names the objects show for a task's roles and tags (as CATEGORIES).
struct Labels {
  std::unordered_map<std::string, std::string> role_names;
  std::unordered_map<std::string, std::string> tag_names;
};

// A one-off binding as one event; a rule with its hidden and changed occurrences as one recurring event; a task
// as one to-do.
std::string binding_event(const domain::Task& task, const domain::CalendarBinding& binding, const Labels& labels,
                          const std::string& uid);
std::string rule_event(const domain::Task& task, const domain::BindingRepeat& rule, const Labels& labels,
                       const std::string& uid);
// A rule's occurrences within the dates [from, to] as single events (an expanded query's answer).
std::string rule_occurrences(const domain::Task& task, const domain::BindingRepeat& rule, const Labels& labels,
                             const std::string& uid, domain::Date from, domain::Date to);
std::string task_todo(const domain::Task& task, const Labels& labels, const std::string& uid);
// The event objects of these tasks as one calendar (a feed).
std::string one_calendar(const std::vector<domain::Task>& tasks, const Labels& labels, const std::string& name);

// One occurrence of a rule that the client moved, resized or completed.
struct ChangedOccurrence {
  domain::Date occurrence;
  domain::Date date;
  std::optional<int> time;
  int duration_minutes = 0;
  bool completed = false;
};

struct Event {
  std::string uid;
  std::string summary;
  std::optional<std::string> description;
  domain::Date date;
  std::optional<int> time;  // none: all day
  int duration_minutes = 0;
  std::optional<int> reminder_minutes;  // before the start (VALARM)
  bool completed = false;
  std::vector<std::string> categories;        // CATEGORIES, each name once
  std::optional<domain::RepeatRequest> rule;  // its reminder is reminder_minutes
  std::vector<domain::Date> hidden;  // EXDATE
  std::vector<ChangedOccurrence> changed;
};

struct Todo {
  std::string uid;
  std::string summary;
  std::optional<std::string> description;
  std::optional<domain::Date> completed_on;  // completed: its COMPLETED date, or none given (then today)
  bool completed = false;
  std::optional<domain::Date> due;
  int priority = domain::kPriorityNormal;  // PRIORITY 1-4 Important, 6-9 NotImportant, else Normal
  std::vector<std::string> categories;
};

struct Refused {
  CalendarRefusal refusal;
  std::string message;
};

using Parsed = std::variant<Event, Todo, Refused>;
// A client's object for a collection: an event for events, a to-do for tasks, anything else refused.
Parsed parse(std::string_view text, CalendarCollection collection);

}  // namespace orbela::app::calendar_text
