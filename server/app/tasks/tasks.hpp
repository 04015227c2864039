// The operations on tasks, their calendar bindings and repeat rules, the week and role lists. Plain C++: the
// HTTP handlers and any other caller (an assistant tool) call these with what they have read, and write what
// comes back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/error.hpp"
#include "domain/lists.hpp"
#include "domain/task.hpp"
#include "store/store.hpp"
#include "store/tasks.hpp"

namespace orbela::app {

// The length of a placement at a time of day when none is given; a placement for the whole day has none.
inline constexpr int kDefaultPlacementMinutes = 30;
inline int placement_minutes(std::optional<std::int64_t> sent, const std::optional<std::string>& time) {
  if (sent) return static_cast<int>(*sent);
  return time && !time->empty() ? kDefaultPlacementMinutes : 0;
}

// Every read that lists tasks or dates first makes the reminder tasks of the user's dates that are due by today
// (exactly once per reminder and year, however often it is called).
Result<void> make_due_reminder_tasks(store::Store& store, const Caller& caller);

// Tasks as a list gives them. `listed` points into `tasks` (moving the whole list keeps it valid).
struct TaskList {
  std::vector<domain::Task> tasks;
  std::vector<domain::ListedTask> listed;
};

// A week's calendar and task list read from one set of tasks. Both point into `tasks`.
struct WeekLists {
  std::vector<domain::Task> tasks;
  std::vector<domain::ListedTask> calendar;
  std::vector<domain::ListedTask> plan;
};

struct RoleTaskList {
  TaskList tasks;
  int closed_count = 0;
};

// One task as a write gives it back: done by the caller's today, with its visible stored bindings.
struct ShownTask {
  domain::Task task;
  bool done = false;
  std::vector<domain::CalendarBinding> bindings;
};

// An update of a task: each field sent or not. A field not sent keeps its stored value, so that nothing is lost
// to a client that sends less; the inner optional is a value sent as null.
struct TaskChanges {
  std::optional<std::string> text;
  std::optional<std::optional<std::string>> description;
  std::optional<std::vector<std::string>> roleIds;
  std::optional<std::optional<std::string>> lifeRoleId;
  std::optional<std::optional<std::string>> projectId;
  std::optional<std::int64_t> targetCount;
  std::optional<std::int64_t> flags;
  std::optional<std::int64_t> priority;
  std::optional<std::string> createdAt;
  std::optional<std::string> startAt;  // null is sent as ""
  std::optional<std::optional<std::string>> closedAt;
  std::optional<std::optional<std::string>> deadlineAt;
  std::optional<std::vector<std::string>> tagIds;
  // Sets or clears the Postponed bit of the flags (those sent, else the stored ones).
  std::optional<bool> postponed;
};

class TaskOperations {
 public:
  explicit TaskOperations(store::Store& store) : store_(store) {}

  Result<TaskList> week_list(const Caller& caller, domain::Date monday, store::WeekList which) const;
  // The week's calendar and task list together: one read (the task list's tasks hold the calendar's).
  Result<WeekLists> week_lists(const Caller& caller, domain::Date monday) const;
  // role: one role's list (not_found for a role the user does not have), or none for all roles.
  Result<RoleTaskList> role_list(const Caller& caller, std::optional<std::int64_t> role, domain::RoleListKind kind) const;

  Result<ShownTask> create_task(const Caller& caller, domain::Date monday, const domain::NewTaskRequest& request) const;
  Result<ShownTask> update_task(const Caller& caller, std::int64_t task_id, const TaskChanges& changes) const;
  Result<void> delete_task(const Caller& caller, std::int64_t task_id) const;

  Result<domain::CalendarBinding> add_binding(const Caller& caller, std::int64_t task_id,
                                              const domain::BindingRequest& request) const;
  Result<domain::CalendarBinding> update_binding(const Caller& caller, std::int64_t task_id, std::int64_t binding_id,
                                                 const domain::BindingPatch& patch) const;
  Result<void> remove_binding(const Caller& caller, std::int64_t task_id, std::int64_t binding_id) const;

  // A new rule starts on the caller's today; an updated one keeps its start.
  Result<domain::BindingRepeat> add_repeat(const Caller& caller, std::int64_t task_id,
                                           const domain::RepeatRequest& request) const;
  Result<domain::BindingRepeat> update_repeat(const Caller& caller, std::int64_t task_id, std::int64_t repeat_id,
                                              const domain::RepeatRequest& request) const;
  Result<void> remove_repeat(const Caller& caller, std::int64_t task_id, std::int64_t repeat_id) const;

 private:
  store::Store& store_;
};

}  // namespace orbela::app
