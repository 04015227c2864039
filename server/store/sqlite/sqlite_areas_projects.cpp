// Projects of the SQLite AreaRepository.
#include <algorithm>

#include "domain/trash.hpp"
#include "store/clock.hpp"
#include "store/sqlite/sqlite_areas_impl.hpp"
#include "store/sqlite/sqlite_store.hpp"

namespace orbela::store::areas_sqlite {

namespace {

// Returning the unexpected value itself lets methods with different Result types pass it straight
// on.
std::unexpected<StoreError> name_conflict() {
  return std::unexpected(StoreError::conflict("Another project already has this name."));
}

// False for an unknown id, another user's project and a trashed one alike, which update_project
// reports as not found.
bool live_project(Connection& conn, std::int64_t user_id, std::int64_t id) {
  auto st = conn.prepare("SELECT 1 FROM projects WHERE id = ? AND user_id = ? AND trash_id IS NULL");
  st.bind_all(id, user_id);
  return st.step();
}

// Writes the project's roles in the order given. Links to roles in the trash that the list leaves out stay:
// the client never sees them, and they come back with the role.
void write_roles(Connection& conn, std::int64_t user_id, std::int64_t project_id, const std::vector<std::string>& ids) {
  // Links to live roles are removed even when the new list names them again, and the loop below
  // rebuilds them. Example: a project has roles 3, 5 and 9, with 9 in the trash, and the list is
  // {5, 2}. Links 3 and 5 go and 9 stays; then 5 is written at position 0 and 2 at position 1. The
  // kept link 9 holds its old position, so positions in this table need not be unique within a
  // project.
  conn.prepare(
          "DELETE FROM project_roles WHERE project_id = ? AND user_id = ? AND role_id NOT IN "
          "(SELECT id FROM roles WHERE user_id = ? AND trash_id IS NOT NULL)")
      .bind_all(project_id, user_id, user_id)
      .run();
  // The index in the list becomes the position. The ids are dereferenced after parsing without a
  // test, so callers must pass them through check_role_ids first, as create_project and
  // update_project do.
  for (std::size_t i = 0; i < ids.size(); ++i) {
    // If the pair already exists, the link moves to the new position instead of failing. The list
    // {4, 4} therefore ends as one link at position 1.
    conn.prepare(
            "INSERT INTO project_roles (user_id, project_id, role_id, position) VALUES (?, ?, ?, ?) "
            "ON CONFLICT (project_id, role_id) DO UPDATE SET position = excluded.position")
        .bind_all(user_id, project_id, *parseRecordId(ids[i]), static_cast<std::int64_t>(i))
        .run();
  }
}

}  // namespace

Result<std::vector<Project>> SqliteAreaRepository::list_projects(std::int64_t user_id) {
  return guarded([&]() -> Result<std::vector<Project>> {
    // A read transaction keeps everything that load_projects reads on one state of the database,
    // however many queries it takes.
    Transaction tx(db_, Transaction::Kind::read);
    auto projects = load_projects(tx.connection(), user_id);
    tx.commit();
    return projects;
  });
}

Result<Project> SqliteAreaRepository::find_project(std::int64_t user_id, const std::string& id) {
  return guarded([&]() -> Result<Project> {
    auto key = parseRecordId(id);
    if (!key) return std::unexpected(StoreError::not_found());
    Transaction tx(db_, Transaction::Kind::read);
    auto found = load_projects(tx.connection(), user_id, *key);
    // Committed before the test for an empty result, so the read transaction ends the same way
    // whether or not the project exists.
    tx.commit();
    if (found.empty()) return std::unexpected(StoreError::not_found());
    return std::move(found.front());
  });
}

Result<Project> SqliteAreaRepository::create_project(std::int64_t user_id,
                                                              const domain::CheckedProject& project) {
  return guarded([&]() -> Result<Project> {
    Transaction tx(db_, user_id);
    auto& conn = tx.connection();
    // Roles are checked before the name, so a request that fails both reports the role error. Both
    // checks come before the first write.
    if (auto roles = check_role_ids(conn, user_id, project.roleIds, "roleIds"); !roles) {
      return std::unexpected(roles.error());
    }
    // The comparison uses name.key, not the text shown to the user. A new project has no row of
    // its own to leave out, hence the empty last argument.
    if (name_taken(conn, "projects", user_id, project.name.key, std::nullopt)) return name_conflict();
    // Holds at most one value, the highest sort_order, which nextSortOrder takes as its starting
    // point; it stays empty for the user's first project.
    std::vector<double> last;
    {
      // Trashed projects count too, as there is no trash_id filter: with live projects at 1 and 2
      // and a trashed one at 3, the value is 3. MAX over no rows still returns one row, holding
      // NULL, so the null test is needed as well as step().
      auto st = conn.prepare("SELECT MAX(sort_order) FROM projects WHERE user_id = ?");
      st.bind(1, user_id);
      if (st.step() && !st.is_null(0)) last.push_back(st.real(0));
    }
    const std::string now = domain::utcTimestamp(now_seconds());
    conn.prepare(
            "INSERT INTO projects (user_id, name, name_key, description, is_paused, started_at, completed_at, "
            "sort_order, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
        .bind_all(user_id, project.name.text, project.name.key, project.description, project.isPaused,
                  project.startedAt.key(),
                  project.completedAt ? std::optional(project.completedAt->key()) : std::nullopt,
                  domain::nextSortOrder(last), now, now)
        .run();
    // Must be read before write_roles, whose own inserts can change the connection's last insert
    // id.
    const std::int64_t id = conn.last_insert_id();
    write_roles(conn, user_id, id, project.roleIds);
    // Loaded after write_roles so that the returned project includes its role links.
    auto created = load_projects(conn, user_id, id);
    tx.commit();
    return std::move(created.front());
  });
}

Result<Project> SqliteAreaRepository::update_project(std::int64_t user_id, const std::string& id,
                                                              const domain::CheckedProject& project) {
  return guarded([&]() -> Result<Project> {
    auto key = parseRecordId(id);
    if (!key) return std::unexpected(StoreError::not_found());
    Transaction tx(db_, user_id);
    auto& conn = tx.connection();
    if (!live_project(conn, user_id, *key)) return std::unexpected(StoreError::not_found());
    if (auto roles = check_role_ids(conn, user_id, project.roleIds, "roleIds"); !roles) {
      return std::unexpected(roles.error());
    }
    // Passes the project's own key so that saving it under its present name is not reported as a
    // conflict.
    if (name_taken(conn, "projects", user_id, project.name.key, *key)) return name_conflict();
    // sort_order is not set here, so an edit keeps the project's place; reorder_projects changes
    // it.
    conn.prepare(
            "UPDATE projects SET name = ?, name_key = ?, description = ?, is_paused = ?, started_at = ?, "
            "completed_at = ?, updated_at = ? WHERE id = ? AND user_id = ?")
        .bind_all(project.name.text, project.name.key, project.description, project.isPaused,
                  project.startedAt.key(),
                  project.completedAt ? std::optional(project.completedAt->key()) : std::nullopt,
                  domain::utcTimestamp(now_seconds()), *key, user_id)
        .run();
    write_roles(conn, user_id, *key, project.roleIds);
    auto updated = load_projects(conn, user_id, *key);
    tx.commit();
    return std::move(updated.front());
  });
}

Result<void> SqliteAreaRepository::reorder_projects(std::int64_t user_id, const std::vector<std::string>& ids) {
  return guarded([&]() -> Result<void> {
    Transaction tx(db_, user_id);
    auto& conn = tx.connection();
    // The live projects with their present sort_order, against which the requested ids are judged.
    // They are read in the writing transaction, so the set can't change before the new positions
    // are stored.
    std::vector<std::pair<std::string, double>> current;
    {
      auto st = conn.prepare("SELECT id, sort_order FROM projects WHERE user_id = ? AND trash_id IS NULL");
      st.bind(1, user_id);
      while (st.step()) current.emplace_back(std::to_string(st.int64(0)), st.real(1));
    }
    auto order = domain::reorderProjects(ids, current);
    // The error's field and sentence are passed on to the caller. No row has been written at this
    // point.
    if (!order) return std::unexpected(StoreError::invalid(order.error().field, domain::sentence(order.error())));
    const std::string now = domain::utcTimestamp(now_seconds());
    // Writes just the pairs that reorderProjects returned. Their ids are dereferenced after
    // parsing, so each must be a valid record id.
    for (const auto& [project, position] : *order) {
      conn.prepare("UPDATE projects SET sort_order = ?, updated_at = ? WHERE id = ? AND user_id = ?")
          .bind_all(position, now, *parseRecordId(project), user_id)
          .run();
    }
    tx.commit();
    return {};
  });
}

Result<void> SqliteAreaRepository::delete_project(std::int64_t user_id, const std::string& id) {
  return guarded([&]() -> Result<void> {
    auto key = parseRecordId(id);
    if (!key) return std::unexpected(StoreError::not_found());
    Transaction tx(db_, user_id);
    auto& conn = tx.connection();
    // Serves both as the test that the project exists and as the source of the title for its trash
    // entry.
    const auto name = live_name(conn, "projects", user_id, *key);
    if (!name) return std::unexpected(StoreError::not_found());
    std::vector<domain::Linked> tasks, notes;
    {
      // Tasks already in the trash are left out, so they keep the trash entry they were deleted
      // with.
      auto st = conn.prepare("SELECT id FROM tasks WHERE user_id = ? AND project_id = ? AND trash_id IS NULL");
      st.bind_all(user_id, *key);
      while (st.step()) tasks.push_back(domain::Linked{std::to_string(st.int64(0)), {}, {}, id});
    }
    {
      // The same rule holds for notes. Their ids are read as text, while task ids are integers
      // turned into text.
      auto st = conn.prepare("SELECT id FROM notes WHERE user_id = ? AND project_id = ? AND trash_id IS NULL");
      st.bind_all(user_id, *key);
      while (st.step()) notes.push_back(domain::Linked{st.text(0), {}, {}, id});
    }
    // The id text given here is the same string stored in each Linked above, so the two match
    // exactly.
    const auto cascade = domain::cascadeOfProject(id, tasks, notes);
    const auto trash_id =
        insert_trash(conn, user_id, "project", id, domain::trashTitle(domain::TrashKind::Project, *name));
    conn.prepare("UPDATE projects SET trash_id = ? WHERE id = ? AND user_id = ?").bind_all(trash_id, *key, user_id).run();
    // The project, its tasks and its notes share one trash entry. If the new entry has id 40, 40
    // is written to the project and passed along for both lists, which ties them together as one
    // deletion.
    trash_along(conn, "tasks", user_id, trash_id, cascade.taskIds);
    trash_along(conn, "notes", user_id, trash_id, cascade.noteIds);
    tx.commit();
    return {};
  });
}

}  // namespace orbela::store::areas_sqlite
