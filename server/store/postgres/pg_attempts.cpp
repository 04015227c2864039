// Failed-attempt counters of a PostgreSQL store, in its attempts table (store/sql/attempts.cpp), so that every
// node on the database counts the same attempts.
#include "store/postgres/open.hpp"
#include "store/postgres/pg_store.hpp"

namespace orbela::store {

AttemptCounterFactory postgres_attempt_counters(Store& store) {
  auto* pg_store = dynamic_cast<PostgresStore*>(&store);
  if (!pg_store) return {};
  return [db = &pg_store->db()](const std::string& scope, int max_failures, std::int64_t window) {
    return sql::make_attempt_counter(*db, scope, max_failures, window);
  };
}

}  // namespace orbela::store
