// The PostgreSQL implementation of Store, for several service nodes on one database. Its methods are spread over
// pg_*.cpp files by area; each is one pg::read / pg::write on the node's connection pool (store/postgres/pg.hpp).
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <string>

#include "store/api_keys.hpp"
#include "store/areas.hpp"
#include "store/feedback.hpp"
#include "store/notes.hpp"
#include "store/onboarding.hpp"
#include "store/postgres/pg.hpp"
#include "store/store.hpp"
#include "store/tasks.hpp"
#include "store/trash.hpp"

namespace orbela::store {

// Owns the connection pool and the repositories built on it. The account and sign-in methods
// belong to this class itself, while planning data, trash, keys and feedback are reached through
// the accessors.
class PostgresStore final : public Store {
 public:
  explicit PostgresStore(std::unique_ptr<pg::Pool> pool);

  // The reference is valid as long as the store lives.
  pg::Pool& pool() { return *pool_; }

  // The accessors dereference without a test, so each pointer must have been set by the
  // constructor. For tasks, areas and notes that depends on the build macros in pg_store.cpp.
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
  // Has to stay the first member: members are initialised in declaration order, and the
  // repositories below are built from *pool_. Destruction runs the other way, so they are gone
  // before the pool closes.
  std::unique_ptr<pg::Pool> pool_;
  std::unique_ptr<TaskRepository> tasks_;
  std::unique_ptr<AreaRepository> areas_;
  std::unique_ptr<NoteRepository> notes_;
  std::unique_ptr<TrashRepository> trash_;
  std::unique_ptr<OnboardingRepository> onboarding_;
  std::unique_ptr<ApiKeyRepository> api_keys_;
  std::unique_ptr<FeedbackRepository> feedback_;
};

// The repositories of an account's trash, first start, assistant keys and feedback (pg_account_repositories.cpp).
std::unique_ptr<TrashRepository> make_pg_trash_repository(pg::Pool& pool);
// Like the other factories here, this takes the pool by reference, so ownership stays with the
// caller; in PostgresStore that is pool_.
std::unique_ptr<OnboardingRepository> make_pg_onboarding_repository(pg::Pool& pool);
std::unique_ptr<ApiKeyRepository> make_pg_api_key_repository(pg::Pool& pool);
std::unique_ptr<FeedbackRepository> make_pg_feedback_repository(pg::Pool& pool);

}  // namespace orbela::store
