// The TaskRepository.
//
// Reads run on one snapshot, so a task and its links, rules and bindings come from one state. Writes run behind
// the account's write (Db::write(account, …)): one user's writes follow each other across nodes, and each
// statement sees what the previous writer committed, so the checks before a write (live task, live linked records,
// the binding already standing for an occurrence) still hold when it writes.
#include "store/sql/tasks.hpp"

#include <algorithm>

#include "domain/repeat.hpp"
#include "domain/trash.hpp"
#include "store/sql/areas.hpp"
#include "store/sql/dialect.hpp"
#include "store/sql/tasks_load.hpp"
#include "store/linked_ids.hpp"
#include "store/rules.hpp"

namespace orbela::store::sql {

namespace {

using domain::parseRecordId;
using task_rows::Loaded;

// Whether the task counts as closed by today ($3).
const std::string kDone = rules::done("t.closed_on", "$3");

// The task belongs to role $2: its live roles hold it, or it has none and its primary role is $2 (the same rule
// as domain::belongsToRole on what is read).
constexpr const char* kInRole =
    " AND (EXISTS (SELECT 1 FROM task_roles x WHERE x.task_id = t.id AND x.role_id = $2)"
    " OR (t.life_role_id = $2 AND NOT EXISTS (SELECT 1 FROM task_roles y JOIN roles yr ON yr.id = y.role_id"
    " AND yr.trash_id IS NULL WHERE y.task_id = t.id)))";

std::optional<std::string> optional_time_text(const std::optional<int>& minutes) {
  if (!minutes) return std::nullopt;
  return domain::formatTimeKey(*minutes);
}
std::optional<std::string> optional_date_text(const std::optional<domain::Date>& d) {
  if (!d) return std::nullopt;
  return d->key();
}
std::optional<std::int64_t> optional_int(const std::optional<int>& v) {
  if (!v) return std::nullopt;
  return *v;
}

// The WHERE part of a role list's task query over kSelectTasks: $1 user, $2 role (or NULL), $3 today. Open tasks
// are found through the two short ranges of the closing-date index (never closed, closing later), so a long
// history of closed tasks is never walked; the outer query then fetches each by its key. The two ranges never share
// a task. Each database has its own form, tuned to its planner.
std::string role_list_where(bool sqlite, domain::RoleListKind kind, bool with_role) {
  std::string where;
  if (sqlite) {
    const std::string scope = std::string("t.user_id = $1 AND t.trash_id IS NULL") + (with_role ? kInRole : "");
    // `+` keeps the outer query on row ids.
    const std::string open_scope = std::string("+t.user_id = $1 AND t.trash_id IS NULL") + (with_role ? kInRole : "");
    const std::string open = " AND t.id IN (SELECT id FROM tasks WHERE user_id = $1 AND trash_id IS NULL AND " +
                             rules::never_closed("closed_on") +
                             " UNION ALL SELECT id FROM tasks WHERE user_id = $1 AND trash_id IS NULL AND " +
                             rules::closing_after("closed_on", "$3") + ")";
    switch (kind) {
      case domain::RoleListKind::Open:
      case domain::RoleListKind::Plan:
        return "WHERE " + open_scope + open;
      case domain::RoleListKind::Closed:
        return "WHERE " + scope + " AND " + kDone;
      case domain::RoleListKind::Paused:
        return "WHERE " + open_scope + open + " AND (t.project_id IS NOT NULL OR (t.flags & 4) = 4)";
      case domain::RoleListKind::Regular:
        return "WHERE " + open_scope + open + " AND (t.flags & 1) = 1";
    }
    return where;
  }
  // PostgreSQL wants each parameter's type from the text, so every statement names all three and the role is
  // written `$2::bigint` where nothing else types it. `t.user_id + 0` keeps the planner from reading every task of
  // the user instead.
  const std::string role_scope = with_role ? kInRole : " AND $2::bigint IS NULL";
  const std::string open =
      "JOIN (SELECT id FROM tasks WHERE user_id = $1 AND trash_id IS NULL AND " + rules::never_closed("closed_on") +
      " UNION ALL SELECT id FROM tasks WHERE user_id = $1 AND trash_id IS NULL AND " +
      rules::closing_after("closed_on", "$3") + ") o ON o.id = t.id WHERE t.user_id + 0 = $1" + role_scope;
  switch (kind) {
    case domain::RoleListKind::Open:
    case domain::RoleListKind::Plan:
      return open;
    case domain::RoleListKind::Closed:
      return "WHERE t.user_id = $1 AND t.trash_id IS NULL" + role_scope + " AND " + kDone;
    case domain::RoleListKind::Paused:
      return open + " AND (t.project_id IS NOT NULL OR (t.flags & 4) = 4)";
    case domain::RoleListKind::Regular:
      return open + " AND (t.flags & 1) = 1";
  }
  return where;
}

// The count of a role list's closed tasks: the kept count of live tasks with a closing date (over all roles the
// account's, for one role the role's), less those closing after today, so the history is never walked. On SQLite:
// $1 user, $2 role (or NULL), $3 today; on PostgreSQL the count over all roles takes $1 user, $2 today.
std::string closed_count_sql(bool sqlite, bool with_role) {
  if (with_role) {
    return "SELECT c.closed - (SELECT count(*) FROM tasks t WHERE t.user_id = $1 AND t.trash_id IS NULL AND " +
           rules::closing_after("t.closed_on", "$3") + kInRole +
           ") FROM role_counts c JOIN roles r ON r.id = c.role_id WHERE c.role_id = $2 AND r.user_id = $1";
  }
  if (sqlite) {
    return "SELECT c.closed - (SELECT count(*) FROM tasks t WHERE t.user_id = $1 AND t.trash_id IS NULL AND " +
           rules::closing_after("t.closed_on", "$3") + ") FROM task_counts c WHERE c.user_id = $1 AND $2 IS NULL";
  }
  return "SELECT c.closed - (SELECT count(*) FROM tasks t WHERE t.user_id = $1 AND t.trash_id IS NULL AND " +
         rules::closing_after("t.closed_on", "$2") + ") FROM task_counts c WHERE c.user_id = $1";
}

bool task_is_live(Tx& tx, std::int64_t user_id, std::int64_t task_id) {
  return !tx.exec("SELECT 1 FROM tasks WHERE id = $1 AND user_id = $2 AND trash_id IS NULL", task_id, user_id).empty();
}

enum class Kind { role, project, tag };

// A live record of the user named by a request field, or invalid naming that field.
Result<std::int64_t> live_record(Tx& tx, std::int64_t user_id, Kind kind, const std::string& id,
                                 const std::string& field) {
  static constexpr const char* kSql[] = {
      "SELECT 1 FROM roles WHERE id = $1 AND user_id = $2 AND trash_id IS NULL",
      "SELECT 1 FROM projects WHERE id = $1 AND user_id = $2 AND trash_id IS NULL",
      "SELECT 1 FROM tags WHERE id = $1 AND user_id = $2 AND trash_id IS NULL",
  };
  static constexpr const char* kWhat[] = {"role", "project", "tag"};
  const auto parsed = parseRecordId(id);
  if (parsed && !tx.exec(kSql[static_cast<int>(kind)], *parsed, user_id).empty()) return *parsed;
  return std::unexpected(no_such_record(field, kWhat[static_cast<int>(kind)]));
}

Result<std::vector<std::int64_t>> live_records(Tx& tx, std::int64_t user_id, Kind kind,
                                               const std::vector<std::string>& ids, const std::string& field) {
  return linked_ids(
      ids, field, [&](const std::string& id, const std::string& at) { return live_record(tx, user_id, kind, id, at); });
}

Result<std::optional<std::int64_t>> optional_live_record(Tx& tx, std::int64_t user_id, Kind kind,
                                                         const std::optional<std::string>& id,
                                                         const std::string& field) {
  return optional_linked_id(id, field, [&](const std::string& named, const std::string& at) {
    return live_record(tx, user_id, kind, named, at);
  });
}

// Replaces a task's links to live roles or tags by `ids` (in order). Links to records in the trash stay, after
// them, so that they come back with a restore. A task created in the same transaction has no links yet, so only
// the new ones are written (each statement is a round trip to PostgreSQL).
enum class Links { replace, first };
void replace_links(Tx& tx, std::int64_t user_id, std::int64_t task_id, Kind kind,
                   const std::vector<std::int64_t>& ids, Links links = Links::replace) {
  const bool roles = kind == Kind::role;
  if (links == Links::replace) {
    tx.exec(roles ? "DELETE FROM task_roles WHERE task_id = $1 AND role_id IN "
                    "(SELECT id FROM roles WHERE user_id = $2 AND trash_id IS NULL)"
                  : "DELETE FROM task_tags WHERE task_id = $1 AND tag_id IN "
                    "(SELECT id FROM tags WHERE user_id = $2 AND trash_id IS NULL)",
            task_id, user_id);
    tx.exec(roles ? "UPDATE task_roles SET position = position + $1 WHERE task_id = $2"
                  : "UPDATE task_tags SET position = position + $1 WHERE task_id = $2",
            static_cast<std::int64_t>(ids.size()), task_id);
  }
  for (std::size_t i = 0; i < ids.size(); ++i) {
    tx.exec(roles ? "INSERT INTO task_roles (user_id, task_id, role_id, position) VALUES ($1, $2, $3, $4)"
                  : "INSERT INTO task_tags (user_id, task_id, tag_id, position) VALUES ($1, $2, $3, $4)",
            user_id, task_id, ids[i], static_cast<std::int64_t>(i));
  }
}

// The stored value of a link column (life_role_id, project_id) and whether it points into the trash.
struct StoredLink {
  std::optional<std::int64_t> id;
  bool in_trash = false;
};

Result<domain::CalendarBinding> visible_binding(Tx& tx, std::int64_t user_id, std::int64_t task_id,
                                                std::int64_t binding_id) {
  auto rows = tx.exec(std::string("SELECT ") + task_rows::kBindingColumns +
                          " FROM bindings WHERE id = $1 AND task_id = $2 AND user_id = $3 AND hidden = 0",
                      binding_id, task_id, user_id);
  if (rows.empty()) return std::unexpected(StoreError::not_found("No such binding."));
  return task_rows::read_binding(rows[0], 0);
}

Result<domain::BindingRepeat> find_repeat(Tx& tx, std::int64_t user_id, std::int64_t task_id, std::int64_t repeat_id) {
  auto rows = tx.exec(std::string("SELECT ") + task_rows::kRepeatColumns +
                          " FROM repeats WHERE id = $1 AND task_id = $2 AND user_id = $3",
                      repeat_id, task_id, user_id);
  if (rows.empty()) return std::unexpected(StoreError::not_found("No such repeat rule."));
  return task_rows::read_repeat(rows[0], 0);
}

// A task as create_task wrote it, in the form a read gives (ids as decimal text, no rules or bindings).
domain::Task created_task(const domain::Task& written, std::int64_t id, const std::vector<std::int64_t>& roles,
                          std::optional<std::int64_t> life, std::optional<std::int64_t> project,
                          const std::vector<std::int64_t>& tags) {
  domain::Task t;
  t.id = std::to_string(id);
  t.text = written.text;
  t.description = written.description;
  t.createdAt = written.createdAt;
  t.startAt = written.startAt;
  t.closedAt = written.closedAt;
  t.deadlineAt = written.deadlineAt;
  t.flags = written.flags;
  t.priority = written.priority;
  t.targetCount = written.targetCount;
  if (life) t.lifeRoleId = std::to_string(*life);
  if (project) t.projectId = std::to_string(*project);
  for (auto r : roles) t.roleIds.push_back(std::to_string(r));
  for (auto g : tags) t.tagIds.push_back(std::to_string(g));
  return t;
}

// Distinct record keys of `ids` in order, or none when one is not a key or one is named twice.
std::optional<std::vector<std::int64_t>> distinct_keys(const std::vector<std::string>& ids) {
  std::vector<std::int64_t> out;
  out.reserve(ids.size());
  for (const auto& id : ids) {
    const auto key = parseRecordId(id);
    if (!key || std::find(out.begin(), out.end(), *key) != out.end()) return std::nullopt;
    out.push_back(*key);
  }
  return out;
}

// The statement of insert_when_links_live in each database's form.
std::string insert_when_live_sql(Dialect d) {
  const std::string insert =
      "INSERT INTO tasks (user_id, text, description, created_at, start_at, closed_at, deadline_at, flags, "
      "priority, target_count, life_role_id, project_id, updated_at) "
      "SELECT $1, CAST($2 AS TEXT), CAST($3 AS TEXT), CAST($4 AS TEXT), CAST($5 AS TEXT), CAST($6 AS TEXT), "
      "CAST($7 AS TEXT), CAST($8 AS BIGINT), CAST($9 AS BIGINT), CAST($10 AS BIGINT), CAST($11 AS BIGINT), "
      "CAST($12 AS BIGINT), CAST($13 AS TEXT) "
      "WHERE (SELECT count(*) FROM roles WHERE user_id = $1 AND trash_id IS NULL AND " +
      dialect::in_ids(d, "id", "$14") +
      ") = $15 AND (SELECT count(*) FROM tags WHERE user_id = $1 AND trash_id IS NULL AND " +
      dialect::in_ids(d, "id", "$16") +
      ") = $17"
      " AND ($11 IS NULL OR EXISTS (SELECT 1 FROM roles WHERE id = $11 AND user_id = $1 AND trash_id IS NULL))"
      " AND ($12 IS NULL OR EXISTS (SELECT 1 FROM projects WHERE id = $12 AND user_id = $1 AND trash_id IS NULL))"
      " RETURNING id";
  if (d == Dialect::sqlite) return insert;
  // PostgreSQL writes the links in the same statement, numbered in the order sent.
  return "WITH t AS (" + insert +
         "), r AS (INSERT INTO task_roles (user_id, task_id, role_id, position) "
         "SELECT $1, t.id, x.id, x.n - 1 FROM t, unnest($14::bigint[]) WITH ORDINALITY AS x(id, n)), "
         "g AS (INSERT INTO task_tags (user_id, task_id, tag_id, position) "
         "SELECT $1, t.id, x.id, x.n - 1 FROM t, unnest($16::bigint[]) WITH ORDINALITY AS x(id, n)) "
         "SELECT id FROM t";
}

// A new task written in one statement (with its links, on PostgreSQL) when every record it links to is a live
// record of the user; none, having written nothing, otherwise. Inside the account's write every statement is a
// round trip during which the account's other writes wait, so the common case checks and writes at once.
std::optional<domain::Task> insert_when_links_live(Tx& tx, std::int64_t user_id, const domain::Task& task,
                                                   const std::string& now) {
  const auto roles = distinct_keys(task.roleIds);
  const auto tags = distinct_keys(task.tagIds);
  std::optional<std::int64_t> life, project;
  if (task.lifeRoleId && !(life = parseRecordId(*task.lifeRoleId))) return std::nullopt;
  if (task.projectId && !(project = parseRecordId(*task.projectId))) return std::nullopt;
  if (!roles || !tags) return std::nullopt;
  const Dialect d = tx.dialect();
  static const std::string sqlite_sql = insert_when_live_sql(Dialect::sqlite);
  static const std::string postgres_sql = insert_when_live_sql(Dialect::postgres);
  const Rows rows = tx.exec(d == Dialect::postgres ? postgres_sql : sqlite_sql, user_id, task.text,
                            task.description, task.createdAt, task.startAt, task.closedAt, task.deadlineAt, task.flags,
                            static_cast<std::int64_t>(task.priority), static_cast<std::int64_t>(task.targetCount),
                            life, project, now, IdList{*roles}, static_cast<std::int64_t>(roles->size()),
                            IdList{*tags}, static_cast<std::int64_t>(tags->size()));
  if (rows.empty()) return std::nullopt;
  const std::int64_t id = rows[0].int64(0);
  if (d == Dialect::sqlite) {
    replace_links(tx, user_id, id, Kind::role, *roles, Links::first);
    replace_links(tx, user_id, id, Kind::tag, *tags, Links::first);
  }
  return created_task(task, id, *roles, life, project, *tags);
}

class DbTaskRepository final : public TaskRepository {
 public:
  explicit DbTaskRepository(Db& db) : db_(db) {}

