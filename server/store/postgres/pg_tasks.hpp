// The PostgreSQL implementation of TaskRepository.
#pragma once

#include <memory>

#include "store/postgres/pg.hpp"
#include "store/tasks.hpp"

namespace orbela::store {

std::unique_ptr<TaskRepository> make_pg_task_repository(pg::Pool& pool);

}  // namespace orbela::store
