/*
 * Keeps a user's tasks in SQLite together with their calendar bindings, repeat rules and links to
 * roles, tags and a project. Apart from the reminder call, each repository method runs inside
 * `guarded` and one Transaction: a read one for lists and lookups, one built with the user id for
 * changes. A change first resolves the ids it was given to live records, then writes, then
 * commits, so an error return leaves before the commit. A deleted task keeps its row with trash_id
 * set, which is why the queries here keep testing that column. The two list methods return
 * candidates chosen by SQL, with their details loaded afterwards.
 */
#include "store/sqlite/sqlite_tasks.hpp"

#include "domain/repeat.hpp"
#include "domain/trash.hpp"
#include "store/clock.hpp"
#include "store/linked_ids.hpp"
#include "store/rules.hpp"
#include "store/sqlite/sqlite_store.hpp"
#include "store/sqlite/sqlite_tasks_load.hpp"
#include "store/sqlite/sqlite_tasks_reminders.hpp"

namespace orbela::store {

namespace {

using task_rows::Loaded;
using domain::parseRecordId;

// Whether the task counts as closed by today (?3).
const std::string kDone = rules::done("t.closed_on", "?3");

// The task belongs to role ?2: its live roles hold it, or it has none and its primary role is ?2 (the same rule
// as domain::belongsToRole on what is read).
constexpr const char* kInRole =
    " AND (EXISTS (SELECT 1 FROM task_roles x WHERE x.task_id = t.id AND x.role_id = ?2)"
    " OR (t.life_role_id = ?2 AND NOT EXISTS (SELECT 1 FROM task_roles y JOIN roles yr ON yr.id = y.role_id"
    " AND yr.trash_id IS NULL WHERE y.task_id = t.id)))";

// The test is on presence, not on the value: midnight is 0 minutes and still gets a text, while an
// absent time is stored as NULL.
std::optional<std::string> optional_time_text(const std::optional<int>& minutes) {
  if (!minutes) return std::nullopt;
  return domain::formatTimeKey(*minutes);
}
std::optional<std::string> optional_date_text(const std::optional<domain::Date>& d) {
  if (!d) return std::nullopt;
  return d->key();
}
// Widens to the integer type the statements bind. A reminder of 0 minutes stays 0 and is not
// confused with no reminder.
std::optional<std::int64_t> optional_int(const std::optional<int>& v) {
  if (!v) return std::nullopt;
  return *v;
}

// False for a missing task, another user's task and one in the trash alike. The binding and repeat
// writes call it first, because the rows of a trashed task remain in their tables and would
// otherwise still be editable.
bool task_is_live(Connection& conn, std::int64_t user_id, std::int64_t task_id) {
  auto st = conn.prepare("SELECT 1 FROM tasks WHERE id = ? AND user_id = ? AND trash_id IS NULL");
  st.bind_all(task_id, user_id);
  return st.step();
}

// The values index kSql and kWhat in live_record, so their order must match those arrays and a new
// value needs an entry in both.
enum class Kind { role, project, tag };

// A live record of the user named by a request field, or invalid naming that field.
Result<std::int64_t> live_record(Connection& conn, std::int64_t user_id, Kind kind, const std::string& id,
                                 const std::string& field) {
  static constexpr const char* kSql[] = {
      "SELECT 1 FROM roles WHERE id = ? AND user_id = ? AND trash_id IS NULL",
      "SELECT 1 FROM projects WHERE id = ? AND user_id = ? AND trash_id IS NULL",
      "SELECT 1 FROM tags WHERE id = ? AND user_id = ? AND trash_id IS NULL",
  };
  static constexpr const char* kWhat[] = {"role", "project", "tag"};
  // An id that does not parse falls through to the same error as one that is unknown, in the trash
  // or owned by another user.
  const auto parsed = parseRecordId(id);
  if (parsed) {
    auto st = conn.prepare(kSql[static_cast<int>(kind)]);
    st.bind_all(*parsed, user_id);
    if (st.step()) return *parsed;
  }
  return std::unexpected(no_such_record(field, kWhat[static_cast<int>(kind)]));
}

Result<std::vector<std::int64_t>> live_records(Connection& conn, std::int64_t user_id, Kind kind,
                                               const std::vector<std::string>& ids, const std::string& field) {
  // The callback reports errors under `at`, the name linked_ids passes for the entry it is
  // checking, and not under `field` itself.
  return linked_ids(ids, field, [&](const std::string& id, const std::string& at) {
    return live_record(conn, user_id, kind, id, at);
  });
}

// The result has two layers: the outer one fails when a named id is not a live record, the inner
// one may be empty. Callers check the outer layer, then bind the inner one, where empty becomes
// NULL.
Result<std::optional<std::int64_t>> optional_live_record(Connection& conn, std::int64_t user_id, Kind kind,
                                                         const std::optional<std::string>& id,
                                                         const std::string& field) {
  return optional_linked_id(id, field, [&](const std::string& named, const std::string& at) {
    return live_record(conn, user_id, kind, named, at);
  });
}

// Replaces a task's links to live roles or tags by `ids` (in order). Links to records in the trash stay, after
// them, so that they come back with a restore.
void replace_links(Connection& conn, std::int64_t user_id, std::int64_t task_id, Kind kind,
                   const std::vector<std::int64_t>& ids) {
  // Whatever is not a role is treated as a tag, so Kind::project must not be passed: a project is
  // a column of the task, not a link table.
  const bool roles = kind == Kind::role;
  conn.prepare(roles ? "DELETE FROM task_roles WHERE task_id = ?1 AND role_id IN "
                       "(SELECT id FROM roles WHERE user_id = ?2 AND trash_id IS NULL)"
                     : "DELETE FROM task_tags WHERE task_id = ?1 AND tag_id IN "
                       "(SELECT id FROM tags WHERE user_id = ?2 AND trash_id IS NULL)")
      .bind_all(task_id, user_id)
      .run();
  // Makes room for the new links at positions 0 to size - 1 by moving the kept ones behind them.
  // Say A is at 0, trashed T at 1 and B at 2, and `ids` is C, A: A and B are deleted, T moves from
  // 1 to 3, then C goes in at 0 and A at 1. Gaps such as the one at 2 are left as they are.
  conn.prepare(roles ? "UPDATE task_roles SET position = position + ?1 WHERE task_id = ?2"
                     : "UPDATE task_tags SET position = position + ?1 WHERE task_id = ?2")
      .bind_all(static_cast<std::int64_t>(ids.size()), task_id)
      .run();
  // The ids must be of live records, as live_records returns them. A trashed record may still have
  // the link that the delete above spared, and inserting it would link it twice.
  for (std::size_t i = 0; i < ids.size(); ++i) {
    conn.prepare(roles ? "INSERT INTO task_roles (user_id, task_id, role_id, position) VALUES (?, ?, ?, ?)"
                       : "INSERT INTO task_tags (user_id, task_id, tag_id, position) VALUES (?, ?, ?, ?)")
        .bind_all(user_id, task_id, ids[i], static_cast<std::int64_t>(i))
        .run();
  }
}

// The stored value of a link column (life_role_id, project_id) and whether it points into the trash.
struct StoredLink {
  // Empty when the column is NULL, and then in_trash is false as well.
  std::optional<std::int64_t> id;
  bool in_trash = false;
};

// A hidden binding is treated as absent, so one that was removed by hiding can be neither changed
// nor removed again through its id. The task id is part of the match, so a binding of the user's
// other task is not found either.
Result<domain::CalendarBinding> visible_binding(Connection& conn, std::int64_t user_id, std::int64_t task_id,
                                                std::int64_t binding_id) {
  // read_binding starts at column 0, so kBindingColumns has to stay first in the select list.
  auto st = conn.prepare(std::string("SELECT ") + task_rows::kBindingColumns +
                         " FROM bindings WHERE id = ? AND task_id = ? AND user_id = ? AND hidden = 0");
  st.bind_all(binding_id, task_id, user_id);
  if (!st.step()) return std::unexpected(StoreError::not_found("No such binding."));
  return task_rows::read_binding(st, 0);
}

// Checks the owner and the task but not the trash, so callers establish the state of the task
// before they call it.
Result<domain::BindingRepeat> find_repeat(Connection& conn, std::int64_t user_id, std::int64_t task_id,
                                          std::int64_t repeat_id) {
  auto st = conn.prepare(std::string("SELECT ") + task_rows::kRepeatColumns +
                         " FROM repeats WHERE id = ? AND task_id = ? AND user_id = ?");
  st.bind_all(repeat_id, task_id, user_id);
  if (!st.step()) return std::unexpected(StoreError::not_found("No such repeat rule."));
  return task_rows::read_repeat(st, 0);
}

// In the methods below the transaction lives inside the lambda given to `guarded`, so an
// SqliteError has already unwound it when `guarded` turns the error into a StoreError. The lambdas
// that return both values and std::unexpected spell out their return type, since the two could not
// be deduced as one type.
class SqliteTaskRepository final : public TaskRepository {
 public:
  explicit SqliteTaskRepository(Database& db) : db_(db) {}

