// Reading tasks with their links, bindings and rules out of SQLite, shared by the task repository's files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "domain/lists.hpp"
#include "domain/task.hpp"
#include "domain/record_id.hpp"
#include "store/sqlite/sqlite.hpp"
#include "store/store.hpp"

namespace orbela::store::task_rows {

// "SELECT <task columns> FROM tasks t LEFT JOIN <live life role> LEFT JOIN <live project> "; append the rest
// (JOINs on t, then WHERE ... ORDER BY t.id). read_task reads a row of it.
extern const std::string kSelectTasks;
domain::Task read_task(const Statement& st);

// Tasks read so far, by id.
struct Loaded {
  std::vector<domain::Task> tasks;
  std::unordered_map<std::int64_t, std::size_t> index;

  void add(domain::Task task);
  domain::Task* find(std::int64_t id);
  // "[1,2,3]": the ids for `IN (SELECT value FROM json_each(?))`.
  std::string id_array() const;
};

// Runs a statement built on kSelectTasks (already bound) and collects its rows.
void read_tasks(Statement& st, Loaded& out);

// Fills in the live role and tag links, every rule and the bindings of the loaded tasks: all of them, or only
// those dated in `window` or standing for an occurrence in it.
void load_details(Connection& conn, std::int64_t user_id, Loaded& loaded,
                  std::optional<domain::DateRange> window = std::nullopt);

// A live task of the user with everything (all bindings, hidden markers included); not_found otherwise.
Result<domain::Task> load_task(Connection& conn, std::int64_t user_id, std::int64_t task_id);

domain::CalendarBinding read_binding(const Statement& st, int first_column);
domain::BindingRepeat read_repeat(const Statement& st, int first_column);
// Columns read by read_binding / read_repeat, without the table's alias.
extern const char* const kBindingColumns;
extern const char* const kRepeatColumns;


}  // namespace orbela::store::task_rows
