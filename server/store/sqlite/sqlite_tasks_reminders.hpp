// Reminder tasks of dates: created on demand, once per reminder and occurrence year.
#pragma once

#include <cstdint>
#include <string>

#include "store/sqlite/sqlite.hpp"
#include "store/store.hpp"

namespace orbela::store {

// Creates the tasks of the user's due reminders (`today` a date key) that were not created before. Reads first
// and takes the writer lock only when something is missing, so that listing stays a read.
Result<void> ensure_reminders(Database& db, std::int64_t user_id, const std::string& today);

}  // namespace orbela::store