  Result<void> ensure_reminder_tasks(std::int64_t user_id, const std::string& today, std::int64_t now) override {
    return ensure_reminders(db_, user_id, today, now);
  }

  Result<std::vector<domain::Task>> week_candidates(std::int64_t user_id, domain::Date monday, WeekList list) override {
    return db_.read([&](Tx& tx) -> Result<std::vector<domain::Task>> {
      const domain::DateRange week = domain::weekRange(monday);
      // Tasks bound in the week, tasks with a rule whose span meets the week, and for the week's task list
      // also the tasks created in it and the trackers open during it.
      std::string ids =
          "WITH ids(id) AS ("
          "SELECT task_id FROM bindings WHERE user_id = $1 AND date BETWEEN $2 AND $3 AND hidden = 0 "
          "UNION SELECT task_id FROM repeats WHERE user_id = $1 AND starts_on <= $3 "
          "AND (until_date IS NULL OR until_date >= $2)";
      if (list == WeekList::tasks) {
        // Trackers through their own index: open ones, then those closed during the week or later.
        const std::string trackers = dialect::indexed_by(tx.dialect(), "tasks_user_trackers");
        ids +=
            " UNION SELECT id FROM tasks WHERE user_id = $1 AND trash_id IS NULL AND created_on BETWEEN $2 AND $3"
            " UNION SELECT id FROM tasks " +
            trackers +
            "WHERE user_id = $1 AND trash_id IS NULL"
            " AND (flags & 1) = 1 AND closed_on IS NULL AND created_on <= $3"
            " UNION SELECT id FROM tasks " +
            trackers +
            "WHERE user_id = $1 AND trash_id IS NULL"
            " AND (flags & 1) = 1 AND closed_on >= $2 AND created_on <= $3";
      }
      ids += ") ";
      Loaded loaded;
      task_rows::read_tasks(
          tx.exec(ids + task_rows::kSelectTasks +
                      "JOIN ids ON ids.id = t.id WHERE t.user_id = $1 AND t.trash_id IS NULL ORDER BY t.id",
                  user_id, week.from.key(), week.to.key()),
          loaded);
      task_rows::load_details(tx, user_id, loaded, week);
      return std::move(loaded.tasks);
    });
  }

