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
};

}  // namespace orbela::store
