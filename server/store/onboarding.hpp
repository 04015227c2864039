// The repository of an account's first start.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "domain/date.hpp"
#include "domain/onboarding.hpp"
#include "store/store.hpp"

namespace orbela::store {

// What the onboarding request created (ids as clients know them) and the account's new onboardedAt.
struct OnboardingDone {
  std::string onboarded_at;
  std::vector<std::string> role_ids;  // in the order of the request's roles, repeated names merged
  std::vector<std::string> task_ids;
  std::vector<std::string> tag_ids;
  std::vector<std::string> ambition_ids;
};

class OnboardingRepository {
 public:
  virtual ~OnboardingRepository() = default;

  // Checks the request against the user's records and creates everything in one transaction, then sets the
  // account's onboardedAt (kept when already set). A request the user's records refuse (a name taken twice...)
  // is invalid naming its field, and nothing is written.
  virtual Result<OnboardingDone> onboard(std::int64_t user_id, const domain::OnboardingRequest& request,
                                         domain::Date today, int seconds_of_day, const std::string& now) = 0;
};

}  // namespace orbela::store
