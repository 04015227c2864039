// Calendar files into an import plan: events become tasks with their bindings (a rule keeps its hidden and moved
// occurrences; the one-off occurrences of one series, by UID, one task), to-dos become tasks (done, due date,
// priority), and categories become tags.
#pragma once

#include <string_view>

#include "app/exchange/exchange.hpp"
#include "dav/ical/ical.hpp"

namespace orbela::app {

// What the reader made of the file, as a plan. Parts Orbela cannot hold are left out with a warning.
ImportDocument planFromCalendar(const ical::CalendarFile& file, domain::Date today, std::string_view now);

}  // namespace orbela::app
