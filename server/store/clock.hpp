// The service's one clock: Unix seconds now. The dispatcher reads it once per request and hands the moment to the
// application layer; the store and the sign-in service read it for the times they keep. Timestamps are written
// with domain::utcTimestamp.
#pragma once

#include <cstdint>

#include "domain/date.hpp"

namespace orbela::store {

std::int64_t now_seconds();

}  // namespace orbela::store
