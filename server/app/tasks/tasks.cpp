/*
 * Runs the task operations between the callers and the store: the domain functions check requests
 * and decide what is listed, the store reads and writes. The lists first make the reminder tasks
 * that are due, so these can appear in the same answer, then fetch candidates and let the domain
 * pick from them. Writes are checked before they are stored, and created or updated tasks come
 * back with their done state and visible bindings worked out for the caller's day.
 */
#include "app/tasks/tasks.hpp"

#include "domain/date.hpp"
#include "domain/repeat.hpp"

namespace orbela::app {

namespace {

ShownTask shown(domain::Task task, domain::Date today) {
  // Both values are read from the task before it is moved into the result; the initializers run
  // left to right, so computing them there would read a moved-from task.
  const bool done = domain::isDone(task, today);
  auto bindings = domain::visibleBindings(task);
  return ShownTask{std::move(task), done, std::move(bindings)};
}

}  // namespace

// The day and time come from the caller, not from a clock, so the reminders and the list built
// after them use the same today. The anniversary list calls this too.
Result<void> make_due_reminder_tasks(store::Store& store, const Caller& caller) {
  return lift(store.tasks().ensure_reminder_tasks(caller.user_id, caller.today.key(), caller.now));
}

Result<TaskList> TaskOperations::week_list(const Caller& caller, domain::Date monday, store::WeekList which) const {
  if (auto made = make_due_reminder_tasks(store_, caller); !made) return fail(made.error());
  auto candidates = store_.tasks().week_candidates(caller.user_id, monday, which);
  if (!candidates) return fail(candidates.error());
  // The tasks move into the result first, so the selection below has to read list.tasks;
  // candidates no longer holds them.
  TaskList list{std::move(*candidates), {}};
  // The same `which` chose the candidates above, so the fetch and the rule applied to it match.
  list.listed = which == store::WeekList::calendar ? domain::weekCalendar(list.tasks, monday, caller.today)
                                                   : domain::weekTasks(list.tasks, monday, caller.today);
  return list;
}

// Both lists of a week from a single fetch and a single round of reminder making, where two
// week_list calls would do each twice.
Result<WeekLists> TaskOperations::week_lists(const Caller& caller, domain::Date monday) const {
  if (auto made = make_due_reminder_tasks(store_, caller); !made) return fail(made.error());
  // The calendar is picked from these candidates too, so it can show only what the fetch for
  // WeekList::tasks returns.
  auto candidates = store_.tasks().week_candidates(caller.user_id, monday, store::WeekList::tasks);
  if (!candidates) return fail(candidates.error());
  WeekLists lists{std::move(*candidates), {}, {}};
  lists.calendar = domain::weekCalendar(lists.tasks, monday, caller.today);
  lists.plan = domain::weekTasks(lists.tasks, monday, caller.today);
  return lists;
}

Result<RoleTaskList> TaskOperations::role_list(const Caller& caller, std::optional<std::int64_t> role,
                                               domain::RoleListKind kind) const {
  if (auto made = make_due_reminder_tasks(store_, caller); !made) return fail(made.error());
  auto candidates = store_.tasks().role_candidates(caller.user_id, role, kind, caller.today);
  if (!candidates) return fail(candidates.error());
  // roleList takes the role as text, so 7 becomes "7". The string needs a name of its own because
  // the string_view passed below points into it.
  const std::optional<std::string> role_text = role ? std::optional(std::to_string(*role)) : std::nullopt;
  // Only the tasks are moved out; closed_count and paused_project_ids stay readable in candidates.
  RoleTaskList out{TaskList{std::move(candidates->tasks), {}}, candidates->closed_count};
  out.tasks.listed = domain::roleList(out.tasks.tasks,
                                      role_text ? std::optional<std::string_view>(*role_text) : std::nullopt, kind,
                                      caller.today, candidates->paused_project_ids)
                         .goals;
  return out;
}

Result<ShownTask> TaskOperations::create_task(const Caller& caller, domain::Date monday,
                                              const domain::NewTaskRequest& request) const {
  // The plan depends on the week shown, the caller's day and the UTC second of that day, all taken
  // from the arguments, so the same input plans the same task.
  auto plan = domain::planNewTask(request, monday, caller.today, domain::utcSecondOfDay(caller.now));
  if (!plan) return fail(plan.error());
  auto created = store_.tasks().create_task(caller.user_id, *plan, stamp(caller));
  if (!created) return fail(created.error());
  return shown(std::move(*created), caller.today);
}

// Reads the stored task, lays the sent fields over it and writes the complete set back. An unknown
// task therefore fails before the fields are checked.
Result<ShownTask> TaskOperations::update_task(const Caller& caller, std::int64_t task_id, const TaskChanges& c) const {
  auto current = store_.tasks().find_task(caller.user_id, task_id);
  if (!current) return fail(current.error());
  // Has to come before the merge, which falls back on both of these role fields when they are not
  // sent.
  domain::normalizeRoles(current->roleIds, current->lifeRoleId);

  domain::TaskFields f;
  f.text = c.text.value_or(current->text);
  f.description = c.description.value_or(current->description);
  f.roleIds = c.roleIds.value_or(current->roleIds);
  f.lifeRoleId = c.lifeRoleId.value_or(current->lifeRoleId);
  f.projectId = c.projectId.value_or(current->projectId);
  f.targetCount = c.targetCount.value_or(current->targetCount);
  f.flags = c.flags.value_or(current->flags);
  // Applied after flags, so it wins for its own bit: flags sent with kPostponed set and postponed
  // sent as false end with the bit cleared, the other bits as sent.
  if (c.postponed) f.flags = domain::withFlag(f.flags, domain::kPostponed, *c.postponed);
  f.priority = c.priority.value_or(current->priority);
  f.createdAt = c.createdAt.value_or(current->createdAt);
  f.startAt = c.startAt.value_or(current->startAt);
  f.closedAt = c.closedAt.value_or(current->closedAt);
  f.deadlineAt = c.deadlineAt.value_or(current->deadlineAt);
  f.tagIds = c.tagIds.value_or(current->tagIds);
  // The merged task is checked, not just the changes, so a sent field is judged together with the
  // stored ones it will live beside.
  auto fields = domain::validateTaskFields(std::move(f));
  if (!fields) return fail(fields.error());
  auto updated = store_.tasks().update_task(caller.user_id, task_id, *fields, stamp(caller));
  if (!updated) return fail(updated.error());
  return shown(std::move(*updated), caller.today);
}

Result<void> TaskOperations::delete_task(const Caller& caller, std::int64_t task_id) const {
  return lift(store_.tasks().delete_task(caller.user_id, task_id, stamp(caller)));
}

Result<domain::CalendarBinding> TaskOperations::add_binding(const Caller& caller, std::int64_t task_id,
                                                            const domain::BindingRequest& request) const {
  // The store receives the binding as the check returned it, not the raw request.
  auto binding = domain::validateNewBinding(request);
  if (!binding) return fail(binding.error());
  return lift(store_.tasks().add_binding(caller.user_id, task_id, *binding, stamp(caller)));
}

Result<domain::CalendarBinding> TaskOperations::update_binding(const Caller& caller, std::int64_t task_id,
                                                               std::int64_t binding_id,
                                                               const domain::BindingPatch& patch) const {
  // The values alone are checked before any lookup; the store applies them to the stored binding.
  if (auto values = domain::applyBindingPatch(domain::CalendarBinding{}, patch); !values) return fail(values.error());
  // The patch goes on, not the values computed above: those were built on an empty binding and
  // would lose the stored fields that the patch leaves alone.
  return lift(store_.tasks().update_binding(caller.user_id, task_id, binding_id, patch, stamp(caller)));
}

Result<void> TaskOperations::remove_binding(const Caller& caller, std::int64_t task_id, std::int64_t binding_id) const {
  return lift(store_.tasks().remove_binding(caller.user_id, task_id, binding_id, stamp(caller)));
}

Result<domain::BindingRepeat> TaskOperations::add_repeat(const Caller& caller, std::int64_t task_id,
                                                         const domain::RepeatRequest& request) const {
  auto rule = domain::validateRepeat(request);
  if (!rule) return fail(rule.error());
  // A new repeat starts on the caller's day, whatever the check left in startsOn.
  rule->startsOn = caller.today;
  return lift(store_.tasks().add_repeat(caller.user_id, task_id, *rule, stamp(caller)));
}

Result<domain::BindingRepeat> TaskOperations::update_repeat(const Caller& caller, std::int64_t task_id,
                                                            std::int64_t repeat_id,
                                                            const domain::RepeatRequest& request) const {
  // The same check as for a new repeat, but startsOn is not set to today here.
  auto rule = domain::validateRepeat(request);
  if (!rule) return fail(rule.error());
  return lift(store_.tasks().update_repeat(caller.user_id, task_id, repeat_id, *rule, stamp(caller)));
}

Result<void> TaskOperations::remove_repeat(const Caller& caller, std::int64_t task_id, std::int64_t repeat_id) const {
  // The task id goes along with the repeat id, so the store can match both under this user.
  return lift(store_.tasks().remove_repeat(caller.user_id, task_id, repeat_id));
}

}  // namespace orbela::app
