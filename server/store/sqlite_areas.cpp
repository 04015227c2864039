/*
 * Builds the SQLite area repository; callers see only AreaRepository, and db has to outlive the
 * object returned.
 */
#include "store/sqlite_areas.hpp"

namespace orbela::store {

namespace {

class SqliteAreaRepository final : public AreaRepository {
 public:
  explicit SqliteAreaRepository(Database& db) : db_(db) {}

 private:
  [[maybe_unused]] Database& db_;
};

}  // namespace

std::unique_ptr<AreaRepository> make_sqlite_area_repository(Database& db) { return std::make_unique<SqliteAreaRepository>(db); }

}  // namespace orbela::store
