// The repository of tasks, their calendar bindings and repeat rules, the week and role lists, reminder tasks of dates.
// Every method takes the signed-in user's id and touches only that user's records.
//
// Tasks come back as domain::Task with ids written as decimal strings. Links to roles, projects and tags that
// are in the trash are kept in storage but left out of what is read, so a restore brings them back.
// Errors: not_found for a task, binding or rule that is not the user's (or is in the trash), and for a role,
// project, tag or rule id in the request that is not one of the user's live records; then the message names
// the field ("roleIds[1]").
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "domain/date.hpp"
#include "domain/lists.hpp"
#include "domain/task.hpp"
#include "store/store.hpp"

namespace orbela::store {

// The candidates of a role list, with what the list rules need besides the tasks.
struct RoleListCandidates {
  std::vector<domain::Task> tasks;               // creation order
  int closed_count = 0;                          // closed tasks (closed on or before today) in the scope
  std::vector<std::string> paused_project_ids;   // the user's live paused projects
};

enum class WeekList { calendar, tasks };

class TaskRepository {
 public:
  virtual ~TaskRepository() = default;

  // Creates the reminder tasks of the user's dates that are due by `today` (a date key) and were not created
  // before: exactly once per reminder and year, however often it is called. Every request that lists tasks or
  // dates calls it first; `now` (seconds) dates the tasks it makes.
  virtual Result<void> ensure_reminder_tasks(std::int64_t user_id, const std::string& today, std::int64_t now) = 0;

  // ---- Lists. They give a superset of what the list rules keep, each task with its live links and rules, and
  // the stored bindings the rules need (for week lists: those dated in the week or standing for an occurrence
  // in it). ----
  virtual Result<std::vector<domain::Task>> week_candidates(std::int64_t user_id, domain::Date monday,
                                                            WeekList list) = 0;
  // role_id: a live role of the user (not_found otherwise), or none for all roles.
  virtual Result<RoleListCandidates> role_candidates(std::int64_t user_id, std::optional<std::int64_t> role_id,
                                                     domain::RoleListKind kind, domain::Date today) = 0;

  // ---- One task. ----
  // A live task with all its bindings (hidden markers included) and rules.
  virtual Result<domain::Task> find_task(std::int64_t user_id, std::int64_t task_id) = 0;
  // Stores a planned task (domain::planNewTask) and gives it back as stored.
  virtual Result<domain::Task> create_task(std::int64_t user_id, const domain::Task& task, const std::string& now) = 0;
  // Replaces the editable set (validated); links to records now in the trash are kept.
  virtual Result<domain::Task> update_task(std::int64_t user_id, std::int64_t task_id,
                                           const domain::TaskFields& fields, const std::string& updated_at) = 0;
  // Moves the task (its bindings and rules with it) into the trash.
  virtual Result<void> delete_task(std::int64_t user_id, std::int64_t task_id, const std::string& deleted_at) = 0;

  // ---- Bindings. ----
  // Adds a validated binding. One that stands for an occurrence (repeatId, occurrenceDate) updates the binding
  // already standing for it, if any. Gives the stored binding.
  virtual Result<domain::CalendarBinding> add_binding(std::int64_t user_id, std::int64_t task_id,
                                                      const domain::CalendarBinding& binding,
                                                      const std::string& now) = 0;
  // Applies a patch (its values already checked) to a visible binding of the task.
  virtual Result<domain::CalendarBinding> update_binding(std::int64_t user_id, std::int64_t task_id,
                                                         std::int64_t binding_id, const domain::BindingPatch& patch,
                                                         const std::string& now) = 0;
  // Deletes a visible binding; one standing for an occurrence becomes a hidden marker so that the occurrence
  // does not come back.
  virtual Result<void> remove_binding(std::int64_t user_id, std::int64_t task_id, std::int64_t binding_id,
                                      const std::string& now) = 0;

  // ---- Repeat rules. ----
  // Adds a validated rule (its startsOn set by the caller).
  virtual Result<domain::BindingRepeat> add_repeat(std::int64_t user_id, std::int64_t task_id,
                                                   const domain::BindingRepeat& rule, const std::string& now) = 0;
  // Replaces the nine fields of a rule; its start stays.
  virtual Result<domain::BindingRepeat> update_repeat(std::int64_t user_id, std::int64_t task_id,
                                                      std::int64_t repeat_id, const domain::BindingRepeat& rule,
                                                      const std::string& now) = 0;
  // Deletes a rule: its hidden markers go, its materialised bindings stay as plain bindings.
  virtual Result<void> remove_repeat(std::int64_t user_id, std::int64_t task_id, std::int64_t repeat_id) = 0;
};

}  // namespace orbela::store