  Result<RoleListCandidates> role_candidates(std::int64_t user_id, std::optional<std::int64_t> role_id,
                                             domain::RoleListKind kind, domain::Date today) override {
    return db_.read([&](Tx& tx) -> Result<RoleListCandidates> {
      if (role_id &&
          tx.exec("SELECT 1 FROM roles WHERE id = $1 AND user_id = $2 AND trash_id IS NULL", *role_id, user_id)
              .empty()) {
        return std::unexpected(StoreError::not_found("No such role."));
      }
      const bool sqlite = tx.dialect() == Dialect::sqlite;
      std::optional<domain::DateRange> window;
      if (kind == domain::RoleListKind::Regular) window = domain::weekRange(domain::mondayOf(today));
      RoleListCandidates out;
      const std::string today_key = today.key();
      {
        Loaded loaded;
        task_rows::read_tasks(
            tx.exec(task_rows::kSelectTasks + role_list_where(sqlite, kind, role_id.has_value()) + " ORDER BY t.id",
                    user_id, role_id, today_key),
            loaded);
        task_rows::load_details(tx, user_id, loaded, window);
        out.tasks = std::move(loaded.tasks);
      }
      {
        const Rows count = role_id || sqlite
                               ? tx.exec(closed_count_sql(sqlite, role_id.has_value()), user_id, role_id, today_key)
                               : tx.exec(closed_count_sql(sqlite, false), user_id, today_key);
        out.closed_count = count.empty() || count[0].is_null(0) ? 0 : static_cast<int>(count[0].int64(0));
      }
      for (const auto& row :
           tx.exec("SELECT id FROM projects WHERE user_id = $1 AND trash_id IS NULL AND is_paused = 1", user_id)) {
        out.paused_project_ids.push_back(row.id(0));
      }
      return out;
    });
  }

