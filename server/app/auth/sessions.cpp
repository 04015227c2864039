/*
 * Gives each call of the wrapped authentication service the application's error type. A call goes
 * straight to the service and its result passes through lift_auth, which hands a value on and
 * turns an error into an Error by way of from_auth. No state is kept here beyond the reference to
 * the service, so the calls need no order among themselves.
 */
#include "app/auth/sessions.hpp"

namespace orbela::app {

namespace {

// T may be void, which has no value to move out, so that case is split off at compile time.
template <typename T>
Result<T> lift_auth(auth::AuthResult<T> r) {
  if (!r) return fail(from_auth(r.error()));
  if constexpr (std::is_void_v<T>) {
    return {};
  } else {
    return std::move(*r);
  }
}

}  // namespace

// Several kinds fold into one, so a caller can't tell a taken name from another conflict except by
// field and message. An unreachable service takes the route of a store outage through from_store.
Error from_auth(const auth::AuthError& e) {
  using K = auth::AuthError::Kind;
  switch (e.kind) {
    case K::invalid_field:
      return Error::invalid(e.field, e.message);
    case K::taken:
    case K::conflict:
      return {Error::Kind::conflict, e.field, e.message};
    case K::bad_credentials:
    case K::rejected:
      return {Error::Kind::unauthorized, e.field, e.message};
    case K::rate_limited:
      // The only case that passes on how long to wait.
      return {Error::Kind::rate_limited, e.field, e.message, e.retry_after};
    case K::not_found:
    case K::unavailable:
      return Error::not_found(e.message);
    case K::unreachable:
      return from_store(store::StoreError::unavailable(e.message));
    case K::internal:
      break;
  }
  return Error::internal(e.message);
}

Result<auth::Session> SessionOperations::register_account(std::string_view username, std::string_view password,
                                                          const std::string& client) const {
  return lift_auth(auth_.register_account(username, password, client));
}

Result<auth::Session> SessionOperations::login(std::string_view username, std::string_view password,
                                               const std::string& client) const {
  return lift_auth(auth_.login(username, password, client));
}

Result<auth::Session> SessionOperations::refresh(std::string_view refresh_token) const {
  return lift_auth(auth_.refresh(refresh_token));
}

namespace {

// Turns the yes or no of both Google sign-in paths into the service's choice; false refuses to
// take over a password account.
auth::PasswordAccount existing(bool replace_password) {
  return replace_password ? auth::PasswordAccount::take_over : auth::PasswordAccount::refuse;
}

}  // namespace

Result<auth::Session> SessionOperations::google_sign_in(std::string_view credential, bool replace_password) const {
  return lift_auth(auth_.google_sign_in(credential, existing(replace_password)));
}

Result<store::Account> SessionOperations::link_google(std::int64_t user_id, std::string_view credential) const {
  return lift_auth(auth_.link_google(user_id, credential));
}

Result<std::string> SessionOperations::google_app_sign_in(std::string_view credential, std::string_view challenge,
                                                          bool replace_password) const {
  return lift_auth(auth_.google_app_sign_in(credential, challenge, existing(replace_password)));
}

Result<auth::Session> SessionOperations::redeem_app_sign_in(std::string_view verifier, std::string_view code,
                                                            const std::string& client) const {
  return lift_auth(auth_.redeem_app_sign_in(verifier, code, client));
}

Result<std::string> SessionOperations::google_client_id() const {
  // This is no AuthResult, so it skips lift_auth and an absent id becomes not_found here.
  auto id = auth_.google_client_id();
  if (!id) return fail(Error::not_found("Google sign-in is not configured."));
  return *id;
}

}  // namespace orbela::app
