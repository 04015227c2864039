// The SQLite implementation of Store. Its methods are spread over sqlite_*.cpp files by area; each runs on the
// calling thread's connection, and writes go through Transaction(Kind::write), which holds the one writer lock.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "store/sqlite/sqlite.hpp"
#include "store/api_keys.hpp"
#include "store/feedback.hpp"
#include "store/onboarding.hpp"
#include "store/trash.hpp"
#include "store/areas.hpp"
#include "store/notes.hpp"
#include "store/store.hpp"
#include "store/tasks.hpp"

namespace orbela::store {

class SqliteStore final : public Store {
 public:
  explicit SqliteStore(const std::string& path);

  Database& database() { return db_; }

  TaskRepository& tasks() override { return *tasks_; }
  AreaRepository& areas() override { return *areas_; }
  NoteRepository& notes() override { return *notes_; }
  TrashRepository& trash() override { return *trash_; }
  OnboardingRepository& onboarding() override { return *onboarding_; }
  ApiKeyRepository& api_keys() override { return *api_keys_; }
  FeedbackRepository& feedback() override { return *feedback_; }

  Result<Account> create_account(const NewAccount& account) override;
  Result<Account> find_account(std::int64_t user_id) override;
  Result<Account> find_account_by_key(const std::string& username_key) override;
  Result<std::int64_t> data_version(std::int64_t user_id) override;
  Result<Account> google_account(const std::string& google_sub, const std::string& username,
                                 const std::string& username_key) override;

  Result<void> add_refresh_token(const NewRefreshToken& token) override;
  Result<Rotation> rotate_refresh_token(const std::string& old_hash, NewRefreshToken replacement,
                                        std::int64_t now) override;

  Result<void> record_app_signin(const std::string& challenge, std::int64_t user_id, std::int64_t now,
                                 std::int64_t expires_at) override;
  Result<std::int64_t> redeem_app_signin(const std::string& challenge, std::int64_t now) override;

 private:
  Database db_;
  std::unique_ptr<TaskRepository> tasks_;
  std::unique_ptr<AreaRepository> areas_;
  std::unique_ptr<NoteRepository> notes_;
  std::unique_ptr<TrashRepository> trash_;
  std::unique_ptr<OnboardingRepository> onboarding_;
  std::unique_ptr<ApiKeyRepository> api_keys_;
  std::unique_ptr<FeedbackRepository> feedback_;
};

// Runs `body`, turning SQLite failures into internal store errors and constraint failures (a race that the
// checks before the write lost) into conflicts. The database's own message is logged, never answered.
template <typename F>
auto guarded(F&& body) -> decltype(body()) {
  try {
    return body();
  } catch (const SqliteError& e) {
    if (!e.is_constraint()) return std::unexpected(StoreError::internal(e.what()));
    std::fprintf(stderr, "orbela-server: constraint failed: %s\n", e.what());
    return std::unexpected(StoreError::conflict("The change conflicts with what is already stored."));
  }
}

}  // namespace orbela::store
