// The SQLite repositories of an account's trash, first start, assistant keys and feedback (one file each).
#pragma once

#include <memory>

#include "store/api_keys.hpp"
#include "store/feedback.hpp"
#include "store/onboarding.hpp"
#include "store/sqlite/sqlite.hpp"
#include "store/trash.hpp"

namespace orbela::store {

std::unique_ptr<TrashRepository> make_sqlite_trash_repository(Database& db);
std::unique_ptr<OnboardingRepository> make_sqlite_onboarding_repository(Database& db);
std::unique_ptr<ApiKeyRepository> make_sqlite_api_key_repository(Database& db);
std::unique_ptr<FeedbackRepository> make_sqlite_feedback_repository(Database& db);

}  // namespace orbela::store
