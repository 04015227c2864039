// Reading tasks with their links, bindings and rules out of PostgreSQL, shared by the task, area (tag items) and
// note repositories; with the small row helpers those files have in common. Every statement here is parameterised
// and scoped to the user id it is given.
#pragma once

#include <pqxx/pqxx>

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "domain/lists.hpp"
#include "domain/record_id.hpp"
#include "domain/task.hpp"
#include "store/postgres/pg.hpp"
#include "store/store.hpp"

namespace orbela::store::pg_rows {

using Tx = pg::Tx;

inline std::string text(const pqxx::field& f) { return std::string(f.c_str(), f.size()); }
using pg::optional_text;
inline std::int64_t int64(const pqxx::field& f) { return f.as<std::int64_t>(); }
using pg::optional_int64;
inline double real(const pqxx::field& f) { return f.as<double>(); }
// A boolean expression's value (t/f).
inline bool truth(const pqxx::field& f) { return f.as<bool>(); }
// An id column written as the text clients see.
inline std::optional<std::string> optional_id(const pqxx::field& f) {
  if (f.is_null()) return std::nullopt;
  return std::to_string(int64(f));
}
// A write on the data of `user_id`. pg::write advances the account's data version as the transaction's first
// statement, which takes that account's row lock: SQLite kept each repository rule that checks and then writes
// (a name not taken, a linked record alive, the binding already standing for an occurrence, the reminders stored
// before a diff) behind its one writer lock; on PostgreSQL the account row lock orders one user's writes the same
// way across every node, and at READ COMMITTED each later statement sees what the previous writer committed.
// Other users' writes and every read go on meanwhile. Unique constraints with ON CONFLICT still guard the rules
// that must hold whatever the lock (one note per client id, one reminder task per reminder and year).
template <typename F>
auto user_write(pg::Pool& pool, std::int64_t user_id, F&& body) {
  return pg::write(pool, user_id, std::forward<F>(body));
}

}  // namespace orbela::store::pg_rows

namespace orbela::store::pg_task_rows {

using pg_rows::Tx;

// "SELECT <task columns> FROM tasks t LEFT JOIN <live life role> LEFT JOIN <live project> "; append the rest
// (JOINs on t, then WHERE ... ORDER BY t.id). read_task reads a row of it.
extern const std::string kSelectTasks;
domain::Task read_task(const pqxx::row& row);

// Tasks read so far, by id.
struct Loaded {
  std::vector<domain::Task> tasks;
  std::unordered_map<std::int64_t, std::size_t> index;

  void add(domain::Task task);
  domain::Task* find(std::int64_t id);
  // "{1,2,3}": the ids for `= ANY($n::bigint[])`.
  std::string id_array() const;
};

void read_tasks(const pqxx::result& rows, Loaded& out);

// Fills in the live role and tag links, every rule and the bindings of the loaded tasks: all of them, or only
// those dated in `window` or standing for an occurrence in it.
void load_details(Tx& tx, std::int64_t user_id, Loaded& loaded,
                  std::optional<domain::DateRange> window = std::nullopt);

// A live task of the user with everything (all bindings, hidden markers included); not_found otherwise.
Result<domain::Task> load_task(Tx& tx, std::int64_t user_id, std::int64_t task_id);

domain::CalendarBinding read_binding(const pqxx::row& row, int first_column);
domain::BindingRepeat read_repeat(const pqxx::row& row, int first_column);
// Columns read by read_binding / read_repeat, without the table's alias.
extern const char* const kBindingColumns;
extern const char* const kRepeatColumns;

}  // namespace orbela::store::pg_task_rows
