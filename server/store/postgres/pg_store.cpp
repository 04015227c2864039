#include "store/postgres/pg_store.hpp"

#include <cstdio>

#include "store/postgres/open.hpp"

namespace orbela::store {

PostgresStore::PostgresStore(std::unique_ptr<pg::Pool> pool) : Opened(std::move(pool)), SqlStore(runner) {}

bool is_postgres_url(const std::string& database) {
  return database.starts_with("postgresql://") || database.starts_with("postgres://");
}

std::expected<std::unique_ptr<Store>, std::string> open_postgres_store(const std::string& url, std::size_t pool_size) {
  const std::string shown = pg::redact_url(url);
  try {
    auto pool = std::make_unique<pg::Pool>(url, pool_size);
    auto applied = pg::migrate(*pool, pg::embedded_migrations());
    if (!applied) return std::unexpected("PostgreSQL database " + shown + ": " + applied.error());
    return std::make_unique<PostgresStore>(std::move(pool));
  } catch (const std::exception& e) {
    return std::unexpected("PostgreSQL database " + shown + ": " + e.what());
  }
}

}  // namespace orbela::store
