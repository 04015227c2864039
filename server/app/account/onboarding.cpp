/*
 * Passes the first-start request to the store in a single call, with the caller's date and the UTC
 * second of the day.
 */
#include "app/account/onboarding.hpp"

namespace orbela::app {

Result<store::OnboardingDone> OnboardingOperations::onboard(const Caller& caller,
                                                            const domain::OnboardingRequest& request) const {
  return lift(store_.onboarding().onboard(caller.user_id, request, caller.today, domain::utcSecondOfDay(caller.now),
                                          stamp(caller)));
}

}  // namespace orbela::app
