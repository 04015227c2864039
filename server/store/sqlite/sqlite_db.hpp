// The SQLite side of store/sql/db.hpp: bodies run on the calling thread's connection, writes behind the one
// writer lock (Transaction::Kind::write), and SQLite's failures become the store's errors.
#pragma once

#include "store/sql/db.hpp"
#include "store/sqlite/sqlite.hpp"

namespace orbela::store {

class SqliteDb final : public sql::Db {
 public:
  explicit SqliteDb(Database& db) : db_(db) {}
  sql::Dialect dialect() const override { return sql::Dialect::sqlite; }

 protected:
  std::optional<StoreError> run(const sql::RunOptions& options, const std::function<bool(sql::Tx&)>& body) override;

 private:
  Database& db_;
};

}  // namespace orbela::store
