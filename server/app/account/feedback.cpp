/*
 * Checks a feedback message by the domain's rule and stores the checked text under the caller's
 * account with a time stamp.
 */
#include "app/account/feedback.hpp"

#include "domain/records.hpp"
#include "store/feedback.hpp"

namespace orbela::app {

Result<void> FeedbackOperations::send(const Caller& caller, const std::string& message) const {
  auto checked = domain::validateFeedback(message);
  if (!checked) return fail(checked.error());
  return lift(store_.feedback().add_feedback(caller.user_id, *checked, stamp(caller)));
}

}  // namespace orbela::app
