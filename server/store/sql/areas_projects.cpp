// Projects of the AreaRepository.
#include <algorithm>

#include "domain/trash.hpp"
#include "store/sql/areas.hpp"

namespace orbela::store::sql {

using namespace areas;

namespace {

// Shared by create and update, so both report a taken name in the same words.
std::unexpected<StoreError> name_conflict() {
  return std::unexpected(StoreError::conflict("Another project already has this name."));
}

bool live_project(Tx& tx, std::int64_t user_id, std::int64_t id) {
  return !tx.exec("SELECT 1 FROM projects WHERE id = $1 AND user_id = $2 AND trash_id IS NULL", id, user_id).empty();
}

// Writes the project's roles in the order given. Links to roles in the trash that the list leaves out stay:
// the client never sees them, and they come back with the role.
void write_roles(Tx& tx, std::int64_t user_id, std::int64_t project_id, const std::vector<std::string>& ids) {
  // With stored links 1, 2 and 3, role 3 in the trash and a new list of 2, 4, this removes 1 and 2
  // and keeps 3. The loop then adds 2 at position 0 and 4 at position 1, while 3 keeps its old
  // position.
  tx.exec(
      "DELETE FROM project_roles WHERE project_id = $1 AND user_id = $2 AND role_id NOT IN "
      "(SELECT id FROM roles WHERE user_id = $2 AND trash_id IS NOT NULL)",
      project_id, user_id);
  // The parse result is dereferenced without a test, so callers must have passed the list through
  // check_role_ids first.
  for (std::size_t i = 0; i < ids.size(); ++i) {
    // The conflict clause handles a pair that already exists: a link to a role in the trash that
    // survived the delete and is named again, or an id repeated in the list. For 5, 5 the later
    // one wins and the link ends at position 1.
    tx.exec(
        "INSERT INTO project_roles (user_id, project_id, role_id, position) VALUES ($1, $2, $3, $4) "
        "ON CONFLICT (project_id, role_id) DO UPDATE SET position = excluded.position",
        user_id, project_id, *parseRecordId(ids[i]), static_cast<std::int64_t>(i));
  }
}

std::optional<std::string> date_text(const std::optional<domain::Date>& d) {
  return d ? std::optional(d->key()) : std::nullopt;
}

}  // namespace

Result<std::vector<Project>> AreaRepository::list_projects(std::int64_t user_id) {
  // Uses read and not read_one because load_projects may run two statements, one for the projects
  // and one for their role links.
  return db_.read([&](Tx& tx) -> Result<std::vector<Project>> { return load_projects(tx, user_id); });
}

Result<Project> AreaRepository::find_project(std::int64_t user_id, const std::string& id) {
  auto key = parseRecordId(id);
  if (!key) return std::unexpected(StoreError::not_found());
  return db_.read([&](Tx& tx) -> Result<Project> {
    auto found = load_projects(tx, user_id, *key);
    if (found.empty()) return std::unexpected(StoreError::not_found());
    return std::move(found.front());
  });
}

Result<Project> AreaRepository::create_project(std::int64_t user_id, const domain::CheckedProject& project,
                                               const std::string& now) {
  return db_.write(user_id, [&](Tx& tx) -> Result<Project> {
    // Roles and name are both checked before the first write, so a refused project leaves neither
    // a row nor links behind.
    if (auto roles = check_role_ids(tx, user_id, project.roleIds, "roleIds"); !roles) {
      return std::unexpected(roles.error());
    }
    if (name_taken(tx, "projects", user_id, project.name.key, std::nullopt)) return name_conflict();
    std::vector<double> last;
    {
      // MAX without GROUP BY returns one row even when there are no projects, with null in it, so
      // the null test is what leaves the list empty for a first project. Projects in the trash
      // count too, so the new place is worked out from the highest value among them all.
      auto rows = tx.exec("SELECT MAX(sort_order) FROM projects WHERE user_id = $1", user_id);
      if (!rows.empty() && !rows[0].is_null(0)) last.push_back(rows[0].real(0));
    }
    const std::int64_t id =
        (tx.exec("INSERT INTO projects (user_id, name, name_key, description, is_paused, started_at, completed_at, "
                 "sort_order, created_at, updated_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10) RETURNING id",
                 user_id, project.name.text, project.name.key, project.description, project.isPaused,
                 project.startedAt.key(), date_text(project.completedAt), domain::nextSortOrder(last), now, now)[0]
             .int64(0));
    // The links need the project's id, so they can only follow the insert.
    write_roles(tx, user_id, id, project.roleIds);
    // Loaded after write_roles, so the answer carries the role links as well.
    auto created = load_projects(tx, user_id, id);
    return std::move(created.front());
  });
}

Result<Project> AreaRepository::update_project(std::int64_t user_id, const std::string& id,
                                               const domain::CheckedProject& project, const std::string& now) {
  auto key = parseRecordId(id);
  if (!key) return std::unexpected(StoreError::not_found());
  return db_.write(user_id, [&](Tx& tx) -> Result<Project> {
    // The UPDATE below does not test trash_id, so this check is what keeps a project in the trash
    // from being edited.
    if (!live_project(tx, user_id, *key)) return std::unexpected(StoreError::not_found());
    if (auto roles = check_role_ids(tx, user_id, project.roleIds, "roleIds"); !roles) {
      return std::unexpected(roles.error());
    }
    // Passing the project's own key lets it keep its name; with nullopt, saving it unchanged would
    // conflict with itself.
    if (name_taken(tx, "projects", user_id, project.name.key, *key)) return name_conflict();
    // Leaves sort_order out, so editing a project does not move it in the list; reorder_projects
    // handles that.
    tx.exec(
        "UPDATE projects SET name = $1, name_key = $2, description = $3, is_paused = $4, started_at = $5, "
        "completed_at = $6, updated_at = $7 WHERE id = $8 AND user_id = $9",
        project.name.text, project.name.key, project.description, project.isPaused, project.startedAt.key(),
        date_text(project.completedAt), now, *key, user_id);
    write_roles(tx, user_id, *key, project.roleIds);
    auto updated = load_projects(tx, user_id, *key);
    return std::move(updated.front());
  });
}

Result<void> AreaRepository::reorder_projects(std::int64_t user_id, const std::vector<std::string>& ids,
                                              const std::string& now) {
  return db_.write(user_id, [&](Tx& tx) -> Result<void> {
    // Holds only live projects, with ids as text so that they can be compared with the ids the
    // caller sent.
    std::vector<std::pair<std::string, double>> current;
    for (const auto& row :
         tx.exec("SELECT id, sort_order FROM projects WHERE user_id = $1 AND trash_id IS NULL ORDER BY id", user_id)) {
      current.emplace_back(row.id(0), row.real(1));
    }
    auto order = domain::reorderProjects(ids, current);
    // The ordering rule runs before any UPDATE, so a list it refuses changes no position.
    if (!order) return std::unexpected(StoreError::invalid(order.error().field, domain::sentence(order.error())));
    for (const auto& [project, position] : *order) {
      tx.exec("UPDATE projects SET sort_order = $1, updated_at = $2 WHERE id = $3 AND user_id = $4", position, now,
              *parseRecordId(project), user_id);
    }
    return {};
  });
}

Result<void> AreaRepository::delete_project(std::int64_t user_id, const std::string& id, const std::string& now) {
  auto key = parseRecordId(id);
  if (!key) return std::unexpected(StoreError::not_found());
  return db_.write(user_id, [&](Tx& tx) -> Result<void> {
    // Fetches the title for the trash entry and serves as the existence test, so deleting a
    // project twice gives not_found the second time.
    const auto name = live_name(tx, "projects", user_id, *key);
    if (!name) return std::unexpected(StoreError::not_found());
    std::vector<domain::Linked> tasks, notes;
    for (const auto& row :
         tx.exec("SELECT id FROM tasks WHERE user_id = $1 AND project_id = $2 AND trash_id IS NULL", user_id, *key)) {
      // Only the id and the project link are filled in; the query has already matched on the
      // project, so its id is the one passed in.
      tasks.push_back(domain::Linked{row.id(0), {}, {}, id});
    }
    for (const auto& row :
         tx.exec("SELECT id FROM notes WHERE user_id = $1 AND project_id = $2 AND trash_id IS NULL", user_id, *key)) {
      // Note ids are read as text, in line with trash_along, which binds them unconverted for that
      // table.
      notes.push_back(domain::Linked{row.text(0), {}, {}, id});
    }
    // Worked out while the project and its records are still live, before any row is marked.
    const auto cascade = domain::cascadeOfProject(id, tasks, notes);
    const auto trash_id =
        insert_trash(tx, user_id, "project", id, domain::trashTitle(domain::TrashKind::Project, *name), now);
    // The project and the tasks and notes that follow it get the same trash_id, which ties them to
    // one entry. Rows are marked and not removed, and the links in project_roles stay in place.
    tx.exec("UPDATE projects SET trash_id = $1 WHERE id = $2 AND user_id = $3", trash_id, *key, user_id);
    trash_along(tx, "tasks", user_id, trash_id, cascade.taskIds);
    trash_along(tx, "notes", user_id, trash_id, cascade.noteIds);
    return {};
  });
}

}  // namespace orbela::store::sql