  // Opens no Transaction of its own: ensure_reminders receives the database itself.
  Result<void> ensure_reminder_tasks(std::int64_t user_id, const std::string& today) override {
    return guarded([&] { return ensure_reminders(db_, user_id, today); });
  }

  // Returns a superset of what the week shows. A rule counts as soon as its span meets the week,
  // even if no occurrence falls in it: a rule for day 20 of the month still brings its task into
  // the week from the 8th to the 14th. The caller has to work out the real occurrences.
  Result<std::vector<domain::Task>> week_candidates(std::int64_t user_id, domain::Date monday,
                                                    WeekList list) override {
    return guarded([&]() -> Result<std::vector<domain::Task>> {
      // The range is bound as date keys and compared as text in SQL, which depends on keys sorting
      // in date order.
      const domain::DateRange week = domain::weekRange(monday);
      Transaction tx(db_, Transaction::Kind::read);
      auto& conn = tx.connection();
      // Tasks bound in the week, tasks with a rule whose span meets the week, and for the week's task list
      // also the tasks created in it and the trackers open during it.
      std::string ids =
          "WITH ids(id) AS ("
          "SELECT task_id FROM bindings WHERE user_id = ?1 AND date BETWEEN ?2 AND ?3 AND hidden = 0 "
          "UNION SELECT task_id FROM repeats WHERE user_id = ?1 AND starts_on <= ?3 "
          "AND (until_date IS NULL OR until_date >= ?2)";
      // For a week from the 8th to the 14th, a tracker closed on the 10th is still included and
      // one closed on the 7th is not. INDEXED BY makes SQLite refuse the statement when it cannot
      // use the named index, so a change to tasks_user_trackers or to these conditions must keep
      // the two compatible.
      if (list == WeekList::tasks) {
        ids +=
            " UNION SELECT id FROM tasks WHERE user_id = ?1 AND trash_id IS NULL AND created_on BETWEEN ?2 AND ?3"
            // Trackers through their own index: open ones, then those closed during the week or later.
            " UNION SELECT id FROM tasks INDEXED BY tasks_user_trackers WHERE user_id = ?1 AND trash_id IS NULL"
            " AND (flags & 1) = 1 AND closed_on IS NULL AND created_on <= ?3"
            " UNION SELECT id FROM tasks INDEXED BY tasks_user_trackers WHERE user_id = ?1 AND trash_id IS NULL"
            " AND (flags & 1) = 1 AND closed_on >= ?2 AND created_on <= ?3";
      }
      ids += ") ";
      // UNION has already merged repeats, so a task with two bindings and a rule in the week comes
      // out once. The binding and repeat parts do not look at the task row, so the trash_id test
      // here is what drops trashed tasks found through them.
      auto st = conn.prepare(ids + task_rows::kSelectTasks +
                             "JOIN ids ON ids.id = t.id WHERE t.user_id = ?1 AND t.trash_id IS NULL ORDER BY t.id");
      st.bind_all(user_id, week.from.key(), week.to.key());
      Loaded loaded;
      task_rows::read_tasks(st, loaded);
      st.reset();
      task_rows::load_details(conn, user_id, loaded, week);
      return std::move(loaded.tasks);
    });
  }

