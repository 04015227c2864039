/*
 * Builds the store over one SQLite database: the constructor hands the same db_ to each
 * repository, and the opener runs the migrations before the caller gets the store, reporting
 * failures as error strings.
 */
#include "store/sqlite/sqlite_store.hpp"

#include "store/sqlite/migrations.hpp"
#include "store/sqlite/open.hpp"
#include "store/sqlite/sqlite_account_repositories.hpp"
#include "store/sqlite/sqlite_areas.hpp"
#include "store/sqlite/sqlite_notes.hpp"
#include "store/sqlite/sqlite_tasks.hpp"

namespace orbela::store {

SqliteStore::SqliteStore(const std::string& path)
    : db_(path),
      tasks_(make_sqlite_task_repository(db_)),
      areas_(make_sqlite_area_repository(db_)),
      notes_(make_sqlite_note_repository(db_)),
      trash_(make_sqlite_trash_repository(db_)),
      onboarding_(make_sqlite_onboarding_repository(db_)),
      api_keys_(make_sqlite_api_key_repository(db_)),
      feedback_(make_sqlite_feedback_repository(db_)) {}

std::expected<std::unique_ptr<Store>, std::string> open_sqlite_store(const std::string& path) {
  try {
    auto store = std::make_unique<SqliteStore>(path);
    // Declared after `store`, so when a migration fails the lock is released before the database
    // that owns it is destroyed.
    std::lock_guard lock(store->database().writer());
    auto applied = migrate(store->database().connection(), embedded_migrations());
    if (!applied) return std::unexpected(applied.error());
    return store;
  } catch (const SqliteError& e) {
    return std::unexpected(std::string(e.what()));
  }
}

}  // namespace orbela::store