  Result<domain::Task> find_task(std::int64_t user_id, std::int64_t task_id) override {
    return db_.read([&](Tx& tx) -> Result<domain::Task> { return task_rows::load_task(tx, user_id, task_id); });
  }

  Result<domain::Task> create_task(std::int64_t user_id, const domain::Task& task, const std::string& now) override {
    return db_.write(user_id, [&](Tx& tx) -> Result<domain::Task> {
      if (auto made = insert_when_links_live(tx, user_id, task, now)) return std::move(*made);
      // Some link is not a live record of the user (or is named twice): check each in turn, so that the answer
      // names the first field at fault.
      auto roles = live_records(tx, user_id, Kind::role, task.roleIds, "roleIds");
      if (!roles) return std::unexpected(roles.error());
      // The primary role is most often one of the roles just checked: no second look at it.
      Result<std::optional<std::int64_t>> life = std::optional<std::int64_t>{};
      const auto life_id = task.lifeRoleId ? parseRecordId(*task.lifeRoleId) : std::nullopt;
      if (life_id && std::find(roles->begin(), roles->end(), *life_id) != roles->end()) {
        life = life_id;
      } else {
        life = optional_live_record(tx, user_id, Kind::role, task.lifeRoleId, "lifeRoleId");
      }
      if (!life) return std::unexpected(life.error());
      auto project = optional_live_record(tx, user_id, Kind::project, task.projectId, "projectId");
      if (!project) return std::unexpected(project.error());
      auto tags = live_records(tx, user_id, Kind::tag, task.tagIds, "tagIds");
      if (!tags) return std::unexpected(tags.error());
      const std::int64_t id =
          (tx.exec(
                 "INSERT INTO tasks (user_id, text, description, created_at, start_at, closed_at, deadline_at, flags, "
                 "priority, target_count, life_role_id, project_id, updated_at) "
                 "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13) RETURNING id",
                 user_id, task.text, task.description, task.createdAt, task.startAt, task.closedAt, task.deadlineAt,
                 task.flags, static_cast<std::int64_t>(task.priority), static_cast<std::int64_t>(task.targetCount),
                 *life, *project, now)[0]
               .int64(0));
      replace_links(tx, user_id, id, Kind::role, *roles, Links::first);
      replace_links(tx, user_id, id, Kind::tag, *tags, Links::first);
      // The new task is exactly what was written: its links are the live records just checked, in order, and it has
      // no rules or bindings yet. Reading it back would cost five more statements inside the account's write.
      return created_task(task, id, *roles, *life, *project, *tags);
    });
  }

