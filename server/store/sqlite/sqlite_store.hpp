// The SQLite implementation of Store: the database file, with each thread's connection and the one writer lock
// (store/sqlite/sqlite.hpp), under the shared store of store/sql/store.hpp.
#pragma once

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

  // From memory after the first read (Database::data_version).
  Result<std::int64_t> data_version(std::int64_t user_id) override;
};

}  // namespace orbela::store
