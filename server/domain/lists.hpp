// Which tasks, with which bindings, go into the week and role lists.
//
// Every function takes the user's live (not trashed) candidate tasks with their stored bindings and rules,
// keeps their order (give them in creation order), and returns each listed task with the bindings to send:
// the visible stored ones and the virtual occurrences of its rules, by date and then time (all day first).
// The store may narrow the candidates with SQL as long as it keeps every task the rule below could list; the
// windows say which bindings it must load (those dated in the window, and those whose occurrenceDate is in it,
// since a moved occurrence still suppresses its own date).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "domain/date.hpp"
#include "domain/error.hpp"
#include "domain/task.hpp"

namespace orbela::domain {

struct ListedTask {
  const Task* task = nullptr;  // points into the candidates given
  bool done = false;           // closed on or before today
  std::vector<CalendarBinding> bindings;
};

struct DateRange {
  Date from;
  Date to;  // inclusive
};
// Monday to Sunday of a week.
DateRange weekRange(Date monday);
// The virtual occurrences sent with the open lists: 7 days before today to 30 days after.
inline constexpr int kPlanDaysBack = 7;
inline constexpr int kPlanDaysAhead = 30;
DateRange planRange(Date today);

// GET /weeks/{weekKey}/calendar: the tasks with at least one binding in the week, virtual ones included, each
// with that week's bindings. Closed tasks are listed too (done); their rules stop after the closing date.
std::vector<ListedTask> weekCalendar(std::span<const Task> tasks, Date monday, Date today);

// GET /weeks/{weekKey}/tasks: the tasks created in the week or with a binding in it, plus the trackers and the
// tasks with a rule occurrence in it that were open during the week (created by its Sunday and not closed
// before its Monday), each with that week's bindings. For the current week "open during the week" is "open",
// except that a task closed earlier in the same week stays listed as done; for past weeks it keeps what the
// week held, which the weekly review counts.
std::vector<ListedTask> weekTasks(std::span<const Task> tasks, Date monday, Date today);

// The role lists: GET /roles/{id}/goals and /roles/goals with `closed` or `tab`.
enum class RoleListKind {
  Open,     // closed=false: the open tasks, real bindings and virtual occurrences of planRange
  Closed,   // closed=true: the closed tasks with their real bindings
  Plan,     // tab=plan: the open tasks (postponed and paused-project ones included), as Open
  Paused,   // tab=paused: the open tasks of paused projects and those postponed ahead, real bindings
  Regular,  // tab=regular: the open trackers with the current week's bindings, virtual ones included
};
// Reads the query: exactly one of `closed` ("true"/"false") and `tab` ("plan"/"paused"/"regular");
// neither given reads as closed=false.
Result<RoleListKind> parseRoleListQuery(std::optional<std::string_view> closed, std::optional<std::string_view> tab);

struct RoleList {
  std::vector<ListedTask> goals;
  int closedCount = 0;  // closed tasks in the scope, whatever the kind
};
// roleId: the role whose roles hold the task (roleIds, else lifeRoleId); none for all roles.
// pausedProjectIds: ids of the user's paused projects.
RoleList roleList(std::span<const Task> tasks, std::optional<std::string_view> roleId, RoleListKind kind, Date today,
                  std::span<const std::string> pausedProjectIds);

// GET /roles?activeFor={weekKey}: a role created on or before the week's Sunday existed in that week.
inline bool roleActiveInWeek(Date roleCreatedOn, Date monday) { return roleCreatedOn <= monday.plusDays(6); }

}  // namespace orbela::domain
