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
  Result<auth::Session> google_sign_in(std::string_view credential) const;
  Result<void> google_app_sign_in(std::string_view credential, std::string_view challenge) const;
  Result<auth::Session> redeem_app_sign_in(std::string_view verifier) const;
  // The Google client id, when Google sign-in is configured (not_found otherwise).
  Result<std::string> google_client_id() const;

 private:
  auth::AuthService& auth_;
};

}  // namespace orbela::app
