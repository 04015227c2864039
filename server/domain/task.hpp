// Tasks as the service keeps them: the task with its calendar bindings and repeat rules, its flags, priority
// and roles, the predicates the lists are built from, and the checks on what clients send.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "domain/date.hpp"
#include "domain/error.hpp"

namespace orbela::domain {

// Flag bits. Other bits are kept as the client sent them.
inline constexpr std::int64_t kRegularTarget = 1;  // a tracker: wanted targetCount times a week
inline constexpr std::int64_t kPostponed = 4;      // waits for its start date
inline constexpr std::int64_t kMeta = 8;           // the editor shows creation and closing dates
inline constexpr std::int64_t kMaxFlags = 0x7FFF'FFFF;  // what a client's 32-bit bit operations can carry

// Priorities: Normal 0, Important 2, NotImportant 4.
inline constexpr int kPriorityNormal = 0;
inline constexpr int kPriorityImportant = 2;
inline constexpr int kPriorityNotImportant = 4;
bool isPriority(std::int64_t value);
// Sort rank: Important 0, Normal 1, NotImportant 2, anything else 1.
int priorityRank(int priority);

enum class RepeatKind { Weekly = 0, Monthly = 1 };

// Limits of the numbers clients send.
inline constexpr int kMaxDurationMinutes = 24 * 60;
inline constexpr int kMaxReminderMinutes = 28 * 24 * 60;
inline constexpr int kMaxTargetCount = 10'000;
inline constexpr int kDefaultTargetCount = 1;

// One placement of a task on a date. Stored bindings may be hidden markers: a binding with `repeatId`,
// `occurrenceDate` and `hidden` that only suppresses that occurrence and is never listed.
struct CalendarBinding {
  std::string id;
  Date date;
  std::optional<int> time;  // minutes after midnight; none = all day
  int durationMinutes = 0;
  std::optional<int> reminderMinutes;
  bool completed = false;
  std::optional<std::string> repeatId;
  std::optional<Date> occurrenceDate;  // with repeatId: the occurrence this binding replaces or hides
  bool hidden = false;
  bool isVirtual = false;  // generated from a rule, never stored
};

// A repeat rule. Weekly: on each day of `days` at `timeOfDay` (none = all day) for durationMinutes.
// Monthly: on `dayOfMonth` (the last day of a shorter month), all day.
struct BindingRepeat {
  std::string id;
  RepeatKind kind = RepeatKind::Weekly;
  int days = 0;                     // WeekdaySet; 0 for monthly rules
  std::optional<int> dayOfMonth;    // 1..31 for monthly rules
  std::optional<int> timeOfDay;     // minutes after midnight, weekly only
  int durationMinutes = 0;
  std::optional<int> reminderMinutes;
  std::optional<Date> untilDate;    // inclusive
  bool showMissed = false;
  bool showInPlan = true;
  Date startsOn;                    // the date the rule was created: nothing before it
};

struct Task {
  std::string id;
  std::string text;
  std::optional<std::string> description;
  std::optional<std::string> closedAt;    // date key or timestamp; none while open
  std::string createdAt;                  // timestamp (or a date key the user set)
  std::string startAt;                    // date key or timestamp; "0001-01-01" means unset
  std::optional<std::string> deadlineAt;  // date key
  std::int64_t flags = 0;
  int priority = kPriorityNormal;
  int targetCount = kDefaultTargetCount;
  std::vector<std::string> roleIds;
  std::optional<std::string> lifeRoleId;
  std::optional<std::string> projectId;
  std::vector<std::string> tagIds;
  std::vector<CalendarBinding> bindings;  // stored bindings, hidden markers included
  std::vector<BindingRepeat> repeats;
};

inline bool hasFlag(std::int64_t flags, std::int64_t bit) { return (flags & bit) != 0; }
inline std::int64_t withFlag(std::int64_t flags, std::int64_t bit, bool on) { return on ? flags | bit : flags & ~bit; }
inline bool isTracker(const Task& t) { return hasFlag(t.flags, kRegularTarget); }

// The roles a task serves: roleIds when not empty, else [lifeRoleId] when set, else none.
std::vector<std::string> roleIdsOf(const Task& t);
bool belongsToRole(const Task& t, std::string_view roleId);
// The task's roles written both ways: roleIds without repeats (else [lifeRoleId]); lifeRoleId else the first role.
void normalizeRoles(std::vector<std::string>& roleIds, std::optional<std::string>& lifeRoleId);

// The date part of createdAt (1970-01-01 if unreadable, which validation prevents).
Date createdOn(const Task& t);
// The date part of closedAt.
std::optional<Date> closedOn(const Task& t);
// done: closed on or before today. A closing date after today leaves the task open until that day.
bool isDone(const Task& t, Date today);
// The date a postponed task waits for: none unless Postponed is set, and none when startAt is empty,
// "0001-01-01" or the creation date.
std::optional<Date> postponedUntil(const Task& t);
// Postponed and its start date after today: waiting, not in the plan yet.
bool isPostponedAhead(const Task& t, Date today);

// The creation date of a task created through the week `weekMonday`: today when today is in that week,
// otherwise that week's Monday, so that the task always belongs to the week it was created in.
Date creationDayFor(Date weekMonday, Date today);

// ---- What clients send, already read from JSON; the checks fill in defaults and normalise. ----

// POST /weeks/{weekKey}/goals
struct NewTaskRequest {
  std::string text;
  std::vector<std::string> roleIds;
  std::optional<std::string> lifeRoleId;
  std::optional<std::string> projectId;
  std::optional<std::int64_t> priority;
};
// The created task (no id yet): createdAt is the creation day with the given time of day, startAt the date key
// of the creation day, flags 0, targetCount 1.
Result<Task> planNewTask(const NewTaskRequest& req, Date weekMonday, Date today, int secondsOfDay);

// PUT /weeks/goals/{id}: the full editable set.
struct TaskFields {
  std::string text;
  std::optional<std::string> description;
  std::vector<std::string> roleIds;
  std::optional<std::string> lifeRoleId;
  std::optional<std::string> projectId;
  std::int64_t targetCount = kDefaultTargetCount;
  std::int64_t flags = 0;
  std::int64_t priority = kPriorityNormal;
  std::string createdAt;
  std::string startAt;
  std::optional<std::string> closedAt;
  std::optional<std::string> deadlineAt;
  std::vector<std::string> tagIds;
};
// Checks every field (400 naming it) and gives the fields to store: text trimmed, blank description as null,
// roles normalised, repeated ids dropped, unknown flag bits kept.
Result<TaskFields> validateTaskFields(TaskFields fields);

// POST /weeks/goals/{id}/bindings
struct BindingRequest {
  std::string date;
  std::optional<std::string> time;  // null or "" = all day
  std::int64_t durationMinutes = 0;
  std::optional<std::int64_t> reminderMinutes;
  std::optional<std::string> repeatId;
  std::optional<std::string> occurrenceDate;  // defaults to `date` when repeatId is given
  bool hidden = false;
  bool completed = false;
};
// The binding to store (no id yet). `hidden` needs a repeatId; occurrenceDate without repeatId is refused.
Result<CalendarBinding> validateNewBinding(const BindingRequest& req);

// PUT /weeks/goals/{id}/bindings/{bindingId}: any of the fields.
struct BindingPatch {
  std::optional<std::string> date;
  std::optional<std::optional<std::string>> time;  // given as null or "" = all day
  std::optional<std::int64_t> durationMinutes;
  std::optional<bool> completed;
  std::optional<std::int64_t> reminderMinutes;  // -1 = remove the reminder
};
Result<CalendarBinding> applyBindingPatch(CalendarBinding binding, const BindingPatch& patch);

// POST and PUT /weeks/goals/{id}/repeats: the nine fields.
struct RepeatRequest {
  std::int64_t kind = 0;
  std::int64_t days = 0;
  std::optional<std::int64_t> dayOfMonth;
  std::optional<std::string> timeOfDay;
  std::int64_t durationMinutes = 0;
  std::optional<std::int64_t> reminderMinutes;
  std::optional<std::string> untilDate;
  bool showMissed = false;
  bool showInPlan = true;
};
// The rule to store (no id; startsOn is set by the caller: today for a new rule, kept on an update).
// Weekly rules need days 1..127 and drop dayOfMonth; monthly rules need dayOfMonth 1..31 and drop days and time.
Result<BindingRepeat> validateRepeat(const RepeatRequest& req);

}  // namespace orbela::domain