  Result<domain::Task> update_task(std::int64_t user_id, std::int64_t task_id, const domain::TaskFields& f,
                                   const std::string& updated_at) override {
    return db_.write(user_id, [&](Tx& tx) -> Result<domain::Task> {
      auto before = task_rows::load_task(tx, user_id, task_id);
      if (!before) return std::unexpected(before.error());
      auto roles = live_records(tx, user_id, Kind::role, f.roleIds, "roleIds");
      if (!roles) return std::unexpected(roles.error());

      // A primary role or project in the trash is not shown; sent back unchanged, the stored link stays so
      // that a restore brings it back.
      auto stored = tx.exec(
          "SELECT t.life_role_id, t.life_role_id IS NOT NULL AND lr.id IS NULL, t.project_id, "
          "t.project_id IS NOT NULL AND lp.id IS NULL FROM tasks t "
          "LEFT JOIN roles lr ON lr.id = t.life_role_id AND lr.trash_id IS NULL "
          "LEFT JOIN projects lp ON lp.id = t.project_id AND lp.trash_id IS NULL WHERE t.id = $1 AND t.user_id = $2",
          task_id, user_id);
      const StoredLink stored_life{stored[0].optional_int64(0), stored[0].truth(1)};
      const StoredLink stored_project{stored[0].optional_int64(2), stored[0].truth(3)};

      // What the client was shown (normalised as answers are).
      auto shown_roles = before->roleIds;
      auto shown_life = before->lifeRoleId;
      domain::normalizeRoles(shown_roles, shown_life);

      std::optional<std::int64_t> life;
      if (stored_life.in_trash && f.lifeRoleId == shown_life) {
        life = stored_life.id;
      } else {
        auto found = optional_live_record(tx, user_id, Kind::role, f.lifeRoleId, "lifeRoleId");
        if (!found) return std::unexpected(found.error());
        life = *found;
      }
      std::optional<std::int64_t> project;
      if (stored_project.in_trash && !f.projectId) {
        project = stored_project.id;
      } else {
        auto found = optional_live_record(tx, user_id, Kind::project, f.projectId, "projectId");
        if (!found) return std::unexpected(found.error());
        project = *found;
      }
      auto tags = live_records(tx, user_id, Kind::tag, f.tagIds, "tagIds");
      if (!tags) return std::unexpected(tags.error());

      tx.exec(
          "UPDATE tasks SET text = $1, description = $2, created_at = $3, start_at = $4, closed_at = $5, "
          "deadline_at = $6, flags = $7, priority = $8, target_count = $9, life_role_id = $10, project_id = $11, "
          "updated_at = $12 WHERE id = $13 AND user_id = $14",
          f.text, f.description, f.createdAt, f.startAt, f.closedAt, f.deadlineAt, f.flags, f.priority, f.targetCount,
          life, project, updated_at, task_id, user_id);
      replace_links(tx, user_id, task_id, Kind::role, *roles);
      replace_links(tx, user_id, task_id, Kind::tag, *tags);
      return task_rows::load_task(tx, user_id, task_id);
    });
  }

