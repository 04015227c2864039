// The helpers the AreaRepository's source files share.
#include <initializer_list>
#include <stdexcept>

#include "store/clock.hpp"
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

bool name_taken(Tx& tx, std::string_view table, std::int64_t user_id, const std::string& name_key,
                std::optional<std::int64_t> except_id) {
  if (!one_of(table, {"roles", "projects", "tags"})) throw std::logic_error("name_taken: unexpected table");
  // `table` is one of three fixed names chosen by this file's callers, never outside input.
  return !tx.exec("SELECT 1 FROM " + std::string(table) +
                      " WHERE user_id = $1 AND name_key = $2 AND trash_id IS NULL AND id IS DISTINCT FROM $3::bigint",
                  user_id, name_key, except_id)
              .empty();
}

std::int64_t insert_trash(Tx& tx, std::int64_t user_id, std::string_view kind, const std::string& record_id,
                          const std::string& title) {
  return tx.exec("INSERT INTO trash (user_id, kind, record_id, title, deleted_at) "
                 "VALUES ($1, $2, $3, $4, $5) RETURNING id",
                 user_id, kind, record_id, title, domain::utcTimestamp(now_seconds()))[0]
      .int64(0);
}

std::optional<std::string> live_name(Tx& tx, std::string_view table, std::int64_t user_id, std::int64_t key) {
  if (!one_of(table, {"roles", "projects", "tags"})) throw std::logic_error("live_name: unexpected table");
  auto rows = tx.exec("SELECT name FROM " + std::string(table) + " WHERE id = $1 AND user_id = $2 AND trash_id IS NULL",
                      key, user_id);
  if (rows.empty()) return std::nullopt;
  return rows[0].text(0);
}

}  // namespace orbela::store::sql::areas
