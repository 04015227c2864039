// The repository of tasks, their calendar bindings and repeat rules, the week and role lists, reminder tasks of dates.
// Every method takes the signed-in user's id and touches only that user's records.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "store/store.hpp"

namespace orbela::store {

class TaskRepository {
 public:
  virtual ~TaskRepository() = default;

  // Creates the reminder tasks of the user's dates that are due by `today` (a date key) and were not created
  // before: exactly once per reminder and year, however often it is called. Every request that lists tasks or
  // dates calls it first.
  virtual Result<void> ensure_reminder_tasks(std::int64_t user_id, const std::string& today) = 0;
};

}  // namespace orbela::store
