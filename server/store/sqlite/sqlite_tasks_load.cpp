/*
 * Turns rows of the task tables into domain objects in two passes. A select built on kSelectTasks
 * goes through read_tasks, which fills a Loaded; load_details then adds links, rules and bindings
 * with one query per table for all loaded tasks. Each detail row starts with its task id, which
 * Loaded::find maps back to the task. Select texts and readers agree by column position alone, so
 * they have to change together.
 */
#include "store/sqlite/sqlite_tasks_load.hpp"

#include <charconv>

namespace orbela::store::task_rows {

namespace {

// Text that does not parse becomes a default Date instead of an error, so the row is still read.
domain::Date stored_date(const std::string& text) { return domain::parseDateKey(text).value_or(domain::Date{}); }

std::optional<domain::Date> stored_optional_date(const Statement& st, int column) {
  if (st.is_null(column)) return std::nullopt;
  return domain::parseDateKey(st.text(column));
}

std::optional<int> stored_time(const Statement& st, int column) {
  if (st.is_null(column)) return std::nullopt;
  return domain::parseTimeKey(st.text(column));
}

std::optional<int> stored_optional_int(const Statement& st, int column) {
  if (st.is_null(column)) return std::nullopt;
  return static_cast<int>(st.int64(column));
}

std::optional<std::string> stored_optional_id(const Statement& st, int column) {
  if (st.is_null(column)) return std::nullopt;
  return std::to_string(st.int64(column));
}

}  // namespace

// The trash test sits in ON, not WHERE: a task whose role or project is in the trash is still
// returned, with NULL in column 10 or 11, which read_task turns into an empty link.
const std::string kSelectTasks =
    "SELECT t.id, t.text, t.description, t.created_at, t.start_at, t.closed_at, t.deadline_at, t.flags, t.priority, "
    "t.target_count, lr.id, lp.id FROM tasks t "
    "LEFT JOIN roles lr ON lr.id = t.life_role_id AND lr.trash_id IS NULL "
    "LEFT JOIN projects lp ON lp.id = t.project_id AND lp.trash_id IS NULL ";

// read_binding reads these nine as c to c + 8, so their order is fixed. With task_id selected in
// front, c is 1 and date is column 2.
const char* const kBindingColumns =
    "id, date, time, duration_minutes, reminder_minutes, completed, repeat_id, occurrence_date, hidden";
const char* const kRepeatColumns =
    "id, kind, days, day_of_month, time_of_day, duration_minutes, reminder_minutes, until_date, show_missed, "
    "show_in_plan, starts_on";

domain::Task read_task(const Statement& st) {
  domain::Task t;
  t.id = std::to_string(st.int64(0));
  t.text = st.text(1);
  t.description = st.optional_text(2);
  t.createdAt = st.text(3);
  t.startAt = st.text(4);
  t.closedAt = st.optional_text(5);
  t.deadlineAt = st.optional_text(6);
  t.flags = st.int64(7);
  t.priority = static_cast<int>(st.int64(8));
  t.targetCount = static_cast<int>(st.int64(9));
  t.lifeRoleId = stored_optional_id(st, 10);
  t.projectId = stored_optional_id(st, 11);
  return t;
}

domain::CalendarBinding read_binding(const Statement& st, int c) {
  domain::CalendarBinding b;
  b.id = std::to_string(st.int64(c));
  b.date = stored_date(st.text(c + 1));
  b.time = stored_time(st, c + 2);
  b.durationMinutes = static_cast<int>(st.int64(c + 3));
  b.reminderMinutes = stored_optional_int(st, c + 4);
  b.completed = st.int64(c + 5) != 0;
  b.repeatId = stored_optional_id(st, c + 6);
  b.occurrenceDate = stored_optional_date(st, c + 7);
  b.hidden = st.int64(c + 8) != 0;
  return b;
}

domain::BindingRepeat read_repeat(const Statement& st, int c) {
  domain::BindingRepeat r;
  r.id = std::to_string(st.int64(c));
  // 1 is monthly; any other stored number reads as weekly.
  r.kind = st.int64(c + 1) == 1 ? domain::RepeatKind::Monthly : domain::RepeatKind::Weekly;
  r.days = static_cast<int>(st.int64(c + 2));
  r.dayOfMonth = stored_optional_int(st, c + 3);
  r.timeOfDay = stored_time(st, c + 4);
  r.durationMinutes = static_cast<int>(st.int64(c + 5));
  r.reminderMinutes = stored_optional_int(st, c + 6);
  r.untilDate = stored_optional_date(st, c + 7);
  r.showMissed = st.int64(c + 8) != 0;
  r.showInPlan = st.int64(c + 9) != 0;
  r.startsOn = stored_date(st.text(c + 10));
  return r;
}

// The position is taken before the push, so the first task gets 0. emplace keeps an existing
// entry: if an id came twice, both tasks would be stored but find would return the first.
void Loaded::add(domain::Task task) {
  const auto id = domain::parseRecordId(task.id).value_or(0);
  index.emplace(id, tasks.size());
  tasks.push_back(std::move(task));
}

// The pointer goes into the vector and may dangle after the next add, so look tasks up only once
// all of them are in.
domain::Task* Loaded::find(std::int64_t id) {
  auto it = index.find(id);
  return it == index.end() ? nullptr : &tasks[it->second];
}

std::string Loaded::id_array() const {
  std::string out = "[";
  for (const auto& t : tasks) {
    // The size passes 1 once an id is written, so ids 4 and 9 give "[4,9]" and no tasks give "[]".
    if (out.size() > 1) out += ',';
    out += t.id;
  }
  out += ']';
  return out;
}

void read_tasks(Statement& st, Loaded& out) {
  while (st.step()) out.add(read_task(st));
}

// Appends to the vectors of each task, so run it once per Loaded; a second run would double the
// links, rules and bindings.
void load_details(Connection& conn, std::int64_t user_id, Loaded& loaded, std::optional<domain::DateRange> window) {
  if (loaded.tasks.empty()) return;
  const std::string ids = loaded.id_array();

  auto roles = conn.prepare(
      "SELECT l.task_id, l.role_id FROM task_roles l JOIN roles r ON r.id = l.role_id AND r.trash_id IS NULL "
      "WHERE l.user_id = ?1 AND l.task_id IN (SELECT value FROM json_each(?2)) ORDER BY l.task_id, l.position");
  roles.bind_all(user_id, ids);
  while (roles.step()) {
    if (auto* t = loaded.find(roles.int64(0))) t->roleIds.push_back(std::to_string(roles.int64(1)));
  }

  auto tags = conn.prepare(
      "SELECT l.task_id, l.tag_id FROM task_tags l JOIN tags g ON g.id = l.tag_id AND g.trash_id IS NULL "
      "WHERE l.user_id = ?1 AND l.task_id IN (SELECT value FROM json_each(?2)) ORDER BY l.task_id, l.position");
  tags.bind_all(user_id, ids);
  while (tags.step()) {
    if (auto* t = loaded.find(tags.int64(0))) t->tagIds.push_back(std::to_string(tags.int64(1)));
  }

  // INDEXED BY makes SQLite refuse the statement when it cannot use repeats_task, so that index
  // cannot be dropped or renamed without changing this text.
  auto repeats = conn.prepare(std::string("SELECT task_id, ") + kRepeatColumns +
                              " FROM repeats INDEXED BY repeats_task WHERE user_id = ?1 AND task_id IN (SELECT value FROM json_each(?2)) "
                              "ORDER BY task_id, id");
  repeats.bind_all(user_id, ids);
  while (repeats.step()) {
    if (auto* t = loaded.find(repeats.int64(0))) t->repeats.push_back(read_repeat(repeats, 1));
  }

  // Within a window the user's bindings of those dates are few; otherwise each task's own are read.
  const std::string binding_sql = std::string("SELECT task_id, ") + kBindingColumns + " FROM bindings ";
  constexpr const char* kOfTasks = "WHERE user_id = ?1 AND task_id IN (SELECT value FROM json_each(?2))";
  // time IS NOT NULL is 0 for untimed bindings and 1 for timed ones, which puts the untimed first
  // within a date; id settles ties.
  constexpr const char* kOrder = " ORDER BY task_id, date, time IS NOT NULL, time, id";
  // The occurrence_date half keeps moved occurrences: with a window from the 1st to the 7th, a
  // binding that stands for the 3rd but is dated the 9th is still read.
  auto bindings = window ? conn.prepare(binding_sql + kOfTasks +
                                        " AND (date BETWEEN ?3 AND ?4 OR occurrence_date BETWEEN ?3 AND ?4)" + kOrder)
                         : conn.prepare(binding_sql + "INDEXED BY bindings_task " + kOfTasks + kOrder);
  bindings.bind_all(user_id, ids);
  if (window) bindings.bind(3, window->from.key()).bind(4, window->to.key());
  while (bindings.step()) {
    if (auto* t = loaded.find(bindings.int64(0))) t->bindings.push_back(read_binding(bindings, 1));
  }
}

// A missing id, another user's task and a task in the trash all give the same not_found.
Result<domain::Task> load_task(Connection& conn, std::int64_t user_id, std::int64_t task_id) {
  auto st = conn.prepare(kSelectTasks + "WHERE t.id = ?1 AND t.user_id = ?2 AND t.trash_id IS NULL");
  st.bind_all(task_id, user_id);
  Loaded loaded;
  read_tasks(st, loaded);
  st.reset();
  if (loaded.tasks.empty()) return std::unexpected(StoreError::not_found("No such task."));
  load_details(conn, user_id, loaded);
  return std::move(loaded.tasks.front());
}

}  // namespace orbela::store::task_rows
