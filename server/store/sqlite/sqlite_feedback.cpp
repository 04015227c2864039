/*
 * Stores a feedback message as one row stamped with the current time, in a write transaction of
 * its own, and hands the repository out behind its interface through the factory at the end. It
 * keeps a reference to the Database, which must outlive it.
 */
#include "store/sqlite/sqlite_account_repositories.hpp"

#include "store/clock.hpp"
#include "store/sqlite/sqlite_store.hpp"

namespace orbela::store {

namespace {

class SqliteFeedbackRepository final : public FeedbackRepository {
 public:
  explicit SqliteFeedbackRepository(Database& db) : db_(db) {}

  Result<void> add_feedback(std::int64_t user_id, const std::string& message) override {
    return guarded([&]() -> Result<void> {
      Transaction tx(db_, Transaction::Kind::write);
      tx.prepare("INSERT INTO feedback (user_id, message, created_at) VALUES (?, ?, ?)")
          .bind_all(user_id, message, domain::utcTimestamp(now_seconds()))
          .run();
      tx.commit();
      return {};
    });
  }

 private:
  Database& db_;
};

}  // namespace

std::unique_ptr<FeedbackRepository> make_sqlite_feedback_repository(Database& db) {
  return std::make_unique<SqliteFeedbackRepository>(db);
}

}  // namespace orbela::store
