/*
 * Checks what clients send and turns it into tasks, bindings and repeat rules, and answers
 * questions about a task's roles, closing and start dates. The validators go through the fields in
 * turn and return the first error, so the order of checks decides which field a client hears
 * about. Numbers arrive as 64-bit values and are narrowed to int only after their range is
 * checked. Ids and a rule's startsOn are not set here; the caller has to fill them in.
 */
#include "domain/task.hpp"

#include <algorithm>

#include "domain/text.hpp"

namespace orbela::domain {

namespace {

// The parsed form of "0001-01-01", which postponedUntil compares with to recognise a start date
// that was never set.
const Date kUnsetStart = Date::fromCivilClamped(1, 1, 1);

// Ids as clients send them: not empty, no more than a sane length, each once (first occurrence kept).
Result<std::vector<std::string>> requireIdList(std::vector<std::string> ids, std::string_view field) {
  // Refused before the loop, which also bounds the work of the linear search for repeats below.
  if (ids.size() > kMaxIdList) {
    return fail(std::string(field), "must hold at most " + std::to_string(kMaxIdList) + " ids");
  }
  std::vector<std::string> out;
  out.reserve(ids.size());
  for (std::size_t i = 0; i < ids.size(); ++i) {
    // The length is counted in bytes. The error names the element by its index, such as
    // "roleIds[2]".
    if (ids[i].empty() || ids[i].size() > 200) {
      return fail(std::string(field) + "[" + std::to_string(i) + "]", "must be an id");
    }
    if (std::find(out.begin(), out.end(), ids[i]) == out.end()) out.push_back(std::move(ids[i]));
  }
  return out;
}

Result<void> requireOptionalId(const std::optional<std::string>& id, std::string_view field) {
  // Null passes as "no id", but an empty string is refused.
  if (id && (id->empty() || id->size() > 200)) return fail(std::string(field), "must be an id or null");
  return {};
}

Result<std::optional<int>> optionalReminder(std::optional<std::int64_t> value, std::string_view field) {
  // Success with an empty optional means no reminder, while 0 is a valid reminder value. Callers
  // must test the Result before looking at the optional inside it.
  if (!value) return std::optional<int>{};
  auto r = requireRange(*value, 0, kMaxReminderMinutes, field);
  if (!r) return std::unexpected(r.error());
  return std::optional<int>{static_cast<int>(*r)};
}

Result<std::optional<int>> optionalTime(const std::optional<std::string>& value, std::string_view field) {
  // Null and "" both succeed with no time; only other text has to be a valid time key.
  if (!value || value->empty()) return std::optional<int>{};
  auto t = requireTimeKey(*value, field);
  if (!t) return std::unexpected(t.error());
  return std::optional<int>{*t};
}

}  // namespace

bool isPriority(std::int64_t v) { return v == kPriorityNormal || v == kPriorityImportant || v == kPriorityNotImportant; }

int priorityRank(int p) {
  switch (p) {
    case kPriorityImportant:
      return 0;
    case kPriorityNotImportant:
      return 2;
    default:
      return 1;
  }
}

std::vector<std::string> roleIdsOf(const Task& t) {
  if (!t.roleIds.empty()) return t.roleIds;
  if (t.lifeRoleId) return {*t.lifeRoleId};
  return {};
}

bool belongsToRole(const Task& t, std::string_view roleId) {
  if (!t.roleIds.empty()) return std::find(t.roleIds.begin(), t.roleIds.end(), roleId) != t.roleIds.end();
  return t.lifeRoleId && *t.lifeRoleId == roleId;
}

// Keeps the first of each repeated id, in order: ["b", "a", "b"] without a lifeRoleId becomes
// ["b", "a"] with lifeRoleId "b". A lifeRoleId that is absent from a filled roleIds stays as it is
// and is not added to the list. If both are empty, both stay empty.
void normalizeRoles(std::vector<std::string>& roleIds, std::optional<std::string>& lifeRoleId) {
  std::vector<std::string> unique;
  for (auto& id : roleIds) {
    if (std::find(unique.begin(), unique.end(), id) == unique.end()) unique.push_back(std::move(id));
  }
  roleIds = std::move(unique);
  if (roleIds.empty() && lifeRoleId) roleIds.push_back(*lifeRoleId);
  if (!lifeRoleId && !roleIds.empty()) lifeRoleId = roleIds.front();
}

Date createdOn(const Task& t) { return parseDateOrTimestamp(t.createdAt).value_or(Date{}); }

std::optional<Date> closedOn(const Task& t) {
  if (!t.closedAt) return std::nullopt;
  // A closedAt that cannot be read gives no date, so isDone and virtualBindings treat the task as
  // open.
  return parseDateOrTimestamp(*t.closedAt);
}

bool isDone(const Task& t, Date today) {
  const auto c = closedOn(t);
  return c && *c <= today;
}

std::optional<Date> postponedUntil(const Task& t) {
  if (!hasFlag(t.flags, kPostponed)) return std::nullopt;
  const auto start = parseDateOrTimestamp(t.startAt);
  if (!start || *start == kUnsetStart) return std::nullopt;
  // Compares only the first ten characters, the date part, so a start of "2026-03-04" equals a
  // creation at "2026-03-04T09:00:00".
  if (t.createdAt.size() >= 10 && t.startAt.compare(0, 10, t.createdAt, 0, 10) == 0) return std::nullopt;
  return start;
}

// Differs from postponedUntil in making no exception for the creation date. A postponed task
// created for next Monday is ahead until that day, although postponedUntil gives no date for it.
bool isPostponedAhead(const Task& t, Date today) {
  if (!hasFlag(t.flags, kPostponed)) return false;
  const auto start = parseDateOrTimestamp(t.startAt);
  return start && *start > today;
}

Date creationDayFor(Date weekMonday, Date today) {
  // With today on Wednesday 4 March 2026, the week of 2 March gives 4 March and the week of 9
  // March gives 9 March.
  return mondayOf(today) == weekMonday ? today : weekMonday;
}

Result<Task> planNewTask(const NewTaskRequest& req, Date weekMonday, Date today, int secondsOfDay) {
  Task t;
  auto text = requireTitle(req.text, "text");
  if (!text) return std::unexpected(text.error());
  t.text = std::move(*text);
  auto roles = requireIdList(req.roleIds, "roleIds");
  if (!roles) return std::unexpected(roles.error());
  t.roleIds = std::move(*roles);
  if (auto r = requireOptionalId(req.lifeRoleId, "lifeRoleId"); !r) return std::unexpected(r.error());
  if (auto r = requireOptionalId(req.projectId, "projectId"); !r) return std::unexpected(r.error());
  t.lifeRoleId = req.lifeRoleId;
  t.projectId = req.projectId;
  // Has to follow both assignments, because each of the two role fields may be filled from the
  // other.
  normalizeRoles(t.roleIds, t.lifeRoleId);
  if (req.priority && !isPriority(*req.priority)) return fail("priority", "must be 0, 2 or 4");
  t.priority = static_cast<int>(req.priority.value_or(kPriorityNormal));
  // createdAt and startAt are both built from this day, so the new task does not look postponed to
  // a later date.
  const Date day = creationDayFor(weekMonday, today);
  t.createdAt = localTimestamp(day, secondsOfDay);
  t.startAt = day.key();
  return t;
}

// Works on its own copy and returns it, so a caller that passes a copy keeps its original when a
// check fails.
Result<TaskFields> validateTaskFields(TaskFields f) {
  auto text = requireTitle(f.text, "text");
  if (!text) return std::unexpected(text.error());
  f.text = std::move(*text);
  auto description = optionalMarkdown(f.description, "description");
  if (!description) return std::unexpected(description.error());
  f.description = std::move(*description);
  auto roles = requireIdList(std::move(f.roleIds), "roleIds");
  if (!roles) return std::unexpected(roles.error());
  f.roleIds = std::move(*roles);
  if (auto r = requireOptionalId(f.lifeRoleId, "lifeRoleId"); !r) return std::unexpected(r.error());
  if (auto r = requireOptionalId(f.projectId, "projectId"); !r) return std::unexpected(r.error());
  normalizeRoles(f.roleIds, f.lifeRoleId);
  auto tags = requireIdList(std::move(f.tagIds), "tagIds");
  if (!tags) return std::unexpected(tags.error());
  f.tagIds = std::move(*tags);
  if (auto r = requireRange(f.targetCount, 0, kMaxTargetCount, "targetCount"); !r) return std::unexpected(r.error());
  if (auto r = requireRange(f.flags, 0, kMaxFlags, "flags"); !r) return std::unexpected(r.error());
  if (!isPriority(f.priority)) return fail("priority", "must be 0, 2 or 4");
  if (auto r = requireDateOrTimestamp(f.createdAt, "createdAt"); !r) return std::unexpected(r.error());
  if (f.startAt.empty()) {
    // Relies on the check of createdAt just above: its first ten characters are taken as the start
    // date key. Moving this before that check would copy unchecked text.
    f.startAt = f.createdAt.substr(0, 10);
  } else if (auto r = requireDateOrTimestamp(f.startAt, "startAt"); !r) {
    return std::unexpected(r.error());
  }
  if (f.closedAt) {
    if (auto r = requireDateOrTimestamp(*f.closedAt, "closedAt"); !r) return std::unexpected(r.error());
  }
  if (f.deadlineAt) {
    // Unlike the other dates, a deadline must be a plain date key; a timestamp is not accepted.
    if (auto r = requireDateKey(*f.deadlineAt, "deadlineAt"); !r) return std::unexpected(r.error());
  }
  return f;
}

Result<CalendarBinding> validateNewBinding(const BindingRequest& req) {
  CalendarBinding b;
  auto date = requireDateKey(req.date, "date");
  if (!date) return std::unexpected(date.error());
  b.date = *date;
  auto time = optionalTime(req.time, "time");
  if (!time) return std::unexpected(time.error());
  b.time = *time;
  auto duration = requireRange(req.durationMinutes, 0, kMaxDurationMinutes, "durationMinutes");
  if (!duration) return std::unexpected(duration.error());
  b.durationMinutes = static_cast<int>(*duration);
  auto reminder = optionalReminder(req.reminderMinutes, "reminderMinutes");
  if (!reminder) return std::unexpected(reminder.error());
  b.reminderMinutes = *reminder;
  b.completed = req.completed;
  b.hidden = req.hidden;
  if (req.repeatId) {
    if (auto r = requireOptionalId(req.repeatId, "repeatId"); !r) return std::unexpected(r.error());
    b.repeatId = req.repeatId;
    // The occurrence is the binding's own date unless the client names another. A date of
    // 2026-03-05 with occurrenceDate 2026-03-04 stores the Wednesday occurrence moved to Thursday.
    b.occurrenceDate = b.date;
    if (req.occurrenceDate) {
      auto occ = requireDateKey(*req.occurrenceDate, "occurrenceDate");
      if (!occ) return std::unexpected(occ.error());
      b.occurrenceDate = *occ;
    }
  } else if (req.occurrenceDate) {
    return fail("repeatId", "is required with occurrenceDate");
  } else if (req.hidden) {
    // A marker without a rule would have no occurrence to suppress.
    return fail("repeatId", "is required to hide an occurrence");
  }
  return b;
}

// Fields missing from the patch keep their value. repeatId, occurrenceDate and hidden cannot be
// patched, so a binding moved to another date still stands for the same occurrence.
Result<CalendarBinding> applyBindingPatch(CalendarBinding b, const BindingPatch& p) {
  if (p.date) {
    auto date = requireDateKey(*p.date, "date");
    if (!date) return std::unexpected(date.error());
    b.date = *date;
  }
  // The outer optional tells whether the field was sent, the inner one its value: not sent keeps
  // the time, while null or "" clears it.
  if (p.time) {
    auto time = optionalTime(*p.time, "time");
    if (!time) return std::unexpected(time.error());
    b.time = *time;
  }
  if (p.durationMinutes) {
    auto d = requireRange(*p.durationMinutes, 0, kMaxDurationMinutes, "durationMinutes");
    if (!d) return std::unexpected(d.error());
    b.durationMinutes = static_cast<int>(*d);
  }
  if (p.completed) b.completed = *p.completed;
  if (p.reminderMinutes) {
    // Handled before optionalReminder, whose range starts at 0 and would refuse -1.
    if (*p.reminderMinutes == -1) {
      b.reminderMinutes.reset();
    } else {
      auto r = optionalReminder(p.reminderMinutes, "reminderMinutes");
      if (!r) return std::unexpected(r.error());
      b.reminderMinutes = *r;
    }
  }
  return b;
}

Result<BindingRepeat> validateRepeat(const RepeatRequest& req) {
  BindingRepeat r;
  // Checked before the cast, so the enum can only hold one of its two named values.
  if (req.kind != 0 && req.kind != 1) return fail("kind", "must be 0 (weekly) or 1 (monthly)");
  r.kind = static_cast<RepeatKind>(req.kind);
  if (r.kind == RepeatKind::Weekly) {
    // The lower bound of 1 refuses a weekly rule without a weekday, which would never fire.
    auto days = requireRange(req.days, 1, kEveryDay, "days");
    if (!days) return std::unexpected(days.error());
    r.days = static_cast<int>(*days);
    auto time = optionalTime(req.timeOfDay, "timeOfDay");
    if (!time) return std::unexpected(time.error());
    r.timeOfDay = *time;
  } else {
    // days and timeOfDay are not read for a monthly rule, so whatever the client sent there is
    // dropped without an error.
    if (!req.dayOfMonth) return fail("dayOfMonth", "is required for a monthly rule");
    auto dom = requireRange(*req.dayOfMonth, 1, 31, "dayOfMonth");
    if (!dom) return std::unexpected(dom.error());
    r.dayOfMonth = static_cast<int>(*dom);
  }
  auto duration = requireRange(req.durationMinutes, 0, kMaxDurationMinutes, "durationMinutes");
  if (!duration) return std::unexpected(duration.error());
  r.durationMinutes = static_cast<int>(*duration);
  auto reminder = optionalReminder(req.reminderMinutes, "reminderMinutes");
  if (!reminder) return std::unexpected(reminder.error());
  r.reminderMinutes = *reminder;
  // startsOn is not known here, so an end before the start is not refused; such a rule simply has
  // no occurrences.
  if (req.untilDate) {
    auto until = requireDateKey(*req.untilDate, "untilDate");
    if (!until) return std::unexpected(until.error());
    r.untilDate = *until;
  }
  r.showMissed = req.showMissed;
  r.showInPlan = req.showInPlan;
  return r;
}

}  // namespace orbela::domain
