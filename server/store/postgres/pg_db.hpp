// The PostgreSQL side of store/sql/db.hpp: bodies run through pg::read / pg::read_one / pg::write on the node's
// pool, with their retries, isolation and error convention (store/postgres/pg.hpp).
#pragma once

#include "store/postgres/pg.hpp"
#include "store/sql/db.hpp"

namespace orbela::store {

class PgDb final : public sql::Db {
 public:
  explicit PgDb(pg::Pool& pool) : pool_(pool) {}
  sql::Dialect dialect() const override { return sql::Dialect::postgres; }

 protected:
  std::optional<StoreError> run(const sql::RunOptions& options, const std::function<bool(sql::Tx&)>& body) override;

 private:
  pg::Pool& pool_;
};

}  // namespace orbela::store
