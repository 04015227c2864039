// The repository interface: everything the service keeps, behind one abstract class so that a PostgreSQL
// implementation can sit beside the SQLite one. Methods are whole operations (each atomic on its own); nothing
// outside store/ writes SQL. Every method that touches a user's records takes that user's id.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace orbela::store {

// The one error convention of every repository (and of any store that implements them).
//  not_found: the record the operation is about is not one of the user's live records.
//  invalid:   the request names, in one of its fields, a record the user does not have (a linked id);
//             `field` names that field ("roleIds[1]") and the message is the whole sentence.
//  conflict:  the write would break a uniqueness rule (a name another live record holds).
//  unavailable: the database cannot be reached (refused, lost, cannot connect); worth trying again shortly.
//  internal:  anything else; the message is for the log only.
struct StoreError {
  enum class Kind { not_found, conflict, invalid, unavailable, internal };
  Kind kind;
  std::string message;
  std::string field{};

  static StoreError not_found(std::string m = "Not found.") { return {Kind::not_found, std::move(m)}; }
  static StoreError conflict(std::string m) { return {Kind::conflict, std::move(m)}; }
  static StoreError invalid(std::string field, std::string m) {
    return {Kind::invalid, std::move(m), std::move(field)};
  }
  static StoreError unavailable(std::string m) { return {Kind::unavailable, std::move(m)}; }
  static StoreError internal(std::string m) { return {Kind::internal, std::move(m)}; }
};

template <typename T>
using Result = std::expected<T, StoreError>;

// The conflict message of a Google sign-in that meets a password account of the same address.
inline constexpr const char* kNeedsPasswordProof = "password account";

struct Account {
  std::int64_t id = 0;
  std::string username;
  std::optional<std::string> password_hash;
  std::optional<std::string> google_sub;
  std::string created_at;
  std::optional<std::string> onboarded_at;
};

struct NewAccount {
  std::string username;      // trimmed
  std::string username_key;  // trimmed, lower-cased
  std::optional<std::string> password_hash;
  std::optional<std::string> google_sub;
};

struct NewRefreshToken {
  std::int64_t user_id = 0;
  std::string chain_id;
  std::string token_hash;
  std::int64_t created_at = 0;
  std::int64_t expires_at = 0;
};

enum class RotateOutcome {
  rotated,  // the presented token was current; the new one replaces it
  unknown,  // no such token, or it has expired
  revoked,  // the chain was revoked earlier
  reused,   // the token had already been rotated: the whole chain is now revoked
};

// How long a just-rotated refresh token may be presented again for the same replacement.
constexpr std::int64_t kRenewalGrace = 10;

struct Rotation {
  RotateOutcome outcome = RotateOutcome::unknown;
  std::int64_t user_id = 0;  // set when rotated
  std::string chain_id;      // set when rotated
};

class TaskRepository;         // store/tasks.hpp
class AreaRepository;         // store/areas.hpp
class NoteRepository;         // store/notes.hpp
class TrashRepository;        // store/trash.hpp
class OnboardingRepository;   // store/onboarding.hpp
class ApiKeyRepository;       // store/api_keys.hpp
class FeedbackRepository;     // store/feedback.hpp
class SessionRepository;      // store/sessions.hpp
class CalendarRepository;     // store/calendars.hpp
class ExchangeRepository;     // store/exchange.hpp

class Store {
 public:
  virtual ~Store() = default;

  // The planning data, one repository per family of resources.
  virtual TaskRepository& tasks() = 0;
  virtual AreaRepository& areas() = 0;
  virtual NoteRepository& notes() = 0;
  virtual TrashRepository& trash() = 0;
  virtual OnboardingRepository& onboarding() = 0;
  virtual ApiKeyRepository& api_keys() = 0;
  virtual FeedbackRepository& feedback() = 0;
  virtual SessionRepository& sessions() = 0;
  virtual CalendarRepository& calendars() = 0;
  // Whole-account reads and writes (export and import). A store without them throws.
  virtual ExchangeRepository& exchange() { throw std::logic_error("This store has no whole-account repository."); }

