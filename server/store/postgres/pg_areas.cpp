// The PostgreSQL AreaRepository: the shared helpers and the roles. Projects, tags, ambitions and reviews are in
// pg_areas_*.cpp beside this file.
#include "store/postgres/pg_areas.hpp"

#include <algorithm>
#include <initializer_list>
#include <stdexcept>

#include "domain/trash.hpp"
#include "store/clock.hpp"
#include "store/linked_ids.hpp"
#include "store/postgres/pg_areas_impl.hpp"

namespace orbela::store {

namespace areas_pg {

using namespace pg_rows;

namespace {
// Table names can't be bound as SQL parameters, so the helpers below join them into the statement
// text. Each first checks the name against its own fixed list here and throws on a miss, before
// any SQL is built.
bool one_of(std::string_view table, std::initializer_list<std::string_view> names) {
  for (auto n : names) {
    if (n == table) return true;
  }
  return false;
}
}  // namespace

// An id that does not parse counts as not the user's, with no query made. The query does not look
// at trash_id, so a role in the trash still passes; queries that need live roles filter for that
// themselves.
bool is_users_role(Tx& tx, std::int64_t user_id, std::string_view id) {
  auto role = parseRecordId(id);
  if (!role) return false;
  return !tx.exec("SELECT 1 FROM roles WHERE id = $1 AND user_id = $2", *role, user_id).empty();
}

// An absent id passes, since a record need not name a role. Only an id that is present must belong
// to the user.
Result<void> check_role_id(Tx& tx, std::int64_t user_id, const std::optional<std::string>& id,
                           const std::string& field) {
  if (id && !is_users_role(tx, user_id, *id)) {
    return std::unexpected(StoreError::invalid(field, field + " does not name one of your roles."));
  }
  return {};
}

// Stops at the first bad id. The error carries the field name built from the list's name and the
// index, so the caller can tell which element failed. An empty list passes.
Result<void> check_role_ids(Tx& tx, std::int64_t user_id, const std::vector<std::string>& ids,
                            std::string_view field) {
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (auto r = check_role_id(tx, user_id, ids[i], element_field(field, i)); !r) return r;
  }
  return {};
}

// Compares name_key, not the displayed name, and only among the user's live rows, so a name held
// only by a trashed row is free again. IS DISTINCT FROM matters when except_id is null: every id
// is then distinct from it and no row is left out, whereas <> would yield null and match nothing,
// so no name would ever count as taken.
bool name_taken(Tx& tx, std::string_view table, std::int64_t user_id, const std::string& name_key,
                std::optional<std::int64_t> except_id) {
  if (!one_of(table, {"roles", "projects", "tags"})) throw std::logic_error("name_taken: unexpected table");
  // `table` is one of three fixed names chosen by this file's callers, never outside input.
  return !tx.exec("SELECT 1 FROM " + std::string(table) +
                      " WHERE user_id = $1 AND name_key = $2 AND trash_id IS NULL AND id IS DISTINCT FROM $3::bigint",
                  user_id, name_key, except_id)
              .empty();
}

// Returns the id of the new trash entry. Callers stamp it into trash_id on each row that goes with
// the entry, so this has to run before those updates.
std::int64_t insert_trash(Tx& tx, std::int64_t user_id, std::string_view kind, const std::string& record_id,
                          const std::string& title) {
  return int64(tx.exec("INSERT INTO trash (user_id, kind, record_id, title, deleted_at) "
                       "VALUES ($1, $2, $3, $4, $5) RETURNING id",
                       user_id, kind, record_id, title, domain::utcTimestamp(now_seconds()))[0][0]);
}

// Gives nothing when the row is missing, belongs to another user or is already in the trash, so
// callers can use it as an existence check as well.
std::optional<std::string> live_name(Tx& tx, std::string_view table, std::int64_t user_id, std::int64_t key) {
  if (!one_of(table, {"roles", "projects", "tags"})) throw std::logic_error("live_name: unexpected table");
  auto rows = tx.exec("SELECT name FROM " + std::string(table) + " WHERE id = $1 AND user_id = $2 AND trash_id IS NULL",
                      key, user_id);
  if (rows.empty()) return std::nullopt;
  return text(rows[0][0]);
}

// Puts the listed rows under one trash entry. The trash_id IS NULL condition leaves a row that is
// already in the trash under its earlier entry.
void trash_along(Tx& tx, std::string_view table, std::int64_t user_id, std::int64_t trash_id,
                 const std::vector<std::string>& ids) {
  if (!one_of(table, {"tasks", "projects", "ambitions", "notes"})) throw std::logic_error("trash_along: unexpected table");
  const std::string sql = "UPDATE " + std::string(table) +
                          " SET trash_id = $1 WHERE id = $2 AND user_id = $3 AND trash_id IS NULL";
  const bool text_ids = table == "notes";  // notes carry the client's UUIDs
  for (const auto& id : ids) {
    if (text_ids) {
      tx.exec(sql, trash_id, id, user_id);
    } else {
      tx.exec(sql, trash_id, stored_key(id), user_id);
    }
  }
}

// Loads the user's live projects, or just one when only_id is set. A null only_id turns the filter
// off in both queries; the ::bigint cast gives the parameter a type there.
std::vector<Project> load_projects(Tx& tx, std::int64_t user_id, std::optional<std::int64_t> only_id) {
  std::vector<Project> out;
  for (const auto& row : tx.exec(
           "SELECT id, name, description, is_paused, started_at, completed_at, sort_order FROM projects "
           "WHERE user_id = $1 AND trash_id IS NULL AND ($2::bigint IS NULL OR id = $2) ORDER BY sort_order, id",
           user_id, only_id)) {
    Project p;
    p.id = std::to_string(int64(row[0]));
    p.name = text(row[1]);
    p.description = optional_text(row[2]);
    p.is_paused = int64(row[3]) != 0;
    p.started_at = text(row[4]);
    p.completed_at = optional_text(row[5]);
    p.sort_order = real(row[6]);
    out.push_back(std::move(p));
  }
  if (out.empty()) return out;
  // Role links come from a second query and are matched to the projects by id. Trashed roles are
  // left out, so role_ids holds live roles only, in their stored position order.
  for (const auto& row : tx.exec(
           "SELECT pr.project_id, pr.role_id FROM project_roles pr JOIN roles r ON r.id = pr.role_id "
           "WHERE pr.user_id = $1 AND r.trash_id IS NULL AND ($2::bigint IS NULL OR pr.project_id = $2) "
           "ORDER BY pr.project_id, pr.position",
           user_id, only_id)) {
    const std::string project = std::to_string(int64(row[0]));
    auto it = std::find_if(out.begin(), out.end(), [&](const Project& p) { return p.id == project; });
    // The link query does not check whether the project itself is live, so a link of a trashed
    // project finds no match in the list and is skipped.
    if (it != out.end()) it->role_ids.push_back(std::to_string(int64(row[1])));
  }
  return out;
}

namespace {

// Ends in a space and an open WHERE clause so that callers can append further conditions, numbered
// from $2. The column order must match read_role_row, which reads by position.
constexpr const char* kRoleSelect =
    "SELECT id, name, icon_name, color, description, created_on FROM roles "
    "WHERE user_id = $1 AND trash_id IS NULL ";

// The project list starts empty; attach_projects fills it afterwards.
Role read_role_row(const pqxx::row& r) {
  return Role{std::to_string(int64(r[0])), text(r[1]), text(r[2]), text(r[3]), optional_text(r[4]), text(r[5]), {}};
}

// A project linked to several roles is copied into each of them. Within a role the projects keep
// the order of the given list, which load_projects sorts by sort_order and then id.
void attach_projects(std::vector<Role>& roles, const std::vector<Project>& projects) {
  for (Role& role : roles) {
    for (const Project& p : projects) {
      if (std::find(p.role_ids.begin(), p.role_ids.end(), role.id) != p.role_ids.end()) role.projects.push_back(p);
    }
  }
}

// Loads all the user's projects, because load_projects can narrow by project but not by role;
// attach_projects then picks those that name this role.
std::optional<Role> read_role(Tx& tx, std::int64_t user_id, std::int64_t id) {
  std::vector<Role> one;
  auto rows = tx.exec(std::string(kRoleSelect) + "AND id = $2", user_id, id);
  if (rows.empty()) return std::nullopt;
  one.push_back(read_role_row(rows[0]));
  attach_projects(one, load_projects(tx, user_id));
  return std::move(one.front());
}

std::unexpected<StoreError> name_conflict() {
  return std::unexpected(StoreError::conflict("Another role already has this name."));
}

// The live role ids among a record's stored links, in their order.
std::vector<std::string> live_ids(Tx& tx, const std::string& sql, std::int64_t owner) {
  // The statement must take the record's id as $1 and return the role id as its first column. Here
  // owner is a task or project, not the user, and the order comes from the statement's ORDER BY.
  std::vector<std::string> ids;
  for (const auto& row : tx.exec(sql, owner)) ids.push_back(std::to_string(int64(row[0])));
  return ids;
}

}  // namespace

Result<std::vector<Role>> PgAreaRepository::list_roles(std::int64_t user_id,
                                                       const std::optional<std::string>& created_by) {
  // Without created_by all live roles are listed. With it, roles created on that day are included,
  // and the comparison is made on text, so both values need the same sortable format.
  return pg::read(pool_, [&](Tx& tx) -> Result<std::vector<Role>> {
    std::vector<Role> roles;
    for (const auto& row :
         tx.exec(std::string(kRoleSelect) + "AND ($2::text IS NULL OR created_on <= $2) ORDER BY id", user_id,
                 created_by)) {
      roles.push_back(read_role_row(row));
    }
    if (!roles.empty()) attach_projects(roles, load_projects(tx, user_id));
    return roles;
  });
}

Result<Role> PgAreaRepository::find_role(std::int64_t user_id, const std::string& id) {
  // A malformed id gets the same answer as an unknown one, before any transaction is opened.
  auto key = parseRecordId(id);
  if (!key) return std::unexpected(StoreError::not_found());
  return pg::read(pool_, [&](Tx& tx) -> Result<Role> {
    auto role = read_role(tx, user_id, *key);
    if (!role) return std::unexpected(StoreError::not_found());
    return std::move(*role);
  });
}

Result<Role> PgAreaRepository::create_role(std::int64_t user_id, const domain::CheckedRole& role,
                                           const std::string& created_on) {
  return user_write(pool_, user_id, [&](Tx& tx) -> Result<Role> {
    if (name_taken(tx, "roles", user_id, role.name.key, std::nullopt)) return name_conflict();
    // One timestamp serves both created_at and updated_at, so a new role has them equal.
    // created_on is separate and comes from the caller.
    const std::string now = domain::utcTimestamp(now_seconds());
    const std::int64_t id = int64(
        tx.exec("INSERT INTO roles (user_id, name, name_key, icon_name, color, description, created_on, created_at, "
                "updated_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9) RETURNING id",
                user_id, role.name.text, role.name.key, role.iconName, role.color, role.description, created_on, now,
                now)[0][0]);
    // Built from the input instead of being read back. The project list is empty because nothing
    // can link to an id that was only just assigned.
    return Role{std::to_string(id), role.name.text, role.iconName, role.color, role.description, created_on, {}};
  });
}

Result<Role> PgAreaRepository::update_role(std::int64_t user_id, const std::string& id,
                                           const domain::CheckedRole& role) {
  auto key = parseRecordId(id);
  if (!key) return std::unexpected(StoreError::not_found());
  return user_write(pool_, user_id, [&](Tx& tx) -> Result<Role> {
    // Checked before the name, so a missing, trashed or foreign role is reported as not found and
    // not as a name conflict.
    if (tx.exec("SELECT 1 FROM roles WHERE id = $1 AND user_id = $2 AND trash_id IS NULL", *key, user_id).empty()) {
      return std::unexpected(StoreError::not_found());
    }
    // Excludes the role itself, so saving role 7 under its unchanged name is no conflict, while
    // role 8 holding that name is.
    if (name_taken(tx, "roles", user_id, role.name.key, *key)) return name_conflict();
    tx.exec("UPDATE roles SET name = $1, name_key = $2, icon_name = $3, color = $4, description = $5, updated_at = $6 "
            "WHERE id = $7 AND user_id = $8",
            role.name.text, role.name.key, role.iconName, role.color, role.description,
            domain::utcTimestamp(now_seconds()), *key, user_id);
    // Read in the same transaction, so it sees the update just made and also brings the role's
    // projects.
    auto updated = read_role(tx, user_id, *key);
    return std::move(*updated);
  });
}

Result<void> PgAreaRepository::delete_role(std::int64_t user_id, const std::string& id) {
  auto key = parseRecordId(id);
  if (!key) return std::unexpected(StoreError::not_found());
  return user_write(pool_, user_id, [&](Tx& tx) -> Result<void> {
    // Proves that the role is live and supplies the title for the trash entry. A second delete of
    // the same role therefore ends as not found.
    const auto name = live_name(tx, "roles", user_id, *key);
    if (!name) return std::unexpected(StoreError::not_found());

    // Candidates that may hang on the role, each with its live role links; the cascade rule picks from them.
    const auto live_role = [&](std::optional<std::int64_t> role) -> std::optional<std::string> {
      if (!role) return std::nullopt;
      return tx.exec("SELECT 1 FROM roles WHERE id = $1 AND user_id = $2 AND trash_id IS NULL", *role, user_id).empty()
                 ? std::nullopt
                 : std::optional(std::to_string(*role));
    };
    // Everything up to the cascade call only reads. The role must still be live during this phase:
    // the link queries skip trashed roles, so marking it first would drop it from the very links
    // the cascade rule examines.
    std::vector<domain::Linked> tasks, projects, ambitions, notes;
    // Three indexed lookups rather than one scan of every task: by primary role, by roles, by projects.
    for (const auto& row : tx.exec(
             "SELECT t.id, t.life_role_id, t.project_id FROM tasks t "
             "WHERE t.life_role_id = $2 AND t.user_id = $1 AND t.trash_id IS NULL "
             "UNION SELECT t.id, t.life_role_id, t.project_id FROM task_roles tr JOIN tasks t ON t.id = tr.task_id "
             "WHERE tr.role_id = $2 AND t.user_id = $1 AND t.trash_id IS NULL "
             "UNION SELECT t.id, t.life_role_id, t.project_id FROM project_roles pr JOIN tasks t "
             "ON t.project_id = pr.project_id WHERE pr.role_id = $2 AND t.user_id = $1 AND t.trash_id IS NULL",
             user_id, *key)) {
      // UNION removes duplicate rows, so a task that has the role as its primary role and also
      // reaches it through its project becomes one candidate, not two.
      domain::Linked t;
      t.id = std::to_string(int64(row[0]));
      t.lifeRoleId = optional_id(row[1]);
      t.projectId = optional_id(row[2]);
      tasks.push_back(std::move(t));
    }
    for (auto& t : tasks) {
      t.roleIds = live_ids(tx,
                           "SELECT tr.role_id FROM task_roles tr JOIN roles r ON r.id = tr.role_id "
                           "WHERE tr.task_id = $1 AND r.trash_id IS NULL ORDER BY tr.position",
                           stored_key(t.id));
      // A primary role that is in the trash is treated as none, which matches the role list above,
      // where trashed roles are left out too.
      t.lifeRoleId = live_role(t.lifeRoleId ? std::optional(stored_key(*t.lifeRoleId)) : std::nullopt);
    }
    for (const auto& row : tx.exec("SELECT p.id FROM projects p JOIN project_roles pr ON pr.project_id = p.id "
                                   "WHERE pr.role_id = $1 AND p.user_id = $2 AND p.trash_id IS NULL",
                                   *key, user_id)) {
      // Only the id is known at this point; the loop below adds the project's live roles, which
      // may include others besides the one being deleted.
      projects.push_back(domain::Linked{std::to_string(int64(row[0])), {}, {}, {}});
    }
    for (auto& p : projects) {
      p.roleIds = live_ids(tx,
                           "SELECT pr.role_id FROM project_roles pr JOIN roles r ON r.id = pr.role_id "
                           "WHERE pr.project_id = $1 AND r.trash_id IS NULL ORDER BY pr.position",
                           stored_key(p.id));
    }
    for (const auto& row : tx.exec("SELECT id FROM ambitions WHERE user_id = $1 AND life_role_id = $2 "
                                   "AND trash_id IS NULL",
                                   user_id, *key)) {
      // The query already matched on life_role_id, so the role's id is filled in directly.
      ambitions.push_back(domain::Linked{std::to_string(int64(row[0])), {}, id, {}});
    }
    for (const auto& row : tx.exec("SELECT n.id, n.project_id FROM project_roles pr JOIN notes n "
                                   "ON n.project_id = pr.project_id "
                                   "WHERE pr.role_id = $1 AND n.user_id = $2 AND n.trash_id IS NULL",
                                   *key, user_id)) {
      // Notes reach the role only through their project, so they carry a project id and no roles.
      // Their own id is text, unlike the numeric ids of the other kinds.
      notes.push_back(domain::Linked{text(row[0]), {}, {}, std::to_string(int64(row[1]))});
    }
    // Being a candidate does not send a record to the trash; only the ids returned here are moved.
    const auto cascade = domain::cascadeOfRole(id, tasks, projects, ambitions, notes);

    // The entry comes first because the role and everything in the cascade are stamped with its
    // id, which keeps them together as one deletion.
    const auto trash_id = insert_trash(tx, user_id, "role", id, domain::trashTitle(domain::TrashKind::Role, *name));
    tx.exec("UPDATE roles SET trash_id = $1 WHERE id = $2 AND user_id = $3", trash_id, *key, user_id);
    trash_along(tx, "tasks", user_id, trash_id, cascade.taskIds);
    trash_along(tx, "projects", user_id, trash_id, cascade.projectIds);
    trash_along(tx, "ambitions", user_id, trash_id, cascade.ambitionIds);
    trash_along(tx, "notes", user_id, trash_id, cascade.noteIds);
    // Nothing is erased. The rows in task_roles and project_roles stay as they were, and the
    // reading queries hide them by checking the role's trash_id.
    return {};
  });
}

}  // namespace areas_pg

// Callers receive only the AreaRepository interface; the PostgreSQL class behind it is named
// nowhere in the signature.
std::unique_ptr<AreaRepository> make_pg_area_repository(pg::Pool& pool) {
  return std::make_unique<areas_pg::PgAreaRepository>(pool);
}

}  // namespace orbela::store
