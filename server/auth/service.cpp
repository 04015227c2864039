/*
 * Turns password, Google and desktop-app sign-ins into sessions: a signed access token paired with
 * a random refresh token that is handed to the store only as a hash. Sign-up and the sign-in paths
 * end in start_session(), which opens a new token chain, while refresh() continues an existing
 * one. Password, sign-up and redeem attempts pass a counter before the costly or guessable step. A
 * desktop sign-in takes two calls: google_app_sign_in() records a challenge and a code's hash,
 * then redeem_app_sign_in() must present the matching verifier and code.
 */
#include "auth/service.hpp"

#include <sodium.h>

#include <cstdio>

#include "auth/email.hpp"
#include "auth/encoding.hpp"
#include "store/clock.hpp"

namespace orbela::auth {

namespace {

using Kind = AuthError::Kind;

// Keeps a store that cannot be reached apart from other store failures. Callers handle the kinds
// that have a meaning of their own, such as conflict, before they fall back to this.
AuthError internal(const store::StoreError& e) {
  if (e.kind == store::StoreError::Kind::unavailable) return {Kind::unreachable, e.message};
  return {Kind::internal, e.message};
}

std::string new_refresh_token() { return base64url_encode(random_bytes(32)); }
// The hash has to be the same each time, because the store finds a token by it. A fast hash
// without salt is enough for 32 random bytes, which cannot be guessed as a password can.
std::string hash_refresh_token(std::string_view token) { return to_hex(sha256(token)); }

// The token that replaces `token` on renewal: an HMAC of it, so that presenting the same token twice in quick
// succession names the same replacement (the store keeps only its hash), and nobody without the key can work it out.
std::string replacement_of(const std::string& key, std::string_view token) {
  unsigned char out[crypto_auth_hmacsha256_BYTES];
  crypto_auth_hmacsha256_state state;
  crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char*>(key.data()), key.size());
  crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(token.data()), token.size());
  crypto_auth_hmacsha256_final(&state, out);
  // The 32-byte MAC encodes to 43 characters, the same shape as a token from new_refresh_token().
  return base64url_encode(std::string_view(reinterpret_cast<const char*>(out), sizeof out));
}

