// The helpers the AreaRepository's source files share.
#include <algorithm>
#include <initializer_list>
#include <stdexcept>

#include "store/linked_ids.hpp"
#include "store/sql/areas.hpp"

namespace orbela::store::sql::areas {

namespace {
bool one_of(std::string_view table, std::initializer_list<std::string_view> names) {
  for (auto n : names) {
    if (n == table) return true;
  }
  return false;
}
}  // namespace

bool is_users_role(Tx& tx, std::int64_t user_id, std::string_view id) {
  auto role = parseRecordId(id);
  if (!role) return false;
  // Tests ownership only and not trash_id, so a role in the trash still counts as the user's.
  return !tx.exec("SELECT 1 FROM roles WHERE id = $1 AND user_id = $2", *role, user_id).empty();
}

Result<void> check_role_id(Tx& tx, std::int64_t user_id, const std::optional<std::string>& id,
                           const std::string& field) {
  // A missing id passes, which makes the field optional. An id that does not parse and one that
  // belongs to another user give the same message.
  if (id && !is_users_role(tx, user_id, *id)) {
    return std::unexpected(StoreError::invalid(field, field + " does not name one of your roles."));
  }
  return {};
}

Result<void> check_role_ids(Tx& tx, std::int64_t user_id, const std::vector<std::string>& ids, std::string_view field) {
  // Stops at the first bad entry and names its place: for "4", "x" with role 4 owned, the error is
  // built for index 1. An empty list passes.
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (auto r = check_role_id(tx, user_id, ids[i], element_field(field, i)); !r) return r;
  }
  return {};
}

bool name_taken(Tx& tx, std::string_view table, std::int64_t user_id, const std::string& name_key,
                std::optional<std::int64_t> except_id) {
  // A table name cannot be bound as a parameter, so it is joined into the SQL text. Any other name
  // is a mistake in the calling code, hence an exception and not a StoreError. In the query, IS
  // DISTINCT FROM treats null as a plain value: without except_id every row is compared, while
  // with 5 row 5 is skipped, so a record may keep its own name. Names held by rows in the trash
  // count as free.
  if (!one_of(table, {"roles", "projects", "tags"})) throw std::logic_error("name_taken: unexpected table");
  // `table` is one of three fixed names chosen by this file's callers, never outside input.
  return !tx.exec("SELECT 1 FROM " + std::string(table) +
                      " WHERE user_id = $1 AND name_key = $2 AND trash_id IS NULL AND id IS DISTINCT FROM $3::bigint",
                  user_id, name_key, except_id)
              .empty();
}

std::int64_t insert_trash(Tx& tx, std::int64_t user_id, std::string_view kind, const std::string& record_id,
                          const std::string& title, const std::string& now) {
  // Returns the new entry's id, which callers then write into trash_id of each record that the
  // delete covers.
  return tx
      .exec(
          "INSERT INTO trash (user_id, kind, record_id, title, deleted_at) "
          "VALUES ($1, $2, $3, $4, $5) RETURNING id",
          user_id, kind, record_id, title, now)[0]
      .int64(0);
}

std::optional<std::string> live_name(Tx& tx, std::string_view table, std::int64_t user_id, std::int64_t key) {
  if (!one_of(table, {"roles", "projects", "tags"})) throw std::logic_error("live_name: unexpected table");
  auto rows = tx.exec("SELECT name FROM " + std::string(table) + " WHERE id = $1 AND user_id = $2 AND trash_id IS NULL",
                      key, user_id);
  // Callers use this as their existence test too: a missing row, another user's row and one in the
  // trash all give nullopt.
  if (rows.empty()) return std::nullopt;
  return rows[0].text(0);
}

void trash_along(Tx& tx, std::string_view table, std::int64_t user_id, std::int64_t trash_id,
                 const std::vector<std::string>& ids) {
  if (!one_of(table, {"tasks", "projects", "ambitions", "notes"}))
    throw std::logic_error("trash_along: unexpected table");
  // The last condition leaves alone a record that is already in the trash, so it keeps the id of
  // the entry it went in with.
  const std::string sql =
      "UPDATE " + std::string(table) + " SET trash_id = $1 WHERE id = $2 AND user_id = $3 AND trash_id IS NULL";
  const bool text_ids = table == "notes";  // notes carry the client's UUIDs
  for (const auto& id : ids) {
    if (text_ids) {
      tx.exec(sql, trash_id, id, user_id);
    } else {
      tx.exec(sql, trash_id, stored_key(id), user_id);
    }
  }
}

std::vector<Project> load_projects(Tx& tx, std::int64_t user_id, std::optional<std::int64_t> only_id) {
  std::vector<Project> out;
  // The id breaks ties between equal sort_order values, which keeps the order stable from call to
  // call.
  for (const auto& row :
       tx.exec("SELECT id, name, description, is_paused, started_at, completed_at, sort_order FROM projects "
               "WHERE user_id = $1 AND trash_id IS NULL AND ($2::bigint IS NULL OR id = $2) ORDER BY sort_order, id",
               user_id, only_id)) {
    Project p;
    p.id = row.id(0);
    p.name = row.text(1);
    p.description = row.optional_text(2);
    p.is_paused = row.int64(3) != 0;
    p.started_at = row.text(4);
    p.completed_at = row.optional_text(5);
    p.sort_order = row.real(6);
    out.push_back(std::move(p));
  }
  // Without projects there is nothing to attach roles to, so the second query is skipped.
  if (out.empty()) return out;
  // The join leaves out roles in the trash, and the order by position means that push_back below
  // builds role_ids in the stored order.
  for (const auto& row :
       tx.exec("SELECT pr.project_id, pr.role_id FROM project_roles pr JOIN roles r ON r.id = pr.role_id "
               "WHERE pr.user_id = $1 AND r.trash_id IS NULL AND ($2::bigint IS NULL OR pr.project_id = $2) "
               "ORDER BY pr.project_id, pr.position",
               user_id, only_id)) {
    const std::string project = row.id(0);
    auto it = std::find_if(out.begin(), out.end(), [&](const Project& p) { return p.id == project; });
    // The link query does not look at the project's own trash state, so it can return links of
    // projects that were not loaded. Those find no match and are dropped.
    if (it != out.end()) it->role_ids.push_back(row.id(1));
  }
  return out;
}

}  // namespace orbela::store::sql::areas

namespace orbela::store::sql {

std::unique_ptr<store::AreaRepository> make_area_repository(Db& db) { return std::make_unique<AreaRepository>(db); }

}  // namespace orbela::store::sql