  Result<void> delete_task(std::int64_t user_id, std::int64_t task_id, const std::string& deleted_at) override {
    return db_.write(user_id, [&](Tx& tx) -> Result<void> {
      auto found =
          tx.exec("SELECT text FROM tasks WHERE id = $1 AND user_id = $2 AND trash_id IS NULL", task_id, user_id);
      if (found.empty()) return std::unexpected(StoreError::not_found("No such task."));
      const std::string title = domain::trashTitle(domain::TrashKind::Task, found[0].text(0));
      const std::int64_t trash_id =
          areas::insert_trash(tx, user_id, "task", std::to_string(task_id), title, deleted_at);
      tx.exec("UPDATE tasks SET trash_id = $1 WHERE id = $2 AND user_id = $3", trash_id, task_id, user_id);
      return {};
    });
  }

  Result<domain::CalendarBinding> add_binding(std::int64_t user_id, std::int64_t task_id,
                                              const domain::CalendarBinding& b, const std::string& now) override {
    return db_.write(user_id, [&](Tx& tx) -> Result<domain::CalendarBinding> {
      if (!task_is_live(tx, user_id, task_id)) return std::unexpected(StoreError::not_found("No such task."));
      std::optional<std::int64_t> repeat_id;
      std::optional<std::int64_t> existing;
      if (b.repeatId) {
        repeat_id = parseRecordId(*b.repeatId);
        if (!repeat_id || !find_repeat(tx, user_id, task_id, *repeat_id)) {
          return std::unexpected(StoreError::invalid("repeatId", "repeatId: no such repeat rule of this task."));
        }
        auto st = tx.exec("SELECT id FROM bindings WHERE repeat_id = $1 AND occurrence_date = $2 AND user_id = $3",
                          *repeat_id, optional_date_text(b.occurrenceDate), user_id);
        if (!st.empty()) existing = st[0].int64(0);
      }
      const auto time = optional_time_text(b.time);
      const auto reminder = optional_int(b.reminderMinutes);
      std::int64_t id = 0;
      if (existing) {
        // The occurrence already has a binding standing for it: this replaces it.
        tx.exec(
            "UPDATE bindings SET date = $1, time = $2, duration_minutes = $3, reminder_minutes = $4, "
            "completed = $5, hidden = $6, updated_at = $7 WHERE id = $8 AND user_id = $9",
            b.date.key(), time, static_cast<std::int64_t>(b.durationMinutes), reminder, b.completed, b.hidden, now,
            *existing, user_id);
        id = *existing;
      } else {
        id = (tx.exec("INSERT INTO bindings (user_id, task_id, date, time, duration_minutes, reminder_minutes, "
                      "completed, repeat_id, occurrence_date, hidden, created_at, updated_at) "
                      "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12) RETURNING id",
                      user_id, task_id, b.date.key(), time, static_cast<std::int64_t>(b.durationMinutes), reminder,
                      b.completed, repeat_id, optional_date_text(b.occurrenceDate), b.hidden, now, now)[0]
                  .int64(0));
      }
      domain::CalendarBinding stored = b;
      stored.id = std::to_string(id);
      stored.isVirtual = false;
      return stored;
    });
  }

