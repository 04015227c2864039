// The first start of an account: its profile, roles with a first task each, tags, habits, dreams and the weekly
// review, made in one transaction; the account then counts as onboarded.
#pragma once

#include "app/error.hpp"
#include "domain/onboarding.hpp"
#include "store/onboarding.hpp"
#include "store/store.hpp"

namespace orbela::app {

class OnboardingOperations {
 public:
  explicit OnboardingOperations(store::Store& store) : store_(store) {}

  Result<store::OnboardingDone> onboard(const Caller& caller, const domain::OnboardingRequest& request) const;

 private:
  store::Store& store_;
};

}  // namespace orbela::app
