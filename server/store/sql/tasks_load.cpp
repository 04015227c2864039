/*
 * Turns task rows into domain tasks and fills in their roles, tags, repeat rules and calendar
 * bindings. Loading has two phases: the task rows go into a Loaded, which keeps them in query
 * order beside an index by numeric id, then load_details fetches the related rows for that whole
 * set of ids and attaches each to its task through the index. The tasks must therefore be in place
 * before the details are read. Column lists and row readers are tied by position, so a change to
 * one needs the same change in the other.
 */
#include "store/sql/tasks_load.hpp"

#include "store/sql/dialect.hpp"

namespace orbela::store::sql::task_rows {

namespace {

// A key that does not parse becomes a default Date, so one bad row does not fail the whole load.
domain::Date stored_date(const std::string& text) { return domain::parseDateKey(text).value_or(domain::Date{}); }

// NULL and an unparsable key both come back as nullopt; the caller cannot tell them apart.
std::optional<domain::Date> stored_optional_date(const Row& r, int c) {
  if (r.is_null(c)) return std::nullopt;
  return domain::parseDateKey(r.text(c));
}

std::optional<int> stored_time(const Row& r, int c) {
  if (r.is_null(c)) return std::nullopt;
  return domain::parseTimeKey(r.text(c));
}

std::optional<int> stored_optional_int(const Row& r, int c) {
  if (r.is_null(c)) return std::nullopt;
  return static_cast<int>(r.int64(c));
}

}  // namespace

// The trash test sits in the join conditions, so a task whose role or project is in the trash is
// still returned, with that id empty. In a WHERE clause it would no longer spare such tasks. The
// trailing space lets callers append their own WHERE.
const std::string kSelectTasks =
    "SELECT t.id, t.text, t.description, t.created_at, t.start_at, t.closed_at, t.deadline_at, t.flags, t.priority, "
    "t.target_count, lr.id, lp.id FROM tasks t "
    "LEFT JOIN roles lr ON lr.id = t.life_role_id AND lr.trash_id IS NULL "
    "LEFT JOIN projects lp ON lp.id = t.project_id AND lp.trash_id IS NULL ";

// The order is fixed by read_binding, which reads these nine columns at offsets 0 to 8.
const char* const kBindingColumns =
    "id, date, time, duration_minutes, reminder_minutes, completed, repeat_id, occurrence_date, hidden";
const char* const kRepeatColumns =
    "id, kind, days, day_of_month, time_of_day, duration_minutes, reminder_minutes, until_date, show_missed, "
    "show_in_plan, starts_on";

domain::Task read_task(const Row& r) {
  domain::Task t;
  t.id = r.id(0);
  t.text = r.text(1);
  t.description = r.optional_text(2);
  t.createdAt = r.text(3);
  t.startAt = r.text(4);
  t.closedAt = r.optional_text(5);
  t.deadlineAt = r.optional_text(6);
  t.flags = r.int64(7);
  t.priority = static_cast<int>(r.int64(8));
  t.targetCount = static_cast<int>(r.int64(9));
  t.lifeRoleId = r.optional_id(10);
  t.projectId = r.optional_id(11);
  return t;
}

// `c` is the column where the binding starts. load_details selects task_id first and passes 1, so
// the date is read from column 2 and hidden from column 9.
domain::CalendarBinding read_binding(const Row& r, int c) {
  domain::CalendarBinding b;
  b.id = r.id(c);
  b.date = stored_date(r.text(c + 1));
  b.time = stored_time(r, c + 2);
  b.durationMinutes = static_cast<int>(r.int64(c + 3));
  b.reminderMinutes = stored_optional_int(r, c + 4);
  b.completed = r.int64(c + 5) != 0;
  b.repeatId = r.optional_id(c + 6);
  b.occurrenceDate = stored_optional_date(r, c + 7);
  b.hidden = r.int64(c + 8) != 0;
  return b;
}

domain::BindingRepeat read_repeat(const Row& r, int c) {
  domain::BindingRepeat rule;
  rule.id = r.id(c);
  // Only 1 means monthly; any other stored value is read as weekly.
  rule.kind = r.int64(c + 1) == 1 ? domain::RepeatKind::Monthly : domain::RepeatKind::Weekly;
  rule.days = static_cast<int>(r.int64(c + 2));
  rule.dayOfMonth = stored_optional_int(r, c + 3);
  rule.timeOfDay = stored_time(r, c + 4);
  rule.durationMinutes = static_cast<int>(r.int64(c + 5));
  rule.reminderMinutes = stored_optional_int(r, c + 6);
  rule.untilDate = stored_optional_date(r, c + 7);
  rule.showMissed = r.int64(c + 8) != 0;
  rule.showInPlan = r.int64(c + 9) != 0;
  rule.startsOn = stored_date(r.text(c + 10));
  return rule;
}

// The position is taken before the push, so it is the slot the task is about to occupy: the first
// task gets 0.
void Loaded::add(domain::Task task) {
  const auto id = domain::parseRecordId(task.id).value_or(0);
  index.emplace(id, tasks.size());
  tasks.push_back(std::move(task));
}

// The pointer leads into the vector, so a later add may invalidate it.
domain::Task* Loaded::find(std::int64_t id) {
  auto it = index.find(id);
  return it == index.end() ? nullptr : &tasks[it->second];
}

IdList Loaded::ids() const {
  IdList out;
  out.ids.reserve(tasks.size());
  for (const auto& t : tasks) out.ids.push_back(domain::parseRecordId(t.id).value_or(0));
  return out;
}

void read_tasks(const Rows& rows, Loaded& out) {
  for (const auto& row : rows) out.add(read_task(row));
}

// Appends to the tasks' lists without clearing them, so a second call on the same Loaded would
// duplicate entries. The window limits only the bindings; roles, tags and repeats are read in
// full.
void load_details(Tx& tx, std::int64_t user_id, Loaded& loaded, std::optional<domain::DateRange> window) {
  if (loaded.tasks.empty()) return;
  const Dialect d = tx.dialect();
  const IdList ids = loaded.ids();

  for (const auto& row :
       tx.exec("SELECT l.task_id, l.role_id FROM task_roles l JOIN roles r ON r.id = l.role_id AND r.trash_id IS NULL "
               "WHERE l.user_id = $1 AND " +
                   dialect::in_ids(d, "l.task_id", "$2") + " ORDER BY l.task_id, l.position",
               user_id, ids)) {
    if (auto* t = loaded.find(row.int64(0))) t->roleIds.push_back(row.id(1));
  }

  for (const auto& row :
       tx.exec("SELECT l.task_id, l.tag_id FROM task_tags l JOIN tags g ON g.id = l.tag_id AND g.trash_id IS NULL "
               "WHERE l.user_id = $1 AND " +
                   dialect::in_ids(d, "l.task_id", "$2") + " ORDER BY l.task_id, l.position",
               user_id, ids)) {
    if (auto* t = loaded.find(row.int64(0))) t->tagIds.push_back(row.id(1));
  }

  for (const auto& row : tx.exec(std::string("SELECT task_id, ") + kRepeatColumns + " FROM repeats " +
                                     dialect::indexed_by(d, "repeats_task") + "WHERE user_id = $1 AND " +
                                     dialect::in_ids(d, "task_id", "$2") + " ORDER BY task_id, id",
                                 user_id, ids)) {
    if (auto* t = loaded.find(row.int64(0))) t->repeats.push_back(read_repeat(row, 1));
  }

  // Within a window the user's bindings of those dates are few; otherwise each task's own are read. Date and time
  // keys are ordered byte-wise.
  const std::string binding_sql = std::string("SELECT task_id, ") + kBindingColumns + " FROM bindings ";
  const std::string of_tasks = "WHERE user_id = $1 AND " + dialect::in_ids(d, "task_id", "$2");
  // `time IS NOT NULL` is false for bindings without a time, and false sorts first, so they lead
  // their date. The id settles ties and keeps the order stable.
  const std::string order = " ORDER BY task_id, " + dialect::bytewise(d, "date") + ", time IS NOT NULL, " +
                            dialect::bytewise(d, "time") + ", id";
  // Either date may fall in the window: a binding dated outside it is still loaded when its
  // occurrence_date lies inside. Both ends are inclusive.
  const Rows bindings =
      window ? tx.exec(binding_sql + of_tasks + " AND (date BETWEEN $3 AND $4 OR occurrence_date BETWEEN $3 AND $4)" +
                           order,
                       user_id, ids, window->from.key(), window->to.key())
             : tx.exec(binding_sql + dialect::indexed_by(d, "bindings_task") + of_tasks + order, user_id, ids);
  for (const auto& row : bindings) {
    if (auto* t = loaded.find(row.int64(0))) t->bindings.push_back(read_binding(row, 1));
  }
}

// A missing task, one in the trash and one of another user all give the same not-found error.
Result<domain::Task> load_task(Tx& tx, std::int64_t user_id, std::int64_t task_id) {
  Loaded loaded;
  read_tasks(tx.exec(kSelectTasks + "WHERE t.id = $1 AND t.user_id = $2 AND t.trash_id IS NULL", task_id, user_id),
             loaded);
  if (loaded.tasks.empty()) return std::unexpected(StoreError::not_found("No such task."));
  load_details(tx, user_id, loaded);
  return std::move(loaded.tasks.front());
}

}  // namespace orbela::store::sql::task_rows
