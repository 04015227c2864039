#include "store/postgres/pg_store.hpp"

#include <cstdio>

#include "store/postgres/open.hpp"
#ifdef ORBELA_PG_TASKS
#include "store/postgres/pg_tasks.hpp"
#endif
#ifdef ORBELA_PG_AREAS
#include "store/postgres/pg_areas.hpp"
#endif

namespace orbela::store {

PostgresStore::PostgresStore(std::unique_ptr<pg::Pool> pool) : Opened(std::move(pool)), SqlStore(runner) {
#ifdef ORBELA_PG_TASKS
  tasks_ = make_pg_task_repository(*Opened::pool);
#endif
#ifdef ORBELA_PG_AREAS
  areas_ = make_pg_area_repository(*Opened::pool);
#endif
}

bool is_postgres_url(const std::string& database) {
  return database.starts_with("postgresql://") || database.starts_with("postgres://");
}

std::expected<std::unique_ptr<Store>, std::string> open_postgres_store(const std::string& url, std::size_t pool_size) {
#if !defined(ORBELA_PG_TASKS) || !defined(ORBELA_PG_AREAS)
  (void)pool_size;
  return std::unexpected("PostgreSQL database " + pg::redact_url(url) +
                         ": this build's PostgreSQL store lacks the planning repositories");
#else
  const std::string shown = pg::redact_url(url);
  try {
    auto pool = std::make_unique<pg::Pool>(url, pool_size);
    auto applied = pg::migrate(*pool, pg::embedded_migrations());
    if (!applied) return std::unexpected("PostgreSQL database " + shown + ": " + applied.error());
    return std::make_unique<PostgresStore>(std::move(pool));
  } catch (const std::exception& e) {
    return std::unexpected("PostgreSQL database " + shown + ": " + e.what());
  }
#endif
}

}  // namespace orbela::store
