// The TaskRepository of both databases.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "store/sql/db.hpp"
#include "store/tasks.hpp"

namespace orbela::store::sql {

std::unique_ptr<TaskRepository> make_task_repository(Db& db);

// Creates the tasks of the user's due reminders (`today` a date key, `now` the moment in seconds) that were not
// created before. Reads first and writes only when something is missing, so that listing stays a read.
Result<void> ensure_reminders(Db& db, std::int64_t user_id, const std::string& today, std::int64_t now);

}  // namespace orbela::store::sql