// An empty string passes, so the caller checks the length as well.
bool is_base64url(std::string_view s) {
  for (char c : s) {
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

// A PKCE code verifier: 43 to 128 unreserved characters.
bool is_verifier(std::string_view s) {
  if (s.size() < 43 || s.size() > 128) return false;
  for (char c : s) {
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
              c == '_' || c == '~';
    if (!ok) return false;
  }
  return true;
}

const AuthError kBadCredentials{Kind::bad_credentials, "Invalid email or password."};
const AuthError kRejectedRefresh{Kind::rejected, "The session has ended. Sign in again."};
const AuthError kRejectedGoogle{Kind::rejected, "Google sign-in failed: the credential was not accepted."};
const AuthError kNoAppSignIn{Kind::not_found, "No sign-in is waiting for this verifier and code."};

// Eight characters that are hard to misread when typed from one screen into another: 40 bits.
std::string new_app_code() {
  static constexpr char kAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  std::string bytes = random_bytes(8);
  std::string code;
  // The alphabet has 32 characters and 256 is a multiple of 32, so the remainder favours none of
  // them. The cast keeps the index from going negative where char is signed.
  for (char b : bytes) code += kAlphabet[static_cast<unsigned char>(b) % 32];
  return code;
}
// Normalizing before hashing makes "abcd-efgh" and "ABCDEFGH" give the same hash, however the user
// typed the code.
std::string hash_app_code(std::string_view code) { return to_hex(sha256(normalize_app_code(code))); }

std::string retry_text(std::int64_t wait) {
  if (wait < 60) return std::to_string(wait) + (wait == 1 ? " second." : " seconds.");
  // Rounds up, so that nobody is told to come back too early: 60 seconds gives "1 minute." and 61
  // gives "2 minutes."
  std::int64_t minutes = (wait + 59) / 60;
  return std::to_string(minutes) + (minutes == 1 ? " minute." : " minutes.");
}

}  // namespace

// The S256 method of PKCE: the 32-byte digest becomes 43 characters, the length
// google_app_sign_in() insists on.
std::string challenge_of(std::string_view verifier) { return base64url_encode(sha256(verifier)); }

// Drops only hyphens, spaces and tabs and raises ASCII letters. Other characters stay, so a
// mistyped code still differs from the right one.
std::string normalize_app_code(std::string_view code) {
  std::string out;
  for (char c : code) {
    if (c == '-' || c == ' ' || c == '\t') continue;
    out += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  return out;
}

namespace {

std::unique_ptr<store::AttemptCounter> counter(const store::AttemptCounterFactory& make, const std::string& scope,
                                               int max_failures, std::int64_t window) {
  if (make) return make(scope, max_failures, window);
  // The in-process limiter needs no scope, because each instance has its own map; a factory is
  // given the scope so that it can tell the counters apart.
  return std::make_unique<AttemptLimiter>(max_failures, window);
}

}  // namespace

// The renewal key is hashed from the token secret behind a fixed prefix, so it differs from the
// signing key yet is the same after a restart with the same secret. A null google turns Google
// sign-in off, and an empty clock means the store's own clock function.
AuthService::AuthService(store::Store& store, std::string_view token_secret, AuthSettings settings,
                         std::unique_ptr<GoogleVerifier> google, const store::AttemptCounterFactory& counters,
                         Clock clock)
    : store_(store),
      signer_(token_secret),
      renewal_key_(sha256(std::string("refresh-token renewal:") + std::string(token_secret))),
      settings_(settings),
      google_(std::move(google)),
      clock_(clock ? clock : store::now_seconds),
      // The pair's own limit is paced in login() from its tally; the counter's bound is never what stops it.
      per_pair_(counter(counters, "sign-in pair", 1 << 30, settings.login_window)),
      per_client_(counter(counters, "sign-in client", settings.login_failures_per_client, settings.login_window)),
      redeems_(counter(counters, "app redeem client", settings.app_redeems_per_client, settings.app_redeem_window)),
      signups_(counter(counters, "sign-up client", settings.signups_per_client, settings.signup_window)) {}

const std::string& AuthService::dummy_hash() {
  // Made on first use, and once even if several threads arrive together, since hashing is slow. It
  // uses the same cost setting as new passwords, so that checking against it takes comparable
  // work.
  std::call_once(dummy_once_, [&] { dummy_hash_ = hash_password(random_bytes(16), settings_.password_cost); });
  return dummy_hash_;
}

AuthResult<Session> AuthService::start_session(const store::Account& account) {
  std::int64_t now = this->now();
  std::string refresh = new_refresh_token();
  // Each sign-in gets its own chain id. It goes to the store with the refresh token and into the
  // access token as "sid", which ties the two together.
  std::string chain = to_hex(random_bytes(16));
  auto added = store_.add_refresh_token(store::NewRefreshToken{
      account.id, chain, hash_refresh_token(refresh), now, now + settings_.refresh_token_ttl});
  // No tokens leave this method unless the refresh token's hash was stored; otherwise the client
  // would hold one that could never be renewed.
  if (!added) return std::unexpected(internal(added.error()));
  return Session{signer_.sign(account.id, now, now + settings_.access_token_ttl, chain), std::move(refresh), account};
}

AuthResult<Session> AuthService::register_account(std::string_view username, std::string_view password,
                                                  const std::string& client) {
  std::int64_t now = this->now();
  if (std::int64_t wait = signups_->blocked_for(client, now); wait > 0) {
    return std::unexpected(AuthError{Kind::rate_limited, "Too many sign-ups from this address. Try again later.", "",
                                     wait});
  }
  // Counted before the input is checked and not cleared on success, so this limits sign-ups as a
  // whole, not just failed ones.
  signups_->record_failure(client, now);
  std::string name = trim(username);
  if (!is_valid_email(name)) return std::unexpected(AuthError{Kind::invalid_field, "Enter a valid email address.", "username"});
  if (utf16_length(password) < kMinPasswordLength) {
    return std::unexpected(AuthError{
        Kind::invalid_field, "Password must be at least " + std::to_string(kMinPasswordLength) + " characters.",
        "password"});
  }
  std::string key = username_key(name);
  // Cheap early answer for a taken address; the insert below settles races.
  if (store_.find_account_by_key(key)) {
    return std::unexpected(AuthError{Kind::taken, "An account with this email already exists."});
  }
  auto created = store_.create_account(store::NewAccount{name, key, hash_password(password, settings_.password_cost), std::nullopt});
  if (!created) {
    if (created.error().kind == store::StoreError::Kind::conflict)
      return std::unexpected(AuthError{Kind::taken, "An account with this email already exists."});
    return std::unexpected(internal(created.error()));
  }
  return start_session(*created);
}

AuthResult<Session> AuthService::login(std::string_view username, std::string_view password,
                                       const std::string& client) {
  std::int64_t now = this->now();
  std::string key = username_key(username);
  // A wrong password counts against this address from this client, which pauses only that pair, and against
  // the client address with a much higher bound: nobody elsewhere can lock the owner out.
  std::string pair = key + "\n" + client;
  // Checked before the look-up and the slow hash, so a paused attempt costs little. It returns
  // without recording a failure, so trying during a pause does not lengthen it.
  if (std::int64_t wait = password_wait(pair, client, now); wait > 0) {
    return std::unexpected(
        AuthError{Kind::rate_limited, "Too many sign-in attempts. Try again in " + retry_text(wait), "", wait});
  }
  auto account = store_.find_account_by_key(key);
  // An unknown address is not answered here. It goes on to the dummy check below and ends in the
  // same message as a wrong password.
  if (!account && account.error().kind != store::StoreError::Kind::not_found) {
    return std::unexpected(internal(account.error()));
  }
  bool ok;
  // An account without a password hash also takes the dummy branch, so it cannot be entered by
  // password.
  if (account && account->password_hash) {
    ok = verify_password(*account->password_hash, password);
  } else {
    // Same work as for a real account, so the answer time does not tell which addresses exist.
    verify_password(dummy_hash(), password);
    ok = false;
  }
  if (!ok) {
    per_pair_->record_failure(pair, now);
    per_client_->record_failure(client, now);
    return std::unexpected(kBadCredentials);
  }
  // Only the pair is cleared. The client's count stays, or one successful sign-in would wipe out
  // its failures against other addresses.
  per_pair_->clear(pair);
  return start_session(*account);
}

// Gives the longer of the client's block and the pair's own pause, in seconds; 0 means go ahead.
// The pair's pause doubles with each failure from the limit on, and once it has passed one more
// try is let through.
std::int64_t AuthService::password_wait(const std::string& pair, const std::string& client, std::int64_t now) {
  std::int64_t wait = per_client_->blocked_for(client, now);
  auto tally = per_pair_->tally(pair, now);
  if (int extra = tally.failures - settings_.login_failures_per_address; extra >= 0) {
    // With a limit of 5 and a window of 900, the fifth failure pauses for 2 seconds, the sixth for
    // 4 and the thirteenth for 512; the fourteenth would give 1024 and is cut to 900. Capping the
    // shift at 30 keeps it within 64 bits however high the count goes.
    std::int64_t pause = std::min<std::int64_t>(std::int64_t{2} << std::min(extra, 30), settings_.login_window);
    // A pause that is already over gives zero or a negative number here, which max() discards.
    wait = std::max(wait, tally.last_failure + pause - now);
  }
  return wait;
}

AuthResult<void> AuthService::confirm_password(const store::Account& account, std::string_view password,
                                               const std::string& client) {
  std::int64_t now = this->now();
  // Built the same way as in login(), so failures in both places add up in one tally and a success
  // in either clears it. A change to one must be made in the other.
  std::string pair = username_key(account.username) + "\n" + client;
  if (std::int64_t wait = password_wait(pair, client, now); wait > 0) {
    return std::unexpected(
        AuthError{Kind::rate_limited, "Too many password attempts. Try again in " + retry_text(wait), "", wait});
  }
  bool ok = false;
  if (account.password_hash) {
    ok = verify_password(*account.password_hash, password);
  } else {
    // Without a stored password the answer is always a refusal, after the same work as a real
    // check.
    verify_password(dummy_hash(), password);
  }
  if (!ok) {
    per_pair_->record_failure(pair, now);
    per_client_->record_failure(client, now);
    return std::unexpected(AuthError{Kind::bad_credentials, "The password is not correct."});
  }
  per_pair_->clear(pair);
  return {};
}

// Checks the credential and returns its subject without reading or changing an account.
AuthResult<std::string> AuthService::google_subject(std::string_view credential) {
  auto identity = google_identity(credential);
  if (!identity) return std::unexpected(identity.error());
  return identity->sub;
}

AuthResult<Session> AuthService::refresh(std::string_view refresh_token) {
  // Refuses oversized input before hashing it; the tokens issued here are 43 characters long.
  if (refresh_token.empty() || refresh_token.size() > 256) return std::unexpected(kRejectedRefresh);
  std::int64_t now = this->now();
  // Worked out before the store is asked, because the rotation has to record the replacement's
  // hash in the same call that retires the old token.
  std::string replacement = replacement_of(renewal_key_, refresh_token);
  auto rotation = store_.rotate_refresh_token(
      hash_refresh_token(refresh_token),
      store::NewRefreshToken{0, "", hash_refresh_token(replacement), now, now + settings_.refresh_token_ttl}, now);
  if (!rotation) return std::unexpected(internal(rotation.error()));
  // Every outcome but a rotation gets the same answer, so the client is not told why its token was
  // refused.
  if (rotation->outcome != store::RotateOutcome::rotated) return std::unexpected(kRejectedRefresh);
  auto account = store_.find_account(rotation->user_id);
  if (!account) return std::unexpected(kRejectedRefresh);
  // The access token carries the chain id that the rotation reported, so a renewed session keeps
  // the "sid" it started with.
  return Session{signer_.sign(account->id, now, now + settings_.access_token_ttl, rotation->chain_id),
                 std::move(replacement), *account};
}

AuthResult<GoogleIdentity> AuthService::google_identity(std::string_view credential) {
  if (!google_) return std::unexpected(AuthError{Kind::unavailable, "Google sign-in is not configured."});
  auto identity = google_->verify(credential, now());
  if (!identity) {
    // The precise reason goes to the log only; the user sees a general message.
    std::fprintf(stderr, "google sign-in refused: %s\n", identity.error().c_str());
    return std::unexpected(kRejectedGoogle);
  }
  return *identity;
}

// Finds the account for a Google identity through the store. The take-over flag is passed on only
// when the caller chose it, since that choice replaces the password and signs out other sessions.
AuthResult<store::Account> AuthService::google_account(std::string_view credential, PasswordAccount existing) {
  auto identity = google_identity(credential);
  if (!identity) return std::unexpected(identity.error());
  std::string name = trim(identity->email);
  auto account = store_.google_account(identity->sub, name, username_key(name),
                                       existing == PasswordAccount::take_over, now());
  if (!account) {
    if (account.error().kind == store::StoreError::Kind::conflict) {
      // Two different conflicts share one kind and are told apart by the message text, so the
      // store must return this exact constant. The "replacePassword" value lets a client recognise
      // the case it can offer a choice for.
      if (account.error().message == store::kNeedsPasswordProof) {
        return std::unexpected(AuthError{
            Kind::conflict,
            "This email already has an Orbela account with a password. Sign in with your password and link Google "
            "in Settings, or continue with Google to replace the password and sign out everywhere else.",
            "replacePassword"});
      }
      return std::unexpected(AuthError{Kind::conflict, "This address is already linked to another Google account."});
    }
    return std::unexpected(internal(account.error()));
  }
  return *account;
}

AuthResult<Session> AuthService::google_sign_in(std::string_view credential, PasswordAccount existing) {
  auto account = google_account(credential, existing);
  if (!account) return std::unexpected(account.error());
  return start_session(*account);
}

AuthResult<store::Account> AuthService::link_google(std::int64_t user_id, std::string_view credential) {
  auto identity = google_identity(credential);
  if (!identity) return std::unexpected(identity.error());
  // The account is the one named by user_id; the credential's e-mail is not compared with it, so
  // the two addresses may differ.
  auto linked = store_.link_google(user_id, identity->sub);
  if (!linked) {
    if (linked.error().kind == store::StoreError::Kind::conflict) {
      return std::unexpected(
          AuthError{Kind::conflict, "This Google account or this Orbela account is already linked to another one."});
    }
    if (linked.error().kind == store::StoreError::Kind::not_found) {
      return std::unexpected(AuthError{Kind::not_found, "No such account."});
    }
    return std::unexpected(internal(linked.error()));
  }
  return *linked;
}

AuthResult<std::string> AuthService::google_app_sign_in(std::string_view credential, std::string_view challenge,
                                                        PasswordAccount existing) {
  // Checked before google_account(), which can change the stored account, so a malformed challenge
  // leaves no trace.
  if (challenge.size() != 43 || !is_base64url(challenge)) {
    return std::unexpected(AuthError{Kind::invalid_field,
                                     "challenge must be the URL-safe Base64 SHA-256 of the verifier (43 characters).",
                                     "challenge"});
  }
  auto account = google_account(credential, existing);
  if (!account) return std::unexpected(account.error());
  std::int64_t now = this->now();
  std::string code = new_app_code();
  // The store receives the code's hash; the plain code exists only in the value returned below.
  auto recorded = store_.record_app_signin(std::string(challenge), account->id, hash_app_code(code), now,
                                           now + settings_.app_signin_ttl);
  if (!recorded) {
    if (recorded.error().kind == store::StoreError::Kind::conflict)
      return std::unexpected(AuthError{Kind::conflict,
                                       "This desktop sign-in was already completed. Start it again from the app."});
    return std::unexpected(internal(recorded.error()));
  }
  return code;
}

AuthResult<Session> AuthService::redeem_app_sign_in(std::string_view verifier, std::string_view code,
                                                    const std::string& client) {
  std::int64_t now = this->now();
  if (std::int64_t wait = redeems_->blocked_for(client, now); wait > 0) {
    return std::unexpected(
        AuthError{Kind::rate_limited, "Too many sign-in attempts. Try again in " + retry_text(wait), "", wait});
  }
  if (!is_verifier(verifier)) {
    return std::unexpected(
        AuthError{Kind::invalid_field, "verifier must be 43 to 128 URL-safe characters.", "verifier"});
  }
  std::string normalized = normalize_app_code(code);
  // A code that is empty once normalized, or too long, counts as a failed attempt and gets the
  // same answer as a wrong one.
  if (normalized.empty() || normalized.size() > 64) {
    redeems_->record_failure(client, now);
    return std::unexpected(kNoAppSignIn);
  }
  // The verifier is hashed into the challenge recorded earlier, so the code alone is not enough to
  // redeem the sign-in.
  auto user = store_.redeem_app_signin(challenge_of(verifier), hash_app_code(normalized), now,
                                       settings_.app_wrong_codes);
  if (!user) {
    // Only a sign-in that was not found counts against the client; a store failure says nothing
    // about the code.
    if (user.error().kind == store::StoreError::Kind::not_found) {
      redeems_->record_failure(client, now);
      return std::unexpected(kNoAppSignIn);
    }
    return std::unexpected(internal(user.error()));
  }
  auto account = store_.find_account(*user);
  if (!account) return std::unexpected(internal(account.error()));
  return start_session(*account);
}

// Relies on the signature and expiry alone and does not ask the store, so an access token is
// accepted until its "exp" even if its refresh chain has ended.
std::optional<std::int64_t> AuthService::authenticate(std::string_view access_token) const {
  auto user = signer_.verify(access_token, now());
  if (!user) return std::nullopt;
  return *user;
}

std::optional<std::string> AuthService::google_client_id() const {
  if (!google_) return std::nullopt;
  return google_->client_id();
}

}  // namespace orbela::auth
