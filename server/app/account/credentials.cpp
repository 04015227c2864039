/*
 * Changes passwords and deletes accounts, for a signed-in caller and for an operator. The caller's
 * methods load the account, have the auth service check a proof and change the account only after
 * each check has passed. The operator's functions work on an account already looked up and ask for
 * no proof. Both ways of deleting end in the same free function.
 */
#include "app/account/credentials.hpp"

#include "app/account/account.hpp"
#include "app/auth/sessions.hpp"
#include "auth/email.hpp"

namespace orbela::app {

namespace {

// A refused password of the caller as a refused field (never 401: the caller's own session stays good).
Error refused_password(const auth::AuthError& e, const std::string& field, const std::string& message) {
  // Only a wrong password becomes a field error. Other auth errors keep their own meaning through
  // from_auth, so they are not shown as a mistyped password.
  if (e.kind == auth::AuthError::Kind::bad_credentials) return Error::invalid(field, message);
  return from_auth(e);
}

}  // namespace

std::optional<Error> password_rule(std::string_view password, const std::string& field) {
  // The length is counted in UTF-16 units, so a character beyond U+FFFF counts as two.
  if (auth::utf16_length(password) < auth::kMinPasswordLength) {
    return Error::invalid(field,
                          "Password must be at least " + std::to_string(auth::kMinPasswordLength) + " characters.");
  }
  return std::nullopt;
}

Result<void> CredentialOperations::change_password(const Caller& caller, std::string_view current,
                                                   std::string_view next, const std::string& keep_chain,
                                                   const std::string& client) const {
  auto account = AccountOperations{store_}.signed_in_account(caller);
  if (!account) return fail(account.error());
  if (!account->password_hash) {
    return fail(Error{Error::Kind::conflict, "currentPassword",
                      "This account signs in with Google and has no password to change."});
  }
  // The new password is checked before the current one: a choice that is too short is refused
  // without spending a paced password check.
  if (auto refused = password_rule(next, "newPassword")) return fail(*refused);
  if (auto checked = auth_.confirm_password(*account, current, client); !checked) {
    return fail(refused_password(checked.error(), "currentPassword", "The current password is not correct."));
  }
  // Hashing waits until both passwords have passed. The hash and the chain to keep go to the store
  // in one call.
  return lift(store_.set_password(account->id, auth::hash_password(next, auth_.settings().password_cost), keep_chain,
                                  caller.now));
}

Result<void> CredentialOperations::delete_account(const Caller& caller, const DeletionProof& proof,
                                                  const std::string& client) const {
  auto account = AccountOperations{store_}.signed_in_account(caller);
  if (!account) return fail(account.error());
  // Each branch needs both a sent proof and an account that can use it. If both proofs are sent
  // and usable, the password alone decides, and a correct Google credential does not make up for a
  // wrong password. A password sent for an account without one is passed over, so the Google
  // branch can still apply.
  if (proof.password && account->password_hash) {
    if (auto checked = auth_.confirm_password(*account, *proof.password, client); !checked) {
      return fail(refused_password(checked.error(), "password", "The password is not correct."));
    }
  } else if (proof.google_credential && account->google_sub) {
    auto subject = auth_.google_subject(*proof.google_credential);
    // A rejected credential goes on to the field error below. Other failures are returned as what
    // they are, not as the wrong Google account.
    if (!subject && subject.error().kind != auth::AuthError::Kind::rejected) return fail(from_auth(subject.error()));
    if (!subject || *subject != *account->google_sub) {
      return fail(Error::invalid("googleCredential", "Sign in again with the Google account of this account."));
    }
  } else if (account->password_hash) {
    // No usable proof was sent, so the answer names the one this account can give.
    return fail(Error::invalid("password", "Enter your password to delete the account."));
  } else {
    return fail(Error::invalid("googleCredential", "This account has no password: confirm with Google instead."));
  }
  // The app:: is needed: inside the class the bare name finds the member function, which hides the
  // free one.
  return app::delete_account(store_, *account);
}

Result<store::Account> account_by_address(store::Store& store, std::string_view address) {
  // The address is trimmed and turned into its lookup key first, so spaces around it do not
  // matter.
  auto account = store.find_account_by_key(auth::username_key(auth::trim(address)));
  if (!account && account.error().kind == store::StoreError::Kind::not_found) {
    return fail(Error::not_found("No account has this address."));
  }
  return lift(std::move(account));
}

Result<void> reset_password(store::Store& store, const store::Account& account, std::string_view password,
                            auth::PasswordCost cost, std::int64_t now) {
  if (auto refused = password_rule(password, "password")) return fail(*refused);
  return lift(store.set_password(account.id, auth::hash_password(password, cost), "", now));
}

Result<void> delete_account(store::Store& store, const store::Account& account) {
  auto deleted = store.delete_account(account.id);
  // The account can be gone by the time of the delete, for instance after a second request. That
  // is answered as not being signed in, not as a missing record.
  if (!deleted && deleted.error().kind == store::StoreError::Kind::not_found) {
    return fail(Error{Error::Kind::unauthorized, "", "Sign in to continue."});
  }
  return lift(std::move(deleted));
}

}  // namespace orbela::app