  // Accounts.
  // Conflict when the username key is taken.
  virtual Result<Account> create_account(const NewAccount& account) = 0;
  virtual Result<Account> find_account(std::int64_t user_id) = 0;
  virtual Result<Account> find_account_by_key(const std::string& username_key) = 0;
  // The account's data version (store/rules.hpp: advance_data_version): it changes in the same transaction as any
  // write that changes what one of the account's answers holds, and never otherwise goes back. not_found when there
  // is no such account. One indexed read: the request pipeline calls it on every signed-in request.
  virtual Result<std::int64_t> data_version(std::int64_t user_id) = 0;
  // The account of a Google subject: the one already bound to it, else the account with that (verified) address,
  // else a new account. One atomic step. An account found by address is bound to the subject only when it has no
  // password (nobody proved the address to it) or when `take_over` is set: its password is then removed and every
  // refresh token, assistant key and pending desktop sign-in of it revoked in the same step. A password account without
  // `take_over` is a conflict whose message is kNeedsPasswordProof.
  virtual Result<Account> google_account(const std::string& google_sub, const std::string& username,
                                         const std::string& username_key, bool take_over, std::int64_t now) = 0;
  // Binds the subject to the signed-in account `user_id`. Conflict when the subject belongs to another account
  // or the account is bound to another subject.
  virtual Result<Account> link_google(std::int64_t user_id, const std::string& google_sub) = 0;

  // Refresh tokens (only hashes are stored).
  virtual Result<void> add_refresh_token(const NewRefreshToken& token) = 0;
  // Adding a token that starts a chain records the chain as a signed-in device (store/sessions.hpp).
  // Replaces the current token `old_hash` of its chain by `replacement` (whose user and chain are taken from the
  // old one). A token presented twice revokes its chain, except within kRenewalGrace seconds of its rotation with
  // the same replacement it was rotated to (a second tab of one browser renewing at the same moment): that answers
  // `rotated` again and stores nothing.
  virtual Result<Rotation> rotate_refresh_token(const std::string& old_hash, NewRefreshToken replacement,
                                                std::int64_t now) = 0;

  // The account's own lifecycle (store/sql/account_lifecycle.cpp).
  // Replaces the account's password hash and ends its other sessions in the same transaction: every refresh-token
  // chain but `keep_chain` ("" keeps none) is revoked and its pending desktop sign-ins dropped. Assistant keys stay
  // (each is its own named grant). not_found when there is no such account.
  virtual Result<void> set_password(std::int64_t user_id, const std::string& password_hash,
                                    const std::string& keep_chain, std::int64_t now) {
    (void)user_id, (void)password_hash, (void)keep_chain, (void)now;
    return std::unexpected(StoreError::internal("this store cannot change passwords"));
  }
  // Removes the account and everything it holds in one transaction: its planning records and trash, its sessions,
  // desktop sign-ins, assistant keys and feedback, and the counted sign-in attempts of its address. Its address can
  // sign up again at once. not_found when there is no such account.
  virtual Result<void> delete_account(std::int64_t user_id) {
    (void)user_id;
    return std::unexpected(StoreError::internal("this store cannot delete accounts"));
  }

  // Desktop sign-in handshake.
  // Records that `user_id` signed in for `challenge`, with the hash of the one-time code that redeems it. A
  // challenge is recorded once: any second recording is a conflict. Expired records are cleared on the way.
  virtual Result<void> record_app_signin(const std::string& challenge, std::int64_t user_id,
                                         const std::string& code_hash, std::int64_t now, std::int64_t expires_at) = 0;
  // Takes the user of an unexpired, unredeemed challenge whose code hash matches and marks it redeemed;
  // not_found otherwise. A wrong code counts against the challenge; after `max_wrong_codes` of them it is dropped.
  virtual Result<std::int64_t> redeem_app_signin(const std::string& challenge, const std::string& code_hash,
                                                 std::int64_t now, int max_wrong_codes) = 0;
};

}  // namespace orbela::store
