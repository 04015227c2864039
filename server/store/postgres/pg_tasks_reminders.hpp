// Reminder tasks of dates on PostgreSQL: created on demand, once per reminder and occurrence year.
#pragma once

#include <cstdint>
#include <string>

#include "store/postgres/pg.hpp"
#include "store/store.hpp"

namespace orbela::store {

// Creates the tasks of the user's due reminders (`today` a date key) that were not created before. Reads first
// and writes only when something is missing, so that listing stays a read.
Result<void> pg_ensure_reminders(pg::Pool& pool, std::int64_t user_id, const std::string& today);

}  // namespace orbela::store
