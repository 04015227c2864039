// The calendar repository over the one database layer.
#pragma once

#include <memory>

#include "store/calendars.hpp"
#include "store/sql/db.hpp"

namespace orbela::store::sql {

std::unique_ptr<CalendarRepository> make_calendar_repository(Db& db);

}  // namespace orbela::store::sql
