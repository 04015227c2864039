// The caller's "today", one rule for every endpoint (the REST handlers and the assistant's).
#pragma once

#include <cstdint>
#include <string_view>

#include "domain/date.hpp"

namespace orbela::api {

// This machine's calendar date at `now` (seconds since the epoch).
domain::Date local_date(std::int64_t now);

// The date sent in X-Client-Date (empty: none sent), checked by the date rules, else this machine's date at `now`.
domain::Result<domain::Date> caller_today(std::string_view header, std::int64_t now);

}  // namespace orbela::api
