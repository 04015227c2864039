// Accounts and sessions: sign-up, password sign-in with attempt limits, Google sign-in, the desktop sign-in
// handshake, refresh-token rotation and the bearer check. Blocking (hashing, database): call from the worker pool.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "auth/google.hpp"
#include "auth/jwt.hpp"
#include "auth/password.hpp"
#include "auth/rate_limiter.hpp"
#include "store/attempts.hpp"
#include "store/store.hpp"

namespace orbela::auth {

struct AuthSettings {
  std::int64_t access_token_ttl = 900;            // seconds
  std::int64_t refresh_token_ttl = 30 * 86400;    // seconds, from each rotation
  // Failed sign-ins of one address from one client address before each further one waits 2, 4, 8 ... seconds
  // (at most the window): a guesser elsewhere only slows itself, never the owner.
  int login_failures_per_address = 5;
  int login_failures_per_client = 100;            // failed sign-ins of any address from one client address
  std::int64_t login_window = 900;                // seconds after the first failure that the counts last
  int signups_per_client = 20;                    // sign-up attempts per client address within the sign-up window
  std::int64_t signup_window = 3600;              // seconds
  std::int64_t app_signin_ttl = 300;              // how long a desktop sign-in's one-time code lives
  int app_redeems_per_client = 30;                // failed desktop sign-in redemptions per client address
  std::int64_t app_redeem_window = 900;           // seconds
  int app_wrong_codes = 5;                        // wrong codes that drop a waiting desktop sign-in
  PasswordCost password_cost = PasswordCost::interactive();
};

struct Session {
  std::string token;
  std::string refresh_token;
  store::Account account;
};

struct AuthError {
  enum class Kind {
    invalid_field,    // 400, `field` names it
    taken,            // 409
    bad_credentials,  // 401
    rate_limited,     // 429, `retry_after` seconds
    rejected,         // 401: refresh token, Google credential
    not_found,        // 404
    conflict,         // 409
    unavailable,      // 404: a feature that is not configured
    unreachable,      // 503: the database cannot be reached for the moment
    internal,         // 500
  };
  Kind kind;
  std::string message;
  std::string field{};
  std::int64_t retry_after = 0;
};

template <typename T>
using AuthResult = std::expected<T, AuthError>;

// URL-safe unpadded Base64 of SHA-256 of the verifier: the desktop sign-in challenge.
std::string challenge_of(std::string_view verifier);

// The form a desktop sign-in code is compared in: letters upper-cased, dashes and white space dropped.
std::string normalize_app_code(std::string_view code);

// What a Google sign-in should do with a password account of the same address.
enum class PasswordAccount {
  refuse,     // answer a conflict: the owner first proves the password, then links Google
  take_over,  // the Google identity takes the account; its password and every session are revoked first
};

using Clock = std::int64_t (*)();

class AuthService {
 public:
  // `google` may be null: Google sign-in is then unavailable. `counters` makes the failed-attempt counters; empty,
  // they are kept in this process's memory (one node).
  // `clock` gives Unix seconds (the store's clock unless a test fixes it).
  AuthService(store::Store& store, std::string_view token_secret, AuthSettings settings,
              std::unique_ptr<GoogleVerifier> google, const store::AttemptCounterFactory& counters = {},
              Clock clock = nullptr);

  // `client` is the caller's address: sign-ups are limited per client, failed sign-ins per address and client.
  AuthResult<Session> register_account(std::string_view username, std::string_view password,
                                       const std::string& client);
  AuthResult<Session> login(std::string_view username, std::string_view password, const std::string& client);
  AuthResult<Session> refresh(std::string_view refresh_token);
  AuthResult<Session> google_sign_in(std::string_view credential, PasswordAccount existing = PasswordAccount::refuse);
  // Binds the Google identity of `credential` to the signed-in account `user_id` (who proved its password).
  AuthResult<store::Account> link_google(std::int64_t user_id, std::string_view credential);
  // Records the browser half of a desktop sign-in once per challenge; yields the one-time code that the desktop
  // window redeems with the verifier.
  AuthResult<std::string> google_app_sign_in(std::string_view credential, std::string_view challenge,
                                             PasswordAccount existing = PasswordAccount::refuse);
  AuthResult<Session> redeem_app_sign_in(std::string_view verifier, std::string_view code, const std::string& client);

  // Checks the password of an existing account as a sign-in from `client` would, with the same pacing and counts:
  // rate_limited while the pair waits, bad_credentials when the password is wrong (or the account has none).
  AuthResult<void> confirm_password(const store::Account& account, std::string_view password,
                                    const std::string& client);
  // The Google subject of a fresh credential, checked as sign-in checks it.
  AuthResult<std::string> google_subject(std::string_view credential);

  // The account id of a valid, unexpired access token.
  std::optional<std::int64_t> authenticate(std::string_view access_token) const;
  std::optional<std::string> google_client_id() const;
  const AuthSettings& settings() const { return settings_; }

 private:
  AuthResult<Session> start_session(const store::Account& account);
  // Seconds the pair (an address and a client address) must wait before another password try (0: it may try now).
  std::int64_t password_wait(const std::string& pair, const std::string& client, std::int64_t now);
  AuthResult<store::Account> google_account(std::string_view credential, PasswordAccount existing);
  AuthResult<GoogleIdentity> google_identity(std::string_view credential);
  std::int64_t now() const { return clock_(); }
  const std::string& dummy_hash();

  store::Store& store_;
  TokenSigner signer_;
  std::string renewal_key_;  // keys the replacement of a refresh token, derived from the token secret
  AuthSettings settings_;
  std::unique_ptr<GoogleVerifier> google_;
  Clock clock_;
  std::unique_ptr<store::AttemptCounter> per_pair_;    // by address and client address
  std::unique_ptr<store::AttemptCounter> per_client_;
  std::unique_ptr<store::AttemptCounter> redeems_;     // failed desktop sign-in redemptions, by client address
  std::unique_ptr<store::AttemptCounter> signups_;  // every sign-up attempt, by client address
  std::once_flag dummy_once_;
  std::string dummy_hash_;
};

}  // namespace orbela::auth