  Result<domain::CalendarBinding> update_binding(std::int64_t user_id, std::int64_t task_id, std::int64_t binding_id,
                                                 const domain::BindingPatch& patch, const std::string& now) override {
    return db_.write(user_id, [&](Tx& tx) -> Result<domain::CalendarBinding> {
      if (!task_is_live(tx, user_id, task_id)) return std::unexpected(StoreError::not_found("No such task."));
      auto b = visible_binding(tx, user_id, task_id, binding_id);
      if (!b) return std::unexpected(b.error());
      auto patched = domain::applyBindingPatch(*b, patch);
      // The handler checked the patch's values; a refusal here would be a fault.
      if (!patched) return std::unexpected(StoreError::internal(patched.error().field + " " + patched.error().message));
      tx.exec(
          "UPDATE bindings SET date = $1, time = $2, duration_minutes = $3, reminder_minutes = $4, completed = $5, "
          "updated_at = $6 WHERE id = $7 AND user_id = $8",
          patched->date.key(), optional_time_text(patched->time), static_cast<std::int64_t>(patched->durationMinutes),
          optional_int(patched->reminderMinutes), patched->completed, now, binding_id, user_id);
      return *patched;
    });
  }

  Result<void> remove_binding(std::int64_t user_id, std::int64_t task_id, std::int64_t binding_id,
                              const std::string& now) override {
    return db_.write(user_id, [&](Tx& tx) -> Result<void> {
      if (!task_is_live(tx, user_id, task_id)) return std::unexpected(StoreError::not_found("No such task."));
      auto b = visible_binding(tx, user_id, task_id, binding_id);
      if (!b) return std::unexpected(b.error());
      if (domain::removalOf(*b) == domain::BindingRemoval::KeepAsHidden) {
        tx.exec("UPDATE bindings SET hidden = 1, updated_at = $1 WHERE id = $2 AND user_id = $3", now, binding_id,
                user_id);
      } else {
        tx.exec("DELETE FROM bindings WHERE id = $1 AND user_id = $2", binding_id, user_id);
      }
      return {};
    });
  }

