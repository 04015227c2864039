// The SQLite implementation of Store: the database file, with each thread's connection and the one writer lock
// (store/sqlite/sqlite.hpp), under the shared store of store/sql/store.hpp.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "store/sql/store.hpp"
#include "store/sqlite/sqlite.hpp"
#include "store/sqlite/sqlite_db.hpp"

namespace orbela::store {

namespace sqlite_detail {
// The database, opened before the store that runs on it.
struct Opened {
  explicit Opened(const std::string& path) : database(path), runner(database) {}
  Database database;
  SqliteDb runner;
};
}  // namespace sqlite_detail

class SqliteStore final : private sqlite_detail::Opened, public sql::SqlStore {
 public:
  explicit SqliteStore(const std::string& path);

  Database& database() { return Opened::database; }
};

// Runs `body`, turning SQLite failures into internal store errors and constraint failures (a race that the
// checks before the write lost) into conflicts. The database's own message is logged, never answered.
template <typename F>
auto guarded(F&& body) -> decltype(body()) {
  try {
    return body();
  } catch (const SqliteError& e) {
    if (!e.is_constraint()) return std::unexpected(StoreError::internal(e.what()));
    std::fprintf(stderr, "orbela-server: constraint failed: %s\n", e.what());
    return std::unexpected(StoreError::conflict("The change conflicts with what is already stored."));
  }
}

}  // namespace orbela::store