  // Collects what a role's list, or the list over all roles when role_id is empty, is built from:
  // the narrowed tasks, the number of closed tasks and the paused projects. The three are read in
  // one transaction so that they describe the same state. The count and the projects are filled in
  // for each kind of list.
  Result<RoleListCandidates> role_candidates(std::int64_t user_id, std::optional<std::int64_t> role_id,
                                             domain::RoleListKind kind, domain::Date today) override {
    return guarded([&]() -> Result<RoleListCandidates> {
      Transaction tx(db_, Transaction::Kind::read);
      auto& conn = tx.connection();
      // Without this check a trashed or unknown role would look like a role with no tasks.
      if (role_id) {
        auto role = conn.prepare("SELECT 1 FROM roles WHERE id = ? AND user_id = ? AND trash_id IS NULL");
        role.bind_all(*role_id, user_id);
        if (!role.step()) return std::unexpected(StoreError::not_found("No such role."));
      }
      // ?1 user, ?2 role (or NULL), ?3 today.
      const std::string scope = std::string("t.user_id = ?1 AND t.trash_id IS NULL") + (role_id ? kInRole : "");
      // Open tasks are found through the two short ranges of the closing-date index (never closed, closing
      // later), so a long history of closed tasks is never walked; `+` keeps the outer query on row ids.
      const std::string open_scope = std::string("+t.user_id = ?1 AND t.trash_id IS NULL") + (role_id ? kInRole : "");
      // With today the 10th, this takes tasks that have no closing date and those closing on the
      // 12th. IN ignores repeated ids, so UNION ALL can spare the deduplication that UNION would
      // do.
      const std::string open =
          " AND t.id IN (SELECT id FROM tasks WHERE user_id = ?1 AND trash_id IS NULL AND " +
          rules::never_closed("closed_on") +
          " UNION ALL SELECT id FROM tasks WHERE user_id = ?1 AND trash_id IS NULL AND " +
          rules::closing_after("closed_on", "?3") + ")";
      std::string narrow;
      // Set for the Regular list only; for the other kinds load_details receives an empty window.
      std::optional<domain::DateRange> window;
      switch (kind) {
        // Open and Plan fetch the same rows, so whatever tells the two lists apart is left to the
        // caller.
        case domain::RoleListKind::Open:
        case domain::RoleListKind::Plan:
          narrow = open;
          break;
        case domain::RoleListKind::Closed:
          narrow = " AND " + kDone;
          break;
        case domain::RoleListKind::Paused:
          // Wider than the paused tasks themselves: having a project is enough here, paused or
          // not. The caller can settle it with paused_project_ids, filled in below.
          narrow = open + " AND (t.project_id IS NOT NULL OR (t.flags & 4) = 4)";
          break;
        case domain::RoleListKind::Regular:
          // Bit 1 of flags is the same tracker bit that week_candidates tests.
          narrow = open + " AND (t.flags & 1) = 1";
          window = domain::weekRange(domain::mondayOf(today));
          break;
      }
      RoleListCandidates out;
      const std::string today_key = today.key();
      // Serves both statements below, which share the parameter numbers. Without a role the list
      // query does not mention ?2, yet binding it is valid, because SQLite numbers parameters up
      // to the highest one used and ?3 appears in each of these statements.
      auto bind = [&](Statement& st) {
        st.bind(1, user_id);
        if (role_id) {
          st.bind(2, *role_id);
        } else {
          st.bind(2, std::nullopt);
        }
        st.bind(3, today_key);
      };
      {
        // The closed list has no id list to start from, so it takes the scope without `+` and
        // leaves SQLite free to use an index on the user.
        const bool closed = kind == domain::RoleListKind::Closed;
        auto st = conn.prepare(task_rows::kSelectTasks + "WHERE " + (closed ? scope : open_scope) + narrow + " ORDER BY t.id");
        bind(st);
        Loaded loaded;
        task_rows::read_tasks(st, loaded);
        st.reset();
        task_rows::load_details(conn, user_id, loaded, window);
        out.tasks = std::move(loaded.tasks);
      }
      {
        // Over all roles the kept count of closed tasks, less those closing after today, saves walking the
        // history; a role's count walks the role's own tasks: those its links hold, then those that have it as
        // their primary role and no live role (the membership rule above, split so each half has its index).
        auto st = role_id ? conn.prepare(
                                "SELECT (SELECT count(*) FROM task_roles x INDEXED BY task_roles_role "
                                "CROSS JOIN tasks t INDEXED BY tasks_live_closed ON t.id = x.task_id "
                                "WHERE x.role_id = ?2 AND t.user_id = ?1 AND t.trash_id IS NULL AND " +
                                kDone +
                                ") + (SELECT count(*) FROM tasks t INDEXED BY tasks_life_role_closed "
                                "WHERE t.user_id = ?1 AND t.life_role_id = ?2 AND t.trash_id IS NULL AND " +
                                kDone +
                                // Linked to this (live) role means a live role: one key probe rules most out.
                                " AND NOT EXISTS (SELECT 1 FROM task_roles x WHERE x.task_id = t.id AND x.role_id = ?2)"
                                " AND NOT EXISTS (SELECT 1 FROM task_roles y JOIN roles yr ON yr.id = y.role_id "
                                "AND yr.trash_id IS NULL WHERE y.task_id = t.id))")
                          : conn.prepare(
                                "SELECT c.closed - (SELECT count(*) FROM tasks t WHERE t.user_id = ?1 AND "
                                "t.trash_id IS NULL AND " + rules::closing_after("t.closed_on", "?3") +
                                ") FROM task_counts c WHERE c.user_id = ?1 "
                                "AND ?2 IS NULL");
        // A task that has the role both as a link and as its primary role is counted by the first
        // half only, since the first NOT EXISTS takes it out of the second. In the statement over
        // all roles `?2 IS NULL` holds whenever that statement is chosen.
        bind(st);
        // The role statement yields one row in any case, but the one over all roles yields none if
        // the user has no task_counts row, and that counts as 0. With 40 tasks kept as closed and
        // 3 of them closing after today, the answer is 37.
        out.closed_count = st.step() ? static_cast<int>(st.int64(0)) : 0;
      }
      // Covers all live projects of the user, not just those used by the role's tasks.
      auto paused = conn.prepare("SELECT id FROM projects WHERE user_id = ? AND trash_id IS NULL AND is_paused = 1");
      paused.bind(1, user_id);
      while (paused.step()) out.paused_project_ids.push_back(std::to_string(paused.int64(0)));
      return out;
    });
  }

