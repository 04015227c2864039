// The account's password and its end: changing the password from a signed-in session, deleting the account
// after proving it is the owner, and the same two done by an operator on the server's own machine.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/error.hpp"
#include "auth/password.hpp"
#include "auth/service.hpp"
#include "store/store.hpp"

namespace orbela::app {

// How the owner proves it is them before the account goes: its password, or for an account without one a fresh
// Google credential of the linked Google account.
struct DeletionProof {
  std::optional<std::string> password;
  std::optional<std::string> google_credential;
};

class CredentialOperations {
 public:
  CredentialOperations(store::Store& store, auth::AuthService& auth) : store_(store), auth_(auth) {}

  // Checks `current` as a sign-in from `client` would (paced the same way), sets `next` (the sign-up rule) and
  // ends every session of the account but `keep_chain`, the caller's own. A Google-only account has no current
  // password to give: a conflict on `currentPassword`.
  Result<void> change_password(const Caller& caller, std::string_view current, std::string_view next,
                               const std::string& keep_chain, const std::string& client) const;
  // Removes the account and everything it holds once `proof` holds: the password of an account that has one
  // (refused on `password`, paced like a sign-in), else a credential of its linked Google account (refused on
  // `googleCredential`). Either proof is taken when the account has both.
  Result<void> delete_account(const Caller& caller, const DeletionProof& proof, const std::string& client) const;

 private:
  store::Store& store_;
  auth::AuthService& auth_;
};

// The password rule of sign-up: an invalid `field` with its sentence, or nothing.
std::optional<Error> password_rule(std::string_view password, const std::string& field);

// The operator's account commands: the account of an address (not_found when there is none), a new password set
// with every session ended, and the account deleted.
Result<store::Account> account_by_address(store::Store& store, std::string_view address);
Result<void> reset_password(store::Store& store, const store::Account& account, std::string_view password,
                            auth::PasswordCost cost, std::int64_t now);
Result<void> delete_account(store::Store& store, const store::Account& account);

}  // namespace orbela::app
