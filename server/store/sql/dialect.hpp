// The few places where the two databases want different SQL for the same statement. Each helper returns a piece
// of SQL for the Tx's dialect, built from names chosen by the repositories, never from outside text.
#pragma once

#include <string>
#include <string_view>

#include "store/sql/db.hpp"

namespace orbela::store::sql::dialect {

// A join whose tables SQLite's planner must take in the order written (its CROSS JOIN); a plain JOIN elsewhere.
inline const char* ordered_join(Dialect d) { return d == Dialect::sqlite ? "CROSS JOIN" : "JOIN"; }

}  // namespace orbela::store::sql::dialect