  Result<domain::Task> find_task(std::int64_t user_id, std::int64_t task_id) override {
    return guarded([&]() -> Result<domain::Task> {
      Transaction tx(db_, Transaction::Kind::read);
      return task_rows::load_task(tx.connection(), user_id, task_id);
    });
  }

  Result<domain::Task> create_task(std::int64_t user_id, const domain::Task& task) override {
    return guarded([&]() -> Result<domain::Task> {
      Transaction tx(db_, user_id);
      auto& conn = tx.connection();
      // The ids are resolved before the insert, so a bad one returns while nothing has been
      // written. With several bad fields the first in this order is reported: roleIds, lifeRoleId,
      // projectId, tagIds.
      auto roles = live_records(conn, user_id, Kind::role, task.roleIds, "roleIds");
      if (!roles) return std::unexpected(roles.error());
      auto life = optional_live_record(conn, user_id, Kind::role, task.lifeRoleId, "lifeRoleId");
      if (!life) return std::unexpected(life.error());
      auto project = optional_live_record(conn, user_id, Kind::project, task.projectId, "projectId");
      if (!project) return std::unexpected(project.error());
      auto tags = live_records(conn, user_id, Kind::tag, task.tagIds, "tagIds");
      if (!tags) return std::unexpected(tags.error());
      // Only updated_at comes from this clock; created_at is taken from the given task.
      const std::string now = domain::utcTimestamp(now_seconds());
      conn.prepare(
              "INSERT INTO tasks (user_id, text, description, created_at, start_at, closed_at, deadline_at, flags, "
              "priority, target_count, life_role_id, project_id, updated_at) "
              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
          .bind_all(user_id, task.text, task.description, task.createdAt, task.startAt, task.closedAt,
                    task.deadlineAt, task.flags, static_cast<std::int64_t>(task.priority),
                    static_cast<std::int64_t>(task.targetCount), *life, *project, now)
          .run();
      // Has to be read before replace_links, whose own inserts would change the last insert id.
      const std::int64_t id = conn.last_insert_id();
      // A new task has no links yet, so the delete and the shift inside find nothing and only the
      // inserts take effect.
      replace_links(conn, user_id, id, Kind::role, *roles);
      replace_links(conn, user_id, id, Kind::tag, *tags);
      // Reads the task back within the transaction, so the answer shows what was stored and not
      // the request.
      auto created = task_rows::load_task(conn, user_id, id);
      tx.commit();
      return created;
    });
  }

  Result<domain::Task> update_task(std::int64_t user_id, std::int64_t task_id, const domain::TaskFields& f,
                                   const std::string& updated_at) override {
    return guarded([&]() -> Result<domain::Task> {
      Transaction tx(db_, user_id);
      auto& conn = tx.connection();
      // Serves two purposes: it ends the call if the task cannot be loaded, and it holds the state
      // from which the values shown to the client are worked out below.
      auto before = task_rows::load_task(conn, user_id, task_id);
      if (!before) return std::unexpected(before.error());
      auto roles = live_records(conn, user_id, Kind::role, f.roleIds, "roleIds");
      if (!roles) return std::unexpected(roles.error());

      // A primary role or project in the trash is not shown; sent back unchanged, the stored link stays so
      // that a restore brings it back.
      auto stored = conn.prepare(
          "SELECT t.life_role_id, t.life_role_id IS NOT NULL AND lr.id IS NULL, t.project_id, "
          "t.project_id IS NOT NULL AND lp.id IS NULL FROM tasks t "
          "LEFT JOIN roles lr ON lr.id = t.life_role_id AND lr.trash_id IS NULL "
          "LEFT JOIN projects lp ON lp.id = t.project_id AND lp.trash_id IS NULL WHERE t.id = ?");
      stored.bind(1, task_id);
      // The result needs no test, because load_task found this task in the same transaction.
      stored.step();
      // The joins match live rows only, so a column that is set while its joined id is NULL points
      // into the trash. A NULL column gives 0 and thus in_trash false.
      const StoredLink stored_life{stored.optional_int64(0), stored.int64(1) != 0};
      const StoredLink stored_project{stored.optional_int64(2), stored.int64(3) != 0};
      stored.reset();

      // What the client was shown (normalised as answers are).
      auto shown_roles = before->roleIds;
      auto shown_life = before->lifeRoleId;
      domain::normalizeRoles(shown_roles, shown_life);

      std::optional<std::int64_t> life;
      // Say the column holds role 7, which is in the trash. If the request repeats the primary
      // role the client was shown, 7 stays in the column; a different value is resolved like any
      // other id and replaces it. The comparison uses the normalised value, because the raw one
      // may differ from what the client saw.
      if (stored_life.in_trash && f.lifeRoleId == shown_life) {
        life = stored_life.id;
      } else {
        auto found = optional_live_record(conn, user_id, Kind::role, f.lifeRoleId, "lifeRoleId");
        if (!found) return std::unexpected(found.error());
        life = *found;
      }
      std::optional<std::int64_t> project;
      // A trashed project is shown as none, so a request without a project counts as unchanged and
      // keeps the stored id; naming a live project replaces it.
      if (stored_project.in_trash && !f.projectId) {
        project = stored_project.id;
      } else {
        auto found = optional_live_record(conn, user_id, Kind::project, f.projectId, "projectId");
        if (!found) return std::unexpected(found.error());
        project = *found;
      }
      auto tags = live_records(conn, user_id, Kind::tag, f.tagIds, "tagIds");
      if (!tags) return std::unexpected(tags.error());

      // Writes the columns in full, so each field of the request must carry its intended value,
      // changed or not. The two link columns take the ids settled above, which may be those of
      // trashed records.
      conn.prepare(
              "UPDATE tasks SET text = ?, description = ?, created_at = ?, start_at = ?, closed_at = ?, "
              "deadline_at = ?, flags = ?, priority = ?, target_count = ?, life_role_id = ?, project_id = ?, "
              "updated_at = ? WHERE id = ? AND user_id = ?")
          .bind_all(f.text, f.description, f.createdAt, f.startAt, f.closedAt, f.deadlineAt, f.flags, f.priority,
                    f.targetCount, life, project, updated_at, task_id, user_id)
          .run();
      replace_links(conn, user_id, task_id, Kind::role, *roles);
      replace_links(conn, user_id, task_id, Kind::tag, *tags);
      auto updated = task_rows::load_task(conn, user_id, task_id);
      tx.commit();
      return updated;
    });
  }

  // Moves the task to the trash and removes nothing: its bindings, rules and links stay in their
  // tables under the marked task.
  Result<void> delete_task(std::int64_t user_id, std::int64_t task_id, const std::string& deleted_at) override {
    return guarded([&]() -> Result<void> {
      Transaction tx(db_, user_id);
      auto& conn = tx.connection();
      // A task already in the trash is not found here, so it cannot get a second trash entry.
      auto st = conn.prepare("SELECT text FROM tasks WHERE id = ? AND user_id = ? AND trash_id IS NULL");
      st.bind_all(task_id, user_id);
      if (!st.step()) return std::unexpected(StoreError::not_found("No such task."));
      const std::string title = domain::trashTitle(domain::TrashKind::Task, st.text(0));
      st.reset();
      conn.prepare("INSERT INTO trash (user_id, kind, record_id, title, deleted_at) VALUES (?, 'task', ?, ?, ?)")
          .bind_all(user_id, std::to_string(task_id), title, deleted_at)
          .run();
      // The entry goes in first because its id is the mark that the task row then carries.
      const std::int64_t trash_id = conn.last_insert_id();
      conn.prepare("UPDATE tasks SET trash_id = ? WHERE id = ? AND user_id = ?").bind_all(trash_id, task_id, user_id).run();
      tx.commit();
      return {};
    });
  }

  Result<domain::CalendarBinding> add_binding(std::int64_t user_id, std::int64_t task_id,
                                              const domain::CalendarBinding& b, const std::string& now) override {
    return guarded([&]() -> Result<domain::CalendarBinding> {
      Transaction tx(db_, user_id);
      auto& conn = tx.connection();
      if (!task_is_live(conn, user_id, task_id)) return std::unexpected(StoreError::not_found("No such task."));
      std::optional<std::int64_t> repeat_id;
      std::optional<std::int64_t> existing;
      if (b.repeatId) {
        repeat_id = parseRecordId(*b.repeatId);
        // The rule must belong to this very task. A failure is reported as an invalid repeatId and
        // not as not found, since the id came in a field of the request.
        if (!repeat_id || !find_repeat(conn, user_id, task_id, *repeat_id)) {
          return std::unexpected(StoreError::invalid("repeatId", "repeatId: no such repeat rule of this task."));
        }
        // Hidden rows are matched on purpose of reuse: if the occurrence of the 10th was hidden,
        // adding a visible binding for it updates that row and shows it again. Without an
        // occurrence date the comparison is with NULL, which matches nothing, so a new row is
        // inserted.
        auto st = conn.prepare("SELECT id FROM bindings WHERE repeat_id = ? AND occurrence_date = ? AND user_id = ?");
        st.bind_all(*repeat_id, optional_date_text(b.occurrenceDate), user_id);
        if (st.step()) existing = st.int64(0);
      }
      const auto time = optional_time_text(b.time);
      const auto reminder = optional_int(b.reminderMinutes);
      std::int64_t id = 0;
      if (existing) {
        // The occurrence already has a binding standing for it: this replaces it.
        conn.prepare("UPDATE bindings SET date = ?, time = ?, duration_minutes = ?, reminder_minutes = ?, "
                     "completed = ?, hidden = ?, updated_at = ? WHERE id = ?")
            .bind_all(b.date.key(), time, static_cast<std::int64_t>(b.durationMinutes), reminder, b.completed,
                      b.hidden, now, *existing)
            .run();
        // The row keeps its id and created_at, as well as the rule and occurrence date by which it
        // was found.
        id = *existing;
      } else {
        conn.prepare("INSERT INTO bindings (user_id, task_id, date, time, duration_minutes, reminder_minutes, "
                     "completed, repeat_id, occurrence_date, hidden, created_at, updated_at) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
            .bind_all(user_id, task_id, b.date.key(), time, static_cast<std::int64_t>(b.durationMinutes), reminder,
                      b.completed, repeat_id, optional_date_text(b.occurrenceDate), b.hidden, now, now)
            .run();
        id = conn.last_insert_id();
      }
      domain::CalendarBinding stored = b;
      stored.id = std::to_string(id);
      // Cleared whatever the request said, since the binding now has a row of its own.
      stored.isVirtual = false;
      tx.commit();
      return stored;
    });
  }

  Result<domain::CalendarBinding> update_binding(std::int64_t user_id, std::int64_t task_id, std::int64_t binding_id,
                                                 const domain::BindingPatch& patch, const std::string& now) override {
    return guarded([&]() -> Result<domain::CalendarBinding> {
      Transaction tx(db_, user_id);
      auto& conn = tx.connection();
      if (!task_is_live(conn, user_id, task_id)) return std::unexpected(StoreError::not_found("No such task."));
      auto b = visible_binding(conn, user_id, task_id, binding_id);
      if (!b) return std::unexpected(b.error());
      // The patch is applied to the stored binding, so the update can write the columns in full,
      // with old values where the patch has none. The link to a rule is not written: an occurrence
      // moved from the 10th to the 12th keeps the 10th as its occurrence_date, and add_binding
      // still finds it by that.
      auto patched = domain::applyBindingPatch(*b, patch);
      // The handler checked the patch's values; a refusal here would be a fault.
      if (!patched) return std::unexpected(StoreError::internal(patched.error().field + " " + patched.error().message));
      conn.prepare("UPDATE bindings SET date = ?, time = ?, duration_minutes = ?, reminder_minutes = ?, completed = ?, "
                   "updated_at = ? WHERE id = ?")
          .bind_all(patched->date.key(), optional_time_text(patched->time),
                    static_cast<std::int64_t>(patched->durationMinutes), optional_int(patched->reminderMinutes),
                    patched->completed, now, binding_id)
          .run();
      tx.commit();
      return *patched;
    });
  }

  Result<void> remove_binding(std::int64_t user_id, std::int64_t task_id, std::int64_t binding_id,
                              const std::string& now) override {
    return guarded([&]() -> Result<void> {
      Transaction tx(db_, user_id);
      auto& conn = tx.connection();
      if (!task_is_live(conn, user_id, task_id)) return std::unexpected(StoreError::not_found("No such task."));
      auto b = visible_binding(conn, user_id, task_id, binding_id);
      if (!b) return std::unexpected(b.error());
      // A row kept as hidden retains its rule and occurrence date, so add_binding can find and
      // reuse it, while visible_binding no longer returns it: removing it a second time answers
      // not found. The statements below match on the id alone because visible_binding has already
      // checked the user and the task.
      if (domain::removalOf(*b) == domain::BindingRemoval::KeepAsHidden) {
        conn.prepare("UPDATE bindings SET hidden = 1, updated_at = ? WHERE id = ?").bind_all(now, binding_id).run();
      } else {
        conn.prepare("DELETE FROM bindings WHERE id = ?").bind(1, binding_id).run();
      }
      tx.commit();
      return {};
    });
  }

  Result<domain::BindingRepeat> add_repeat(std::int64_t user_id, std::int64_t task_id, const domain::BindingRepeat& r,
                                           const std::string& now) override {
    return guarded([&]() -> Result<domain::BindingRepeat> {
      Transaction tx(db_, user_id);
      auto& conn = tx.connection();
      if (!task_is_live(conn, user_id, task_id)) return std::unexpected(StoreError::not_found("No such task."));
      // The kind is stored as its enum number, so renumbering that enum would change the meaning
      // of rules already stored. starts_on is set here and is not touched by update_repeat.
      conn.prepare("INSERT INTO repeats (user_id, task_id, kind, days, day_of_month, time_of_day, duration_minutes, "
                   "reminder_minutes, until_date, show_missed, show_in_plan, starts_on, created_at, updated_at) "
                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
          .bind_all(user_id, task_id, static_cast<std::int64_t>(r.kind), static_cast<std::int64_t>(r.days),
                    optional_int(r.dayOfMonth), optional_time_text(r.timeOfDay),
                    static_cast<std::int64_t>(r.durationMinutes), optional_int(r.reminderMinutes),
                    optional_date_text(r.untilDate), r.showMissed, r.showInPlan, r.startsOn.key(), now, now)
          .run();
      domain::BindingRepeat stored = r;
      stored.id = std::to_string(conn.last_insert_id());
      tx.commit();
      return stored;
    });
  }

  // Replaces the whole rule except its start, so fields left empty in the request are cleared in
  // the row. Bindings already stored for the rule are not touched.
  Result<domain::BindingRepeat> update_repeat(std::int64_t user_id, std::int64_t task_id, std::int64_t repeat_id,
                                              const domain::BindingRepeat& r, const std::string& now) override {
    return guarded([&]() -> Result<domain::BindingRepeat> {
      Transaction tx(db_, user_id);
      auto& conn = tx.connection();
      if (!task_is_live(conn, user_id, task_id)) return std::unexpected(StoreError::not_found("No such task."));
      auto before = find_repeat(conn, user_id, task_id, repeat_id);
      if (!before) return std::unexpected(before.error());
      conn.prepare("UPDATE repeats SET kind = ?, days = ?, day_of_month = ?, time_of_day = ?, duration_minutes = ?, "
                   "reminder_minutes = ?, until_date = ?, show_missed = ?, show_in_plan = ?, updated_at = ? "
                   "WHERE id = ?")
          .bind_all(static_cast<std::int64_t>(r.kind), static_cast<std::int64_t>(r.days), optional_int(r.dayOfMonth),
                    optional_time_text(r.timeOfDay), static_cast<std::int64_t>(r.durationMinutes),
                    optional_int(r.reminderMinutes), optional_date_text(r.untilDate), r.showMissed, r.showInPlan, now,
                    repeat_id)
          .run();
      // The reply is the request with the stored id and start put back, because the update writes
      // neither. If the request says the 15th and the row says the 1st, the reply says the 1st.
      domain::BindingRepeat stored = r;
      stored.id = before->id;
      stored.startsOn = before->startsOn;
      tx.commit();
      return stored;
    });
  }

  Result<void> remove_repeat(std::int64_t user_id, std::int64_t task_id, std::int64_t repeat_id) override {
    return guarded([&]() -> Result<void> {
      Transaction tx(db_, user_id);
      auto& conn = tx.connection();
      // Loads the whole task where the other methods only test that it is live, because the
      // removal plan is worked out from it.
      auto task = task_rows::load_task(conn, user_id, task_id);
      if (!task) return std::unexpected(task.error());
      if (!find_repeat(conn, user_id, task_id, repeat_id)) {
        return std::unexpected(StoreError::not_found("No such repeat rule."));
      }
      // The plan splits the rule's bindings into those to delete and those to keep without the
      // rule. It is made and carried out in one transaction, so no other write can come between
      // the two.
      const auto plan = domain::planRuleRemoval(*task, std::to_string(repeat_id));
      for (const auto& id : plan.deleteBindingIds) {
        // The id is parsed without a test, so the plan may name only bindings that have a row and
        // a numeric id. The same holds for the detached ones below.
        conn.prepare("DELETE FROM bindings WHERE id = ? AND user_id = ?").bind_all(*parseRecordId(id), user_id).run();
      }
      for (const auto& id : plan.detachBindingIds) {
        // Both columns are cleared together, since an occurrence date has meaning only with its
        // rule. The binding keeps its date, time and completion and stands on its own from then
        // on.
        conn.prepare("UPDATE bindings SET repeat_id = NULL, occurrence_date = NULL WHERE id = ? AND user_id = ?")
            .bind_all(*parseRecordId(id), user_id)
            .run();
      }
      // The rule goes last, after the bindings named in the plan have stopped referring to it.
      conn.prepare("DELETE FROM repeats WHERE id = ? AND user_id = ?").bind_all(repeat_id, user_id).run();
      tx.commit();
      return {};
    });
  }

 private:
  // Not owned, so the database must outlive the repository. SqliteStore ensures this by declaring
  // db_ before its repositories, which are therefore destroyed first.
  Database& db_;
};

}  // namespace

// The class is local to this source file, so other code creates it through this function and sees
// only the TaskRepository interface.
std::unique_ptr<TaskRepository> make_sqlite_task_repository(Database& db) { return std::make_unique<SqliteTaskRepository>(db); }

}  // namespace orbela::store
