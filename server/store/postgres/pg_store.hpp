// The PostgreSQL implementation of Store, for several service nodes on one database: the node's connection pool
// (store/postgres/pg.hpp) under the shared store of store/sql/store.hpp.
#pragma once

#include <memory>

#include "store/postgres/pg.hpp"
#include "store/postgres/pg_db.hpp"
#include "store/sql/store.hpp"

namespace orbela::store {

namespace pg_detail {
// The pool, opened before the store that runs on it.
struct Opened {
  explicit Opened(std::unique_ptr<pg::Pool> p) : pool(std::move(p)), runner(*pool) {}
  std::unique_ptr<pg::Pool> pool;
  PgDb runner;
};
}  // namespace pg_detail

class PostgresStore final : private pg_detail::Opened, public sql::SqlStore {
 public:
  explicit PostgresStore(std::unique_ptr<pg::Pool> pool);

  pg::Pool& pool() { return *Opened::pool; }
};

}  // namespace orbela::store
