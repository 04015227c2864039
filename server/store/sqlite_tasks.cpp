/*
 * Builds the SQLite task repository; the concrete class stays private to the anonymous namespace,
 * and db is borrowed, so it has to outlive the repository.
 */
#include "store/sqlite_tasks.hpp"

namespace orbela::store {

namespace {

class SqliteTaskRepository final : public TaskRepository {
 public:
  explicit SqliteTaskRepository(Database& db) : db_(db) {}

  Result<void> ensure_reminder_tasks(std::int64_t /*user_id*/, const std::string& /*today*/) override { return {}; }

 private:
  [[maybe_unused]] Database& db_;
};

}  // namespace

std::unique_ptr<TaskRepository> make_sqlite_task_repository(Database& db) { return std::make_unique<SqliteTaskRepository>(db); }

}  // namespace orbela::store
