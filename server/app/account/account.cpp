/*
 * Looks up the caller's account; only the store's not_found becomes unauthorized, and any other
 * store failure goes on through lift.
 */
#include "app/account/account.hpp"

namespace orbela::app {

Result<store::Account> AccountOperations::signed_in_account(const Caller& caller) const {
  auto account = store_.find_account(caller.user_id);
  if (!account && account.error().kind == store::StoreError::Kind::not_found) {
    return fail(Error{Error::Kind::unauthorized, "", "Sign in to continue."});
  }
  return lift(std::move(account));
}

}  // namespace orbela::app