  Result<domain::BindingRepeat> add_repeat(std::int64_t user_id, std::int64_t task_id, const domain::BindingRepeat& r,
                                           const std::string& now) override {
    return db_.write(user_id, [&](Tx& tx) -> Result<domain::BindingRepeat> {
      if (!task_is_live(tx, user_id, task_id)) return std::unexpected(StoreError::not_found("No such task."));
      const std::int64_t id =
          (tx.exec("INSERT INTO repeats (user_id, task_id, kind, days, day_of_month, time_of_day, duration_minutes, "
                   "reminder_minutes, until_date, show_missed, show_in_plan, starts_on, created_at, updated_at) "
                   "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14) RETURNING id",
                   user_id, task_id, static_cast<std::int64_t>(r.kind), static_cast<std::int64_t>(r.days),
                   optional_int(r.dayOfMonth), optional_time_text(r.timeOfDay),
                   static_cast<std::int64_t>(r.durationMinutes), optional_int(r.reminderMinutes),
                   optional_date_text(r.untilDate), r.showMissed, r.showInPlan, r.startsOn.key(), now, now)[0]
               .int64(0));
      domain::BindingRepeat stored = r;
      stored.id = std::to_string(id);
      return stored;
    });
  }

  Result<domain::BindingRepeat> update_repeat(std::int64_t user_id, std::int64_t task_id, std::int64_t repeat_id,
                                              const domain::BindingRepeat& r, const std::string& now) override {
    return db_.write(user_id, [&](Tx& tx) -> Result<domain::BindingRepeat> {
      if (!task_is_live(tx, user_id, task_id)) return std::unexpected(StoreError::not_found("No such task."));
      auto before = find_repeat(tx, user_id, task_id, repeat_id);
      if (!before) return std::unexpected(before.error());
      tx.exec(
          "UPDATE repeats SET kind = $1, days = $2, day_of_month = $3, time_of_day = $4, duration_minutes = $5, "
          "reminder_minutes = $6, until_date = $7, show_missed = $8, show_in_plan = $9, updated_at = $10 "
          "WHERE id = $11 AND user_id = $12",
          static_cast<std::int64_t>(r.kind), static_cast<std::int64_t>(r.days), optional_int(r.dayOfMonth),
          optional_time_text(r.timeOfDay), static_cast<std::int64_t>(r.durationMinutes),
          optional_int(r.reminderMinutes), optional_date_text(r.untilDate), r.showMissed, r.showInPlan, now, repeat_id,
          user_id);
      domain::BindingRepeat stored = r;
      stored.id = before->id;
      stored.startsOn = before->startsOn;
      return stored;
    });
  }

  Result<void> remove_repeat(std::int64_t user_id, std::int64_t task_id, std::int64_t repeat_id) override {
    return db_.write(user_id, [&](Tx& tx) -> Result<void> {
      auto task = task_rows::load_task(tx, user_id, task_id);
      if (!task) return std::unexpected(task.error());
      if (!find_repeat(tx, user_id, task_id, repeat_id)) {
        return std::unexpected(StoreError::not_found("No such repeat rule."));
      }
      const auto plan = domain::planRuleRemoval(*task, std::to_string(repeat_id));
      for (const auto& id : plan.deleteBindingIds) {
        tx.exec("DELETE FROM bindings WHERE id = $1 AND user_id = $2", *parseRecordId(id), user_id);
      }
      for (const auto& id : plan.detachBindingIds) {
        tx.exec("UPDATE bindings SET repeat_id = NULL, occurrence_date = NULL WHERE id = $1 AND user_id = $2",
                *parseRecordId(id), user_id);
      }
      tx.exec("DELETE FROM repeats WHERE id = $1 AND user_id = $2", repeat_id, user_id);
      return {};
    });
  }

 private:
  Db& db_;
};

}  // namespace

std::unique_ptr<TaskRepository> make_task_repository(Db& db) { return std::make_unique<DbTaskRepository>(db); }

}  // namespace orbela::store::sql
