// Roles of the AreaRepository, and what their delete takes along.
#include <algorithm>

#include "domain/trash.hpp"
#include "store/sql/areas.hpp"
#include "store/sql/dialect.hpp"

namespace orbela::store::sql {

using namespace areas;

namespace {

// Ends inside the WHERE clause with a space, so callers append further conditions starting with
// AND. The user id has to be $1, and their own parameters start at $2. The column order is the one
// read_role_row expects.
constexpr const char* kRoleSelect =
    "SELECT id, name, icon_name, color, description, created_on FROM roles "
    "WHERE user_id = $1 AND trash_id IS NULL ";

// Leaves the project list empty; attach_projects fills it in a separate step.
Role read_role_row(const Row& r) {
  return Role{r.id(0), r.text(1), r.text(2), r.text(3), r.optional_text(4), r.text(5), {}};
}

// Each match is a copy, so a project linked to roles 1 and 2 appears in full under both. Within a
// role, projects keep the order of the list passed in, which load_projects sorts by sort_order.
void attach_projects(std::vector<Role>& roles, const std::vector<Project>& projects) {
  for (Role& role : roles) {
    for (const Project& p : projects) {
      if (std::find(p.role_ids.begin(), p.role_ids.end(), role.id) != p.role_ids.end()) role.projects.push_back(p);
    }
  }
}

std::optional<Role> read_role(Tx& tx, std::int64_t user_id, std::int64_t id) {
  // A list of one, so that the single read can share attach_projects with list_roles.
  std::vector<Role> one;
  auto rows = tx.exec(std::string(kRoleSelect) + "AND id = $2", user_id, id);
  if (rows.empty()) return std::nullopt;
  one.push_back(read_role_row(rows[0]));
  // Loads all of the user's live projects, since load_projects can narrow by project but not by
  // role; attach_projects then picks the matching ones.
  attach_projects(one, load_projects(tx, user_id));
  return std::move(one.front());
}

std::unexpected<StoreError> name_conflict() {
  return std::unexpected(StoreError::conflict("Another role already has this name."));
}

// The live role ids among a record's stored links, in their order.
std::vector<std::string> live_ids(Tx& tx, const std::string& sql, std::int64_t owner) {
  // The statement must take the owning record's id as its only parameter and return the role id in
  // its first column. Order and the trash filter are up to that statement.
  std::vector<std::string> ids;
  for (const auto& row : tx.exec(sql, owner)) ids.push_back(row.id(0));
  return ids;
}

}  // namespace

Result<std::vector<Role>> AreaRepository::list_roles(std::int64_t user_id,
                                                     const std::optional<std::string>& created_by) {
  return db_.read([&](Tx& tx) -> Result<std::vector<Role>> {
    std::vector<Role> roles;
    // A null created_by turns the date filter off. Otherwise the comparison is on text, so it
    // follows the calendar only while dates are written year first with padded months and days.
    // The given day itself is included.
    for (const auto& row : tx.exec(std::string(kRoleSelect) + "AND ($2::text IS NULL OR created_on <= $2) ORDER BY id",
                                   user_id, created_by)) {
      roles.push_back(read_role_row(row));
    }
    // Skips loading the projects when there is no role to put them under.
    if (!roles.empty()) attach_projects(roles, load_projects(tx, user_id));
    return roles;
  });
}

Result<Role> AreaRepository::find_role(std::int64_t user_id, const std::string& id) {
  auto key = parseRecordId(id);
  if (!key) return std::unexpected(StoreError::not_found());
  return db_.read([&](Tx& tx) -> Result<Role> {
    auto role = read_role(tx, user_id, *key);
    if (!role) return std::unexpected(StoreError::not_found());
    return std::move(*role);
  });
}

Result<Role> AreaRepository::create_role(std::int64_t user_id, const domain::CheckedRole& role,
                                         const std::string& created_on, const std::string& now) {
  return db_.write(user_id, [&](Tx& tx) -> Result<Role> {
    // Checked within the same write as the insert. A role in the trash does not block its name, as
    // name_taken looks at live rows only.
    if (name_taken(tx, "roles", user_id, role.name.key, std::nullopt)) return name_conflict();
    const std::int64_t id =
        (tx.exec("INSERT INTO roles (user_id, name, name_key, icon_name, color, description, created_on, created_at, "
                 "updated_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9) RETURNING id",
                 user_id, role.name.text, role.name.key, role.iconName, role.color, role.description, created_on, now,
                 now)[0]
             .int64(0));
    // Built from the input instead of being read back: a role created a moment ago has no linked
    // projects, so the empty list is right. An update cannot take this shortcut, because the role
    // may have projects by then.
    return Role{std::to_string(id), role.name.text, role.iconName, role.color, role.description, created_on, {}};
  });
}

Result<Role> AreaRepository::update_role(std::int64_t user_id, const std::string& id, const domain::CheckedRole& role,
                                         const std::string& now) {
  auto key = parseRecordId(id);
  if (!key) return std::unexpected(StoreError::not_found());
  return db_.write(user_id, [&](Tx& tx) -> Result<Role> {
    // Needed because the UPDATE matches on id and user only and would also change a role in the
    // trash.
    if (tx.exec("SELECT 1 FROM roles WHERE id = $1 AND user_id = $2 AND trash_id IS NULL", *key, user_id).empty()) {
      return std::unexpected(StoreError::not_found());
    }
    if (name_taken(tx, "roles", user_id, role.name.key, *key)) return name_conflict();
    // The creation day is not among the columns set, so an edit does not affect which created_by
    // filters in list_roles include the role.
    tx.exec(
        "UPDATE roles SET name = $1, name_key = $2, icon_name = $3, color = $4, description = $5, updated_at = $6 "
        "WHERE id = $7 AND user_id = $8",
        role.name.text, role.name.key, role.iconName, role.color, role.description, now, *key, user_id);
    // The row was found live above in the same transaction, which is why the result is
    // dereferenced without a test.
    auto updated = read_role(tx, user_id, *key);
    return std::move(*updated);
  });
}

Result<void> AreaRepository::delete_role(std::int64_t user_id, const std::string& id, const std::string& now) {
  auto key = parseRecordId(id);
  if (!key) return std::unexpected(StoreError::not_found());
  return db_.write(user_id, [&](Tx& tx) -> Result<void> {
    // Gives the title for the trash entry and refuses a role that is missing, not the user's or
    // already in the trash.
    const auto name = live_name(tx, "roles", user_id, *key);
    if (!name) return std::unexpected(StoreError::not_found());

    // Candidates that may hang on the role, each with its live role links; the cascade rule picks from them.
    const auto live_role = [&](std::optional<std::int64_t> role) -> std::optional<std::string> {
      if (!role) return std::nullopt;
      // Gives the id back as text when the role is live, and nullopt when it is in the trash, so a
      // link to a role in the trash counts as no link in the cascade.
      return tx.exec("SELECT 1 FROM roles WHERE id = $1 AND user_id = $2 AND trash_id IS NULL", *role, user_id).empty()
                 ? std::nullopt
                 : std::optional(std::to_string(*role));
    };
    std::vector<domain::Linked> tasks, projects, ambitions, notes;
    // Walking the role's links first, then the records they name.
    const std::string join = dialect::ordered_join(tx.dialect());
    // Three indexed lookups rather than one scan of every task: by primary role, by roles, by projects.
    for (const auto& row :
         tx.exec("SELECT t.id, t.life_role_id, t.project_id FROM tasks t "
                 "WHERE t.life_role_id = $2 AND t.user_id = $1 AND t.trash_id IS NULL "
                 "UNION SELECT t.id, t.life_role_id, t.project_id FROM task_roles tr JOIN tasks t ON t.id = tr.task_id "
                 "WHERE tr.role_id = $2 AND t.user_id = $1 AND t.trash_id IS NULL "
                 "UNION SELECT t.id, t.life_role_id, t.project_id FROM project_roles pr " +
                     join +
                     " tasks t "
                     "ON t.project_id = pr.project_id WHERE pr.role_id = $2 AND t.user_id = $1 AND t.trash_id IS NULL",
                 user_id, *key)) {
      // UNION removes equal rows, so a task reached by its primary role, by task_roles and by its
      // project still arrives here once.
      domain::Linked t;
      t.id = row.id(0);
      t.lifeRoleId = row.optional_id(1);
      t.projectId = row.optional_id(2);
      tasks.push_back(std::move(t));
    }
    // The role being deleted is still live at this point, so it appears among these links along
    // with the task's other live roles. Marking it before this loop would hide the very link the
    // cascade works from.
    for (auto& t : tasks) {
      t.roleIds = live_ids(tx,
                           "SELECT tr.role_id FROM task_roles tr JOIN roles r ON r.id = tr.role_id "
                           "WHERE tr.task_id = $1 AND r.trash_id IS NULL ORDER BY tr.position",
                           stored_key(t.id));
      // The primary role need not be the one being deleted. If role 3 is deleted and a task found
      // through its project has primary role 8, that 8 is kept when live and becomes none when it
      // is in the trash.
      t.lifeRoleId = live_role(t.lifeRoleId ? std::optional(stored_key(*t.lifeRoleId)) : std::nullopt);
    }
    for (const auto& row : tx.exec("SELECT p.id FROM projects p JOIN project_roles pr ON pr.project_id = p.id "
                                   "WHERE pr.role_id = $1 AND p.user_id = $2 AND p.trash_id IS NULL",
                                   *key, user_id)) {
      projects.push_back(domain::Linked{row.id(0), {}, {}, {}});
    }
    for (auto& p : projects) {
      // Collects all live roles of the project and not just this one: with links to 3, 5 and 7,
      // where 7 is in the trash, the list is 3, 5.
      p.roleIds = live_ids(tx,
                           "SELECT pr.role_id FROM project_roles pr JOIN roles r ON r.id = pr.role_id "
                           "WHERE pr.project_id = $1 AND r.trash_id IS NULL ORDER BY pr.position",
                           stored_key(p.id));
    }
    for (const auto& row : tx.exec("SELECT id FROM ambitions WHERE user_id = $1 AND life_role_id = $2 "
                                   "AND trash_id IS NULL",
                                   user_id, *key)) {
      // The query matched on life_role_id, so the link is the id passed in and needs no lookup.
      ambitions.push_back(domain::Linked{row.id(0), {}, id, {}});
    }
    for (const auto& row : tx.exec("SELECT n.id, n.project_id FROM project_roles pr " + join +
                                       " notes n "
                                       "ON n.project_id = pr.project_id "
                                       "WHERE pr.role_id = $1 AND n.user_id = $2 AND n.trash_id IS NULL",
                                   *key, user_id)) {
      // Notes are reached only through a project of this role, so the project link is their sole
      // tie. It can be read as a plain id because the join does not match a null project_id.
      notes.push_back(domain::Linked{row.text(0), {}, {}, row.id(1)});
    }
    // Gets all the candidates before anything is marked, since every query above filters on
    // trash_id.
    const auto cascade = domain::cascadeOfRole(id, tasks, projects, ambitions, notes);

    // Creates the one entry whose id marks the role and everything that goes with it.
    const auto trash_id =
        insert_trash(tx, user_id, "role", id, domain::trashTitle(domain::TrashKind::Role, *name), now);
    // Only trash_id changes. The rows in task_roles and project_roles stay, which is how a
    // project's link can come back with the role.
    tx.exec("UPDATE roles SET trash_id = $1 WHERE id = $2 AND user_id = $3", trash_id, *key, user_id);
    // The lists come from the cascade and not from the candidates above, so a candidate that the
    // rule leaves out is not touched.
    trash_along(tx, "tasks", user_id, trash_id, cascade.taskIds);
    trash_along(tx, "projects", user_id, trash_id, cascade.projectIds);
    trash_along(tx, "ambitions", user_id, trash_id, cascade.ambitionIds);
    trash_along(tx, "notes", user_id, trash_id, cascade.noteIds);
    return {};
  });
}

}  // namespace orbela::store::sql
