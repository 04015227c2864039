// The PostgreSQL store: what the service needs to open it; the rest of store/postgres/ is its implementation.
#pragma once

#include <cstddef>
#include <expected>
#include <memory>
#include <string>

#include "store/attempts.hpp"
#include "store/store.hpp"

namespace orbela::store {

// Whether `database` names a PostgreSQL database (a postgresql:// or postgres:// URL).
bool is_postgres_url(const std::string& database);

// Connects to the database at `url` with a pool of up to `pool_size` connections and brings its schema up to
// date (several nodes starting at once apply each migration once). The message of a failure never holds the
// URL's password.
std::expected<std::unique_ptr<Store>, std::string> open_postgres_store(const std::string& url, std::size_t pool_size);

// The failed-attempt counters of a PostgreSQL store, kept in its database and so shared by every node; empty for
// any other store.
AttemptCounterFactory postgres_attempt_counters(Store& store);

}  // namespace orbela::store
