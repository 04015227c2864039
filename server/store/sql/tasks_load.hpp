// Reading tasks with their links, bindings and rules, shared by the task, area (tag items) and reminder code.
// Every statement here is parameterised and scoped to the user id it is given.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "domain/lists.hpp"
#include "domain/record_id.hpp"
#include "domain/task.hpp"
#include "store/sql/db.hpp"
#include "store/store.hpp"

namespace orbela::store::sql::task_rows {

// "SELECT <task columns> FROM tasks t LEFT JOIN <live life role> LEFT JOIN <live project> "; append the rest
// (JOINs on t, then WHERE ... ORDER BY t.id). read_task reads a row of it.
extern const std::string kSelectTasks;
domain::Task read_task(const Row& row);

// Tasks read so far, by id.
struct Loaded {
  std::vector<domain::Task> tasks;
  std::unordered_map<std::int64_t, std::size_t> index;

  void add(domain::Task task);
  domain::Task* find(std::int64_t id);
  // The ids, for dialect::in_ids.
  IdList ids() const;
};

void read_tasks(const Rows& rows, Loaded& out);

// Fills in the live role and tag links, every rule and the bindings of the loaded tasks: all of them, or only
// those dated in `window` or standing for an occurrence in it.
void load_details(Tx& tx, std::int64_t user_id, Loaded& loaded, std::optional<domain::DateRange> window = std::nullopt);

// A live task of the user with everything (all bindings, hidden markers included); not_found otherwise.
Result<domain::Task> load_task(Tx& tx, std::int64_t user_id, std::int64_t task_id);

domain::CalendarBinding read_binding(const Row& row, int first_column);
domain::BindingRepeat read_repeat(const Row& row, int first_column);
// Columns read by read_binding / read_repeat, without the table's alias.
extern const char* const kBindingColumns;
extern const char* const kRepeatColumns;

}  // namespace orbela::store::sql::task_rows
