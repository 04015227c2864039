// Numbered schema migrations. The files store/migrations/NNNN_name.sql are compiled into the binary in order
// and applied at start, each in its own transaction, tracked in the schema_version table.
#pragma once

#include <expected>
#include <string>
#include <vector>

#include "store/sqlite/sqlite.hpp"

namespace orbela::store {

struct Migration {
  int version;
  const char* name;
  const char* sql;
};

// The migrations built into this binary, in ascending version order.
const std::vector<Migration>& embedded_migrations();

// Applies every migration newer than the database's version. Returns the versions applied, or a message naming
// the migration that failed (nothing of it is kept). A database newer than the binary is refused.
std::expected<std::vector<int>, std::string> migrate(Connection& conn, const std::vector<Migration>& migrations);

}  // namespace orbela::store
