// The Store of both databases: accounts, refresh tokens and the desktop sign-in handshake, and the repositories,
// all on one Db. Each database's store (store/sqlite, store/postgres) opens its connections and derives from it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "store/api_keys.hpp"
#include "store/areas.hpp"
#include "store/attempts.hpp"
#include "store/calendars.hpp"
#include "store/exchange.hpp"
#include "store/feedback.hpp"
#include "store/notes.hpp"
#include "store/onboarding.hpp"
#include "store/sessions.hpp"
#include "store/sql/db.hpp"
#include "store/store.hpp"
#include "store/tasks.hpp"
#include "store/trash.hpp"

namespace orbela::store::sql {

std::unique_ptr<TrashRepository> make_trash_repository(Db& db);
std::unique_ptr<OnboardingRepository> make_onboarding_repository(Db& db);
std::unique_ptr<ApiKeyRepository> make_api_key_repository(Db& db);
std::unique_ptr<SessionRepository> make_session_repository(Db& db);
std::unique_ptr<FeedbackRepository> make_feedback_repository(Db& db);

// Failed attempts counted in the database's attempts table, so that every node on it counts the same attempts.
// Each step is one statement: the increment is an upsert that takes the row's lock, so attempts arriving on two
// nodes at once are both counted.
std::unique_ptr<AttemptCounter> make_attempt_counter(Db& db, std::string scope, int max_failures, std::int64_t window);

class SqlStore : public Store {
 public:
  Db& db() { return db_; }

  store::TaskRepository& tasks() override { return *tasks_; }
  store::AreaRepository& areas() override { return *areas_; }
  store::NoteRepository& notes() override { return *notes_; }
  store::TrashRepository& trash() override { return *trash_; }
  store::OnboardingRepository& onboarding() override { return *onboarding_; }
  store::ApiKeyRepository& api_keys() override { return *api_keys_; }
  store::FeedbackRepository& feedback() override { return *feedback_; }
  store::SessionRepository& sessions() override { return *sessions_; }
  store::CalendarRepository& calendars() override { return *calendars_; }
  store::ExchangeRepository& exchange() override { return *exchange_; }

  Result<Account> create_account(const NewAccount& account) override;
  Result<Account> find_account(std::int64_t user_id) override;
  Result<Account> find_account_by_key(const std::string& username_key) override;
  Result<std::int64_t> data_version(std::int64_t user_id) override;
  Result<Account> google_account(const std::string& google_sub, const std::string& username,
                                 const std::string& username_key, bool take_over, std::int64_t now) override;
  Result<Account> link_google(std::int64_t user_id, const std::string& google_sub) override;

  Result<void> add_refresh_token(const NewRefreshToken& token) override;
  Result<Rotation> rotate_refresh_token(const std::string& old_hash, NewRefreshToken replacement,
                                        std::int64_t now) override;

  Result<void> set_password(std::int64_t user_id, const std::string& password_hash, const std::string& keep_chain,
                            std::int64_t now) override;
  Result<void> delete_account(std::int64_t user_id) override;

  Result<void> record_app_signin(const std::string& challenge, std::int64_t user_id, const std::string& code_hash,
                                 std::int64_t now, std::int64_t expires_at) override;
  Result<std::int64_t> redeem_app_signin(const std::string& challenge, const std::string& code_hash,
                                         std::int64_t now, int max_wrong_codes) override;

 protected:
  // `db` outlives the store (a base or member constructed before it).
  explicit SqlStore(Db& db);

  Db& db_;
  std::unique_ptr<store::TaskRepository> tasks_;
  std::unique_ptr<store::AreaRepository> areas_;
  std::unique_ptr<store::NoteRepository> notes_;
  std::unique_ptr<store::TrashRepository> trash_;
  std::unique_ptr<store::OnboardingRepository> onboarding_;
  std::unique_ptr<store::ApiKeyRepository> api_keys_;
  std::unique_ptr<store::FeedbackRepository> feedback_;
  std::unique_ptr<store::SessionRepository> sessions_;
  std::unique_ptr<store::CalendarRepository> calendars_;
  std::unique_ptr<store::ExchangeRepository> exchange_;
};

}  // namespace orbela::store::sql
