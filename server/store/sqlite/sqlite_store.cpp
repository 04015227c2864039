/*
 * Opens the SQLite store, bringing its schema up to date before anyone receives it, and answers
 * data version reads from its Database.
 */
#include "store/sqlite/sqlite_store.hpp"

#include "store/sqlite/migrations.hpp"
#include "store/sqlite/open.hpp"

namespace orbela::store {

// Opened is the first base, so the runner exists before SqlStore takes it.
SqliteStore::SqliteStore(const std::string& path) : Opened(path), SqlStore(runner) {}

Result<std::int64_t> SqliteStore::data_version(std::int64_t user_id) {
  try {
    if (auto version = database().data_version(user_id)) return *version;
    return std::unexpected(StoreError::not_found("no such account"));
  } catch (const SqliteError& e) {
    return std::unexpected(StoreError::internal(e.what()));
  }
}

std::expected<std::unique_ptr<Store>, std::string> open_sqlite_store(const std::string& path) {
  try {
    auto store = std::make_unique<SqliteStore>(path);
    // Held through the migration, so no other writer in this process gets in between.
    std::lock_guard lock(store->database().writer());
    auto applied = migrate(store->database().connection(), embedded_migrations());
    if (!applied) return std::unexpected(applied.error());
    return store;
  } catch (const SqliteError& e) {
    return std::unexpected(std::string(e.what()));
  }
}

}  // namespace orbela::store
