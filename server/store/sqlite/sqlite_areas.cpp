// The SQLite AreaRepository: the shared helpers and the roles. Projects, tags, ambitions and reviews are in
// sqlite_areas_*.cpp beside this file.
#include "store/sqlite/sqlite_areas.hpp"

#include <algorithm>
#include <charconv>
#include <initializer_list>
#include <stdexcept>

#include "domain/trash.hpp"
#include "store/clock.hpp"
#include "store/linked_ids.hpp"
#include "store/sqlite/sqlite_areas_impl.hpp"
#include "store/sqlite/sqlite_store.hpp"

namespace orbela::store {

namespace areas_sqlite {

// An id that does not parse is treated like one that names no role of this user. The query does
// not look at trash_id, so a role in the trash still passes.
bool is_users_role(Connection& conn, std::int64_t user_id, std::string_view id) {
  auto role = parseRecordId(id);
  if (!role) return false;
  auto st = conn.prepare("SELECT 1 FROM roles WHERE id = ? AND user_id = ?");
  st.bind_all(*role, user_id);
  return st.step();
}

// A missing id is valid, as the link is optional; only an id that is present has to name a role of
// the user.
Result<void> check_role_id(Connection& conn, std::int64_t user_id, const std::optional<std::string>& id,
                           const std::string& field) {
  if (id && !is_users_role(conn, user_id, *id)) {
    return std::unexpected(StoreError::invalid(field, field + " does not name one of your roles."));
  }
  return {};
}

// Stops at the first bad id, and the error names that element of the list rather than the list as
// a whole. An empty list passes.
Result<void> check_role_ids(Connection& conn, std::int64_t user_id, const std::vector<std::string>& ids,
                            std::string_view field) {
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (auto r = check_role_id(conn, user_id, ids[i], element_field(field, i)); !r) return r;
  }
  return {};
}

// Looks among live rows only, so a name held by a trashed record is free to use. `except_id`
// leaves out the record being renamed: with 7, role 7 may keep its own name. With nullopt the test
// reads "id IS NOT NULL", which excludes no row, whereas "<>" against NULL would match none and
// report every name as free.
bool name_taken(Connection& conn, std::string_view table, std::int64_t user_id, const std::string& name_key,
                std::optional<std::int64_t> except_id) {
  // `table` is one of three fixed names chosen by this file's callers, never outside input.
  auto st = conn.prepare("SELECT 1 FROM " + std::string(table) +
                         " WHERE user_id = ? AND name_key = ? AND trash_id IS NULL AND id IS NOT ?");
  st.bind_all(user_id, name_key, except_id);
  return st.step();
}

// Returns the id of the new trash row, which the caller then writes into the records it deletes.
// Call it inside the caller's transaction, so that the row and the marks appear together. The
// record id is kept as text because notes do not have integer ids.
std::int64_t insert_trash(Connection& conn, std::int64_t user_id, std::string_view kind, const std::string& record_id,
                          const std::string& title) {
  conn.prepare("INSERT INTO trash (user_id, kind, record_id, title, deleted_at) VALUES (?, ?, ?, ?, ?)")
      .bind_all(user_id, kind, record_id, title, domain::utcTimestamp(now_seconds()))
      .run();
  return conn.last_insert_id();
}

namespace {
// Guards the helpers below that join a table name into their SQL, since a name cannot be bound as
// a parameter.
bool one_of(std::string_view table, std::initializer_list<std::string_view> names) {
  for (auto n : names) {
    if (n == table) return true;
  }
  return false;
}
}  // namespace

// Gives nullopt for an unknown id, another user's record and a trashed one alike, so callers can
// use it as their existence check. A table outside the list is a programming error and throws.
std::optional<std::string> live_name(Connection& conn, std::string_view table, std::int64_t user_id, std::int64_t key) {
  if (!one_of(table, {"roles", "projects", "tags"})) throw std::logic_error("live_name: unexpected table");
  auto st = conn.prepare("SELECT name FROM " + std::string(table) + " WHERE id = ? AND user_id = ? AND trash_id IS NULL");
  st.bind_all(key, user_id);
  if (!st.step()) return std::nullopt;
  return st.text(0);
}

// Marks the records as part of the deletion `trash_id`. Those already in the trash are skipped and
// keep their earlier mark: a task trashed under row 3 stays there when its role is deleted under
// row 9, so restoring 9 does not bring it back.
void trash_along(Connection& conn, std::string_view table, std::int64_t user_id, std::int64_t trash_id,
                 const std::vector<std::string>& ids) {
  if (!one_of(table, {"tasks", "projects", "ambitions", "notes"})) throw std::logic_error("trash_along: unexpected table");
  const std::string sql = "UPDATE " + std::string(table) +
                          " SET trash_id = ? WHERE id = ? AND user_id = ? AND trash_id IS NULL";
  const bool text_ids = table == "notes";  // notes carry the client's UUIDs
  for (const auto& id : ids) {
    // Prepared again on each round because the Statement resets and unbinds when it goes out of
    // scope; the connection's cache makes this cheap.
    auto st = conn.prepare(sql);
    if (text_ids) {
      st.bind_all(trash_id, id, user_id);
    } else {
      st.bind_all(trash_id, stored_key(id), user_id);
    }
    st.run();
  }
}

// Loads the user's live projects, or just one when only_id is given. The id is bound twice, for
// the NULL test and for the comparison, so nullopt turns the filter off. It runs two queries, and
// a caller that needs both to see the same state must hold a transaction.
std::vector<Project> load_projects(Connection& conn, std::int64_t user_id, std::optional<std::int64_t> only_id) {
  std::vector<Project> out;
  {
    auto st = conn.prepare(
        "SELECT id, name, description, is_paused, started_at, completed_at, sort_order FROM projects "
        "WHERE user_id = ? AND trash_id IS NULL AND (? IS NULL OR id = ?) ORDER BY sort_order, id");
    st.bind_all(user_id, only_id, only_id);
    while (st.step()) {
      Project p;
      p.id = std::to_string(st.int64(0));
      p.name = st.text(1);
      p.description = st.optional_text(2);
      p.is_paused = st.int64(3) != 0;
      p.started_at = st.text(4);
      p.completed_at = st.optional_text(5);
      p.sort_order = st.real(6);
      out.push_back(std::move(p));
    }
  }
  if (out.empty()) return out;
  // Links to trashed roles are left out by the join but stay in the table, so they reappear once
  // the role is restored. Sorting by position gives role_ids their stored order.
  auto st = conn.prepare(
      "SELECT pr.project_id, pr.role_id FROM project_roles pr JOIN roles r ON r.id = pr.role_id "
      "WHERE pr.user_id = ? AND r.trash_id IS NULL AND (? IS NULL OR pr.project_id = ?) "
      "ORDER BY pr.project_id, pr.position");
  st.bind_all(user_id, only_id, only_id);
  while (st.step()) {
    const std::string project = std::to_string(st.int64(0));
    auto it = std::find_if(out.begin(), out.end(), [&](const Project& p) { return p.id == project; });
    // The link query does not check whether the project is live, so a link of a trashed project
    // finds no match here and is dropped.
    if (it != out.end()) it->role_ids.push_back(std::to_string(st.int64(1)));
  }
  return out;
}

namespace {

// read_role_row() depends on this column order. The user id is always the first parameter, and
// callers append further conditions, whose parameters follow it.
constexpr const char* kRoleSelect =
    "SELECT id, name, icon_name, color, description, created_on FROM roles "
    "WHERE user_id = ? AND trash_id IS NULL ";

Role read_role_row(const Statement& st) {
  return Role{std::to_string(st.int64(0)), st.text(1), st.text(2), st.text(3), st.optional_text(4), st.text(5), {}};
}

// Copies a project into every role it links to, so one with roles 4 and 9 shows up under both.
// Projects keep the order in which they were loaded.
void attach_projects(std::vector<Role>& roles, const std::vector<Project>& projects) {
  for (Role& role : roles) {
    for (const Project& p : projects) {
      if (std::find(p.role_ids.begin(), p.role_ids.end(), role.id) != p.role_ids.end()) role.projects.push_back(p);
    }
  }
}

// Loads all of the user's projects, since attach_projects() picks those that link to the role. It
// opens no transaction itself: callers hold one, so the role and its projects match.
std::optional<Role> read_role(Connection& conn, std::int64_t user_id, std::int64_t id) {
  std::vector<Role> one;
  {
    auto st = conn.prepare(std::string(kRoleSelect) + "AND id = ?");
    st.bind_all(user_id, id);
    if (!st.step()) return std::nullopt;
    one.push_back(read_role_row(st));
  }
  attach_projects(one, load_projects(conn, user_id));
  return std::move(one.front());
}

std::unexpected<StoreError> name_conflict() {
  return std::unexpected(StoreError::conflict("Another role already has this name."));
}

// The live role ids among a record's stored links, in their order.
std::vector<std::string> live_ids(Connection& conn, std::string_view sql, std::int64_t owner) {
  // The SQL must take the record's id as its single parameter and return role ids in column 0,
  // already filtered and sorted.
  std::vector<std::string> ids;
  auto st = conn.prepare(sql);
  st.bind(1, owner);
  while (st.step()) ids.push_back(std::to_string(st.int64(0)));
  return ids;
}

}  // namespace

Result<std::vector<Role>> SqliteAreaRepository::list_roles(std::int64_t user_id,
                                                          const std::optional<std::string>& created_by) {
  return guarded([&]() -> Result<std::vector<Role>> {
    // Roles and projects come from separate queries; the read transaction lets both see the same
    // state of the database.
    Transaction tx(db_, Transaction::Kind::read);
    std::vector<Role> roles;
    {
      auto st = tx.prepare(std::string(kRoleSelect) + "AND (? IS NULL OR created_on <= ?) ORDER BY id");
      // Bound twice, as in load_projects(): without created_by the condition is off, and with it
      // roles created on that very day are included.
      st.bind_all(user_id, created_by, created_by);
      while (st.step()) roles.push_back(read_role_row(st));
    }
    if (!roles.empty()) attach_projects(roles, load_projects(tx.connection(), user_id));
    tx.commit();
    return roles;
  });
}

Result<Role> SqliteAreaRepository::find_role(std::int64_t user_id, const std::string& id) {
  return guarded([&]() -> Result<Role> {
    auto key = parseRecordId(id);
    if (!key) return std::unexpected(StoreError::not_found());
    Transaction tx(db_, Transaction::Kind::read);
    auto role = read_role(tx.connection(), user_id, *key);
    // Ends the read before the result is looked at, so it is closed properly whether or not the
    // role was found.
    tx.commit();
    if (!role) return std::unexpected(StoreError::not_found());
    return std::move(*role);
  });
}

Result<Role> SqliteAreaRepository::create_role(std::int64_t user_id, const domain::CheckedRole& role,
                                               const std::string& created_on) {
  return guarded([&]() -> Result<Role> {
    Transaction tx(db_, user_id);
    auto& conn = tx.connection();
    if (name_taken(conn, "roles", user_id, role.name.key, std::nullopt)) return name_conflict();
    const std::string now = domain::utcTimestamp(now_seconds());
    conn.prepare(
            "INSERT INTO roles (user_id, name, name_key, icon_name, color, description, created_on, created_at, "
            "updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")
        .bind_all(user_id, role.name.text, role.name.key, role.iconName, role.color, role.description, created_on, now,
                  now)
        .run();
    // Built from the input instead of read back. The project list is empty because nothing can
    // link to a role that has only just been inserted.
    Role created{std::to_string(conn.last_insert_id()), role.name.text, role.iconName, role.color, role.description,
                 created_on, {}};
    tx.commit();
    return created;
  });
}

Result<Role> SqliteAreaRepository::update_role(std::int64_t user_id, const std::string& id,
                                               const domain::CheckedRole& role) {
  return guarded([&]() -> Result<Role> {
    auto key = parseRecordId(id);
    if (!key) return std::unexpected(StoreError::not_found());
    Transaction tx(db_, user_id);
    auto& conn = tx.connection();
    {
      // Comes before the name check, so that a missing or trashed role gives not_found rather than
      // a name conflict.
      auto st = conn.prepare("SELECT 1 FROM roles WHERE id = ? AND user_id = ? AND trash_id IS NULL");
      st.bind_all(*key, user_id);
      if (!st.step()) return std::unexpected(StoreError::not_found());
    }
    if (name_taken(conn, "roles", user_id, role.name.key, *key)) return name_conflict();
    conn.prepare(
            "UPDATE roles SET name = ?, name_key = ?, icon_name = ?, color = ?, description = ?, updated_at = ? "
            "WHERE id = ? AND user_id = ?")
        .bind_all(role.name.text, role.name.key, role.iconName, role.color, role.description,
                  domain::utcTimestamp(now_seconds()), *key, user_id)
        .run();
    // Read back to pick up the projects, which the input does not carry. The dereference holds
    // because the role was found live above and the writer lock has been held since.
    auto updated = read_role(conn, user_id, *key);
    tx.commit();
    return std::move(*updated);
  });
}

Result<void> SqliteAreaRepository::delete_role(std::int64_t user_id, const std::string& id) {
  return guarded([&]() -> Result<void> {
    auto key = parseRecordId(id);
    if (!key) return std::unexpected(StoreError::not_found());
    Transaction tx(db_, user_id);
    auto& conn = tx.connection();
    // Serves both as the check that the role exists and is live, and as the title shown in the
    // trash.
    const auto name = live_name(conn, "roles", user_id, *key);
    if (!name) return std::unexpected(StoreError::not_found());

    // Candidates that may hang on the role, each with its live role links; the cascade rule picks from them.
    const auto live_role = [&](std::optional<std::int64_t> role) -> std::optional<std::string> {
      // Turns a primary role that is in the trash into no role at all, so that only live links
      // count when the cascade is worked out.
      if (!role) return std::nullopt;
      auto st = conn.prepare("SELECT 1 FROM roles WHERE id = ? AND user_id = ? AND trash_id IS NULL");
      st.bind_all(*role, user_id);
      return st.step() ? std::optional(std::to_string(*role)) : std::nullopt;
    };
    std::vector<domain::Linked> tasks, projects, ambitions, notes;
    {
      // Three indexed lookups rather than one scan of every task: by primary role, by roles, by projects.
      auto st = conn.prepare(
          "SELECT t.id, t.life_role_id, t.project_id FROM tasks t "
          "WHERE t.life_role_id = ?2 AND t.user_id = ?1 AND t.trash_id IS NULL "
          "UNION SELECT t.id, t.life_role_id, t.project_id FROM task_roles tr JOIN tasks t ON t.id = tr.task_id "
          "WHERE tr.role_id = ?2 AND t.user_id = ?1 AND t.trash_id IS NULL "
          "UNION SELECT t.id, t.life_role_id, t.project_id FROM project_roles pr CROSS JOIN tasks t "
          "ON t.project_id = pr.project_id WHERE pr.role_id = ?2 AND t.user_id = ?1 AND t.trash_id IS NULL");
      // The query numbers its parameters: ?1 is the user and ?2 the role, whichever appears first
      // in the text. UNION also drops duplicates, so a task that has the role both as its primary
      // role and in task_roles is listed once.
      st.bind_all(user_id, *key);
      while (st.step()) {
        domain::Linked t;
        t.id = std::to_string(st.int64(0));
        if (!st.is_null(1)) t.lifeRoleId = std::to_string(st.int64(1));
        if (!st.is_null(2)) t.projectId = std::to_string(st.int64(2));
        tasks.push_back(std::move(t));
      }
    }
    // A second pass, after the query above has ended. It replaces the raw primary role with the
    // filtered one and adds the live role links.
    for (auto& t : tasks) {
      t.roleIds = live_ids(conn,
                           "SELECT tr.role_id FROM task_roles tr JOIN roles r ON r.id = tr.role_id "
                           "WHERE tr.task_id = ? AND r.trash_id IS NULL ORDER BY tr.position",
                           stored_key(t.id));
      t.lifeRoleId = live_role(t.lifeRoleId ? std::optional(stored_key(*t.lifeRoleId)) : std::nullopt);
    }
    {
      auto st = conn.prepare(
          "SELECT p.id FROM projects p JOIN project_roles pr ON pr.project_id = p.id "
          "WHERE pr.role_id = ? AND p.user_id = ? AND p.trash_id IS NULL");
      st.bind_all(*key, user_id);
      while (st.step()) projects.push_back(domain::Linked{std::to_string(st.int64(0)), {}, {}, {}});
    }
    for (auto& p : projects) {
      p.roleIds = live_ids(conn,
                           "SELECT pr.role_id FROM project_roles pr JOIN roles r ON r.id = pr.role_id "
                           "WHERE pr.project_id = ? AND r.trash_id IS NULL ORDER BY pr.position",
                           stored_key(p.id));
    }
    {
      auto st = conn.prepare("SELECT id FROM ambitions WHERE user_id = ? AND life_role_id = ? AND trash_id IS NULL");
      // The query matched on life_role_id, so the id passed in is the link itself and needs no
      // reading back.
      st.bind_all(user_id, *key);
      while (st.step()) ambitions.push_back(domain::Linked{std::to_string(st.int64(0)), {}, id, {}});
    }
    {
      // Notes hang on a role only by way of a project, so their project id is the one link to pass
      // on. Their own ids are text, unlike those of the other records.
      auto st = conn.prepare(
          "SELECT n.id, n.project_id FROM project_roles pr CROSS JOIN notes n ON n.project_id = pr.project_id "
          "WHERE pr.role_id = ? AND n.user_id = ? AND n.trash_id IS NULL");
      st.bind_all(*key, user_id);
      while (st.step()) notes.push_back(domain::Linked{st.text(0), {}, {}, std::to_string(st.int64(1))});
    }
    // Must run while the role is still live, because the link queries skip trashed roles. When
    // role 4 is deleted, a task linked to 4 and 9 arrives here with both ids; had role 4 been
    // trashed first, just 9 would be left.
    const auto cascade = domain::cascadeOfRole(id, tasks, projects, ambitions, notes);

    // The trash row comes first because its id is what marks the records below. The role and
    // everything it takes along share this one row, so they can be restored or purged together.
    const auto trash_id = insert_trash(conn, user_id, "role", id, domain::trashTitle(domain::TrashKind::Role, *name));
    conn.prepare("UPDATE roles SET trash_id = ? WHERE id = ? AND user_id = ?").bind_all(trash_id, *key, user_id).run();
    trash_along(conn, "tasks", user_id, trash_id, cascade.taskIds);
    trash_along(conn, "projects", user_id, trash_id, cascade.projectIds);
    trash_along(conn, "ambitions", user_id, trash_id, cascade.ambitionIds);
    trash_along(conn, "notes", user_id, trash_id, cascade.noteIds);
    tx.commit();
    return {};
  });
}

}  // namespace areas_sqlite

// The repository works on db for its whole life, so db must outlive it.
std::unique_ptr<AreaRepository> make_sqlite_area_repository(Database& db) {
  return std::make_unique<areas_sqlite::SqliteAreaRepository>(db);
}

}  // namespace orbela::store
