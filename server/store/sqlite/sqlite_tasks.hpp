// The SQLite implementation of TaskRepository.
#pragma once

#include <memory>

#include "store/sqlite/sqlite.hpp"
#include "store/tasks.hpp"

namespace orbela::store {

std::unique_ptr<TaskRepository> make_sqlite_task_repository(Database& db);

}  // namespace orbela::store
