// Sign-up, sign-in and the session operations of auth::AuthService, with their refusals in the application's
// error type, so that every caller reads one kind of error.
#pragma once

#include <string>
#include <string_view>

#include "app/error.hpp"
#include "auth/service.hpp"

namespace orbela::app {

// An AuthError as an application error: a refused field is invalid, a taken name a conflict, refused
// credentials or tokens unauthorized, a feature that is not configured not_found.
Error from_auth(const auth::AuthError& error);

class SessionOperations {
 public:
  explicit SessionOperations(auth::AuthService& auth) : auth_(auth) {}

  // `client` is the caller's address, which sign-up and sign-in attempt limits count by.
  Result<auth::Session> register_account(std::string_view username, std::string_view password,
                                         const std::string& client) const;
  Result<auth::Session> login(std::string_view username, std::string_view password, const std::string& client) const;
  Result<auth::Session> refresh(std::string_view refresh_token) const;
  // `replace_password`: the user chose to let Google take over a password account of the same address.
  Result<auth::Session> google_sign_in(std::string_view credential, bool replace_password) const;
  Result<store::Account> link_google(std::int64_t user_id, std::string_view credential) const;
  // The one-time code that the desktop window redeems with the verifier.
  Result<std::string> google_app_sign_in(std::string_view credential, std::string_view challenge,
                                         bool replace_password) const;
  Result<auth::Session> redeem_app_sign_in(std::string_view verifier, std::string_view code,
                                           const std::string& client) const;
  // The Google client id, when Google sign-in is configured (not_found otherwise).
  Result<std::string> google_client_id() const;

 private:
  auth::AuthService& auth_;
};

}  // namespace orbela::app
