/*
 * Turns a moment into this machine's calendar date and lets a date sent by the caller take its
 * place.
 */
#include "api/today.hpp"

#include <ctime>
#include <optional>

namespace orbela::api {

domain::Date local_date(std::int64_t now) {
  std::time_t t = static_cast<std::time_t>(now);
  std::tm tm{};
  localtime_r(&t, &tm);
  // tm counts years from 1900 and months from 0, hence the two additions.
  return domain::Date::fromCivil(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday).value_or(domain::utcDateOf(now));
}

domain::Result<domain::Date> caller_today(std::string_view header, std::int64_t now) {
  return domain::clientToday(header.empty() ? std::nullopt : std::optional(header), local_date(now));
}

}  // namespace orbela::api
