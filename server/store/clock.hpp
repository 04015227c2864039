// Wall-clock helpers shared by the store and the auth layer: Unix seconds and ISO 8601 UTC timestamps.
#pragma once

#include <cstdint>
#include <string>

namespace orbela::store {

std::int64_t now_seconds();
// "2026-03-01T08:15:00Z"
std::string iso_timestamp(std::int64_t unix_seconds);

}  // namespace orbela::store
