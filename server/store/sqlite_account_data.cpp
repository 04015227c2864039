/*
 * Builds the SQLite account data repository behind its abstract interface; it keeps only a
 * reference to db, which has to outlive it.
 */
#include "store/sqlite_account_data.hpp"

namespace orbela::store {

namespace {

class SqliteAccountDataRepository final : public AccountDataRepository {
 public:
  explicit SqliteAccountDataRepository(Database& db) : db_(db) {}

 private:
  [[maybe_unused]] Database& db_;
};

}  // namespace

std::unique_ptr<AccountDataRepository> make_sqlite_account_data_repository(Database& db) { return std::make_unique<SqliteAccountDataRepository>(db); }

}  // namespace orbela::store
