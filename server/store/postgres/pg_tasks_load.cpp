/*
 * Turns task rows and their linked rows into domain tasks in two stages. read_tasks first fills a
 * Loaded from a kSelectTasks result, then load_details sends the collected ids back as one array
 * parameter and attaches roles, tags, repeat rules and bindings to the matching tasks through
 * Loaded's id index. That costs four further queries however many tasks were read. load_task runs
 * both stages for a single id. Columns are read by position, so each column list and its reader
 * must change together.
 */
#include "store/postgres/pg_tasks_load.hpp"

namespace orbela::store::pg_task_rows {

using namespace pg_rows;

namespace {

// Text that does not parse yields a default Date rather than an error, whereas the optional
// readers below turn both NULL and unparsable text into nullopt.
domain::Date stored_date(const std::string& text) { return domain::parseDateKey(text).value_or(domain::Date{}); }

std::optional<domain::Date> stored_optional_date(const pqxx::field& f) {
  if (f.is_null()) return std::nullopt;
  return domain::parseDateKey(text(f));
}

std::optional<int> stored_time(const pqxx::field& f) {
  if (f.is_null()) return std::nullopt;
  return domain::parseTimeKey(text(f));
}

std::optional<int> stored_optional_int(const pqxx::field& f) {
  if (f.is_null()) return std::nullopt;
  return static_cast<int>(int64(f));
}

}  // namespace

// The trash tests sit in the ON clauses, so a task whose role or project is in the trash is still
// returned, with that id NULL; in WHERE they would drop the task. The trailing space lets callers
// append their own clauses directly.
const std::string kSelectTasks =
    "SELECT t.id, t.text, t.description, t.created_at, t.start_at, t.closed_at, t.deadline_at, t.flags, t.priority, "
    "t.target_count, lr.id, lp.id FROM tasks t "
    "LEFT JOIN roles lr ON lr.id = t.life_role_id AND lr.trash_id IS NULL "
    "LEFT JOIN projects lp ON lp.id = t.project_id AND lp.trash_id IS NULL ";

const char* const kBindingColumns =
    "id, date, time, duration_minutes, reminder_minutes, completed, repeat_id, occurrence_date, hidden";
const char* const kRepeatColumns =
    "id, kind, days, day_of_month, time_of_day, duration_minutes, reminder_minutes, until_date, show_missed, "
    "show_in_plan, starts_on";

domain::Task read_task(const pqxx::row& r) {
  domain::Task t;
  t.id = std::to_string(int64(r[0]));
  t.text = text(r[1]);
  t.description = optional_text(r[2]);
  t.createdAt = text(r[3]);
  t.startAt = text(r[4]);
  t.closedAt = optional_text(r[5]);
  t.deadlineAt = optional_text(r[6]);
  t.flags = int64(r[7]);
  t.priority = static_cast<int>(int64(r[8]));
  t.targetCount = static_cast<int>(int64(r[9]));
  t.lifeRoleId = optional_id(r[10]);
  t.projectId = optional_id(r[11]);
  return t;
}

// c is the index of the binding's first column. load_details selects task_id ahead of
// kBindingColumns and passes 1, so id is read from column 1, date from 2 and hidden from 9.
domain::CalendarBinding read_binding(const pqxx::row& r, int c) {
  domain::CalendarBinding b;
  b.id = std::to_string(int64(r[c]));
  b.date = stored_date(text(r[c + 1]));
  b.time = stored_time(r[c + 2]);
  b.durationMinutes = static_cast<int>(int64(r[c + 3]));
  b.reminderMinutes = stored_optional_int(r[c + 4]);
  b.completed = int64(r[c + 5]) != 0;
  b.repeatId = optional_id(r[c + 6]);
  b.occurrenceDate = stored_optional_date(r[c + 7]);
  b.hidden = int64(r[c + 8]) != 0;
  return b;
}

domain::BindingRepeat read_repeat(const pqxx::row& r, int c) {
  domain::BindingRepeat rule;
  rule.id = std::to_string(int64(r[c]));
  // Only a stored 1 means monthly; any other number reads as weekly.
  rule.kind = int64(r[c + 1]) == 1 ? domain::RepeatKind::Monthly : domain::RepeatKind::Weekly;
  rule.days = static_cast<int>(int64(r[c + 2]));
  rule.dayOfMonth = stored_optional_int(r[c + 3]);
  rule.timeOfDay = stored_time(r[c + 4]);
  rule.durationMinutes = static_cast<int>(int64(r[c + 5]));
  rule.reminderMinutes = stored_optional_int(r[c + 6]);
  rule.untilDate = stored_optional_date(r[c + 7]);
  rule.showMissed = int64(r[c + 8]) != 0;
  rule.showInPlan = int64(r[c + 9]) != 0;
  rule.startsOn = stored_date(text(r[c + 10]));
  return rule;
}

// The index holds positions, not pointers, so it survives the vector reallocating. The position is
// taken before push_back, when size() is still the new task's slot.
void Loaded::add(domain::Task task) {
  const auto id = domain::parseRecordId(task.id).value_or(0);
  index.emplace(id, tasks.size());
  tasks.push_back(std::move(task));
}

// The pointer is good only until the next add, which may move the tasks.
domain::Task* Loaded::find(std::int64_t id) {
  auto it = index.find(id);
  return it == index.end() ? nullptr : &tasks[it->second];
}

std::string Loaded::id_array() const {
  std::string out = "{";
  for (const auto& t : tasks) {
    // Past the opening brace the size exceeds 1, so a comma precedes each id but the first: ids 4
    // and 9 give "{4,9}", and no tasks give "{}".
    if (out.size() > 1) out += ',';
    out += t.id;
  }
  out += '}';
  return out;
}

void read_tasks(const pqxx::result& rows, Loaded& out) {
  for (const auto& row : rows) out.add(read_task(row));
}

// Rows are appended to the tasks' lists, so a second call on the same Loaded would duplicate them.
// The window narrows bindings only; roles, tags and rules come back in full.
void load_details(Tx& tx, std::int64_t user_id, Loaded& loaded, std::optional<domain::DateRange> window) {
  if (loaded.tasks.empty()) return;
  const std::string ids = loaded.id_array();

  for (const auto& row : tx.exec(
           "SELECT l.task_id, l.role_id FROM task_roles l JOIN roles r ON r.id = l.role_id AND r.trash_id IS NULL "
           "WHERE l.user_id = $1 AND l.task_id = ANY($2::bigint[]) ORDER BY l.task_id, l.position",
           user_id, ids)) {
    if (auto* t = loaded.find(int64(row[0]))) t->roleIds.push_back(std::to_string(int64(row[1])));
  }

  for (const auto& row : tx.exec(
           "SELECT l.task_id, l.tag_id FROM task_tags l JOIN tags g ON g.id = l.tag_id AND g.trash_id IS NULL "
           "WHERE l.user_id = $1 AND l.task_id = ANY($2::bigint[]) ORDER BY l.task_id, l.position",
           user_id, ids)) {
    if (auto* t = loaded.find(int64(row[0]))) t->tagIds.push_back(std::to_string(int64(row[1])));
  }

  for (const auto& row : tx.exec(std::string("SELECT task_id, ") + kRepeatColumns +
                                            " FROM repeats WHERE user_id = $1 AND task_id = ANY($2::bigint[]) "
                                            "ORDER BY task_id, id",
                                        user_id, ids)) {
    if (auto* t = loaded.find(int64(row[0]))) t->repeats.push_back(read_repeat(row, 1));
  }

  // Date and time keys are ordered byte-wise, as SQLite orders text.
  const std::string binding_sql = std::string("SELECT task_id, ") + kBindingColumns +
                                  " FROM bindings WHERE user_id = $1 AND task_id = ANY($2::bigint[])";
  // False sorts before true, so within a date the bindings without a time come first, and id
  // settles ties.
  constexpr const char* kOrder =
      " ORDER BY task_id, date COLLATE \"C\", time IS NOT NULL, time COLLATE \"C\", id";
  // BETWEEN includes both ends. A binding dated the 9th that stands for an occurrence on the 4th
  // is found by a window of the 1st to the 5th as well as one of the 8th to the 10th.
  const pqxx::result bindings =
      window ? tx.exec(binding_sql + " AND (date BETWEEN $3 AND $4 OR occurrence_date BETWEEN $3 AND $4)" +
                                  kOrder,
                              user_id, ids, window->from.key(), window->to.key())
             : tx.exec(binding_sql + kOrder, user_id, ids);
  for (const auto& row : bindings) {
    if (auto* t = loaded.find(int64(row[0]))) t->bindings.push_back(read_binding(row, 1));
  }
}

Result<domain::Task> load_task(Tx& tx, std::int64_t user_id, std::int64_t task_id) {
  Loaded loaded;
  read_tasks(tx.exec(kSelectTasks + "WHERE t.id = $1 AND t.user_id = $2 AND t.trash_id IS NULL", task_id,
                            user_id),
             loaded);
  // A missing id, another user's task and a trashed task all end here with the same error.
  if (loaded.tasks.empty()) return std::unexpected(StoreError::not_found("No such task."));
  load_details(tx, user_id, loaded);
  return std::move(loaded.tasks.front());
}

}  // namespace orbela::store::pg_task_rows
