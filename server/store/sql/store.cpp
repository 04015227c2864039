/*
 * Wires one Db into every repository a store hands out, so they all work on the same database.
 */
#include "store/sql/store.hpp"

#include "store/sql/areas.hpp"
#include "store/sql/calendars.hpp"
#include "store/sql/exchange.hpp"
#include "store/sql/notes.hpp"
#include "store/sql/tasks.hpp"

namespace orbela::store::sql {

// Members are built in the order the class declares them, whatever the order here; if a factory
// throws, the repositories already made are freed.
SqlStore::SqlStore(Db& db)
    : db_(db),
      tasks_(make_task_repository(db)),
      areas_(make_area_repository(db)),
      notes_(make_note_repository(db)),
      trash_(make_trash_repository(db)),
      onboarding_(make_onboarding_repository(db)),
      api_keys_(make_api_key_repository(db)),
      feedback_(make_feedback_repository(db)),
      sessions_(make_session_repository(db)),
      calendars_(make_calendar_repository(db)),
      exchange_(make_exchange_repository(db)) {}

}  // namespace orbela::store::sql
