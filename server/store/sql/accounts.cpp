// Accounts, refresh-token rotation and the desktop sign-in handshake. A check followed by a write uses a unique
// constraint with ON CONFLICT or a lock, so that two requests on two nodes at the same moment keep the same rules
// (on SQLite its one writer orders them anyway).
#include "store/clock.hpp"
#include "store/rules.hpp"
#include "store/sql/dialect.hpp"
#include "store/sql/store.hpp"

namespace orbela::store::sql {

namespace {

constexpr const char* kAccountColumns = "id, username, password_hash, google_sub, created_at, onboarded_at";

Account read_account(const Row& r) {
  return Account{r.int64(0), r.text(1), r.optional_text(2), r.optional_text(3), r.text(4), r.optional_text(5)};
}

template <typename V>
Result<Account> select_one(Tx& tx, const char* where, const V& value) {
  auto row = tx.row(std::string("SELECT ") + kAccountColumns + " FROM accounts " + where, value);
  if (!row) return std::unexpected(StoreError::not_found("no such account"));
  return read_account(*row);
}

// Inserts the account unless its username key (or Google subject) is taken; nothing when it is.
std::optional<Account> insert_account(Tx& tx, const NewAccount& a) {
  std::string created = domain::utcTimestamp(now_seconds());
  auto row = tx.row(
      "INSERT INTO accounts (username, username_key, password_hash, google_sub, created_at) "
      "VALUES ($1, $2, $3, $4, $5) ON CONFLICT DO NOTHING RETURNING id",
      a.username, a.username_key, a.password_hash, a.google_sub, created);
  if (!row) return std::nullopt;
  return Account{row->int64(0), a.username, a.password_hash, a.google_sub, created, std::nullopt};
}

}  // namespace

Result<Account> SqlStore::create_account(const NewAccount& account) {
  return db_.write([&](Tx& tx) -> Result<Account> {
    auto created = insert_account(tx, account);
    if (!created) return std::unexpected(StoreError::conflict("username taken"));
    return *created;
  });
}

Result<Account> SqlStore::find_account(std::int64_t user_id) {
  return db_.read_one([&](Tx& tx) { return select_one(tx, "WHERE id = $1", user_id); });
}

Result<Account> SqlStore::find_account_by_key(const std::string& username_key) {
  return db_.read_one([&](Tx& tx) { return select_one(tx, "WHERE username_key = $1", username_key); });
}

Result<std::int64_t> SqlStore::data_version(std::int64_t user_id) {
  return db_.read_one([&](Tx& tx) -> Result<std::int64_t> {
    static const std::string sql = rules::read_data_version("$1");
    auto row = tx.row(sql, user_id);
    if (!row) return std::unexpected(StoreError::not_found("no such account"));
    return row->int64(0);
  });
}

Result<Account> SqlStore::google_account(const std::string& google_sub, const std::string& username,
                                         const std::string& username_key, bool take_over, std::int64_t now) {
  // Serializable: two first sign-ins of the same Google account on two nodes bind or create one account (the
  // loser is retried and finds it).
  return db_.write(
      [&](Tx& tx) -> Result<Account> {
        if (auto bound = select_one(tx, "WHERE google_sub = $1", google_sub)) return bound;
        if (auto by_address = select_one(tx, "WHERE username_key = $1", username_key)) {
          if (by_address->google_sub && *by_address->google_sub != google_sub) {
            return std::unexpected(StoreError::conflict("the address belongs to another Google account"));
          }
          // Anyone could have signed up with this address and a password: only its proven owner may join them.
          if (by_address->password_hash && !take_over) {
            return std::unexpected(StoreError::conflict(kNeedsPasswordProof));
          }
          if (by_address->password_hash) {
            tx.exec("UPDATE refresh_tokens SET revoked_at = $1 WHERE user_id = $2 AND revoked_at IS NULL", now,
                    by_address->id);
            tx.exec("DELETE FROM app_signins WHERE user_id = $1", by_address->id);
            // Assistant keys are sessions too: whoever set the password may have made one.
            tx.exec("DELETE FROM api_keys WHERE user_id = $1", by_address->id);
            static const std::string advance = rules::advance_data_version("$1");
            tx.exec(advance, by_address->id);
          }
          tx.exec("UPDATE accounts SET google_sub = $1, password_hash = NULL WHERE id = $2", google_sub,
                  by_address->id);
          by_address->google_sub = google_sub;
          by_address->password_hash.reset();
          return by_address;
        }
        auto created = insert_account(tx, NewAccount{username, username_key, std::nullopt, google_sub});
        if (!created) return std::unexpected(StoreError::conflict("The change conflicts with what is already stored."));
        return *created;
      },
      Isolation::serializable);
}

Result<Account> SqlStore::link_google(std::int64_t user_id, const std::string& google_sub) {
  return db_.write(
      [&](Tx& tx) -> Result<Account> {
        auto account = select_one(tx, "WHERE id = $1", user_id);
        if (!account) return account;
        if (auto bound = select_one(tx, "WHERE google_sub = $1", google_sub); bound && bound->id != user_id) {
          return std::unexpected(StoreError::conflict("the Google account belongs to another account"));
        }
        if (account->google_sub && *account->google_sub != google_sub) {
          return std::unexpected(StoreError::conflict("the account is linked to another Google account"));
        }
        tx.exec("UPDATE accounts SET google_sub = $1 WHERE id = $2", google_sub, user_id);
        account->google_sub = google_sub;
        return account;
      },
      Isolation::serializable);
}

Result<void> SqlStore::add_refresh_token(const NewRefreshToken& t) {
  return db_.write([&](Tx& tx) -> Result<void> {
    tx.exec(
        "INSERT INTO refresh_tokens (user_id, chain_id, token_hash, created_at, expires_at) VALUES ($1, $2, $3, $4, "
        "$5)",
        t.user_id, t.chain_id, t.token_hash, t.created_at, t.expires_at);
    tx.exec(
        "INSERT INTO refresh_chains (chain_id, user_id, created_at, renewed_at) VALUES ($1, $2, $3, $3) "
        "ON CONFLICT (chain_id) DO NOTHING",
        t.chain_id, t.user_id, t.created_at);
    // The account's devices whose sessions have all run out or been revoked are of no more use to it.
    tx.exec(
        "DELETE FROM refresh_chains WHERE user_id = $1 AND chain_id <> $2 AND NOT EXISTS (SELECT 1 FROM "
        "refresh_tokens t WHERE t.chain_id = refresh_chains.chain_id AND t.revoked_at IS NULL AND t.expires_at > $3)",
        t.user_id, t.chain_id, t.created_at);
    return {};
  });
}

Result<Rotation> SqlStore::rotate_refresh_token(const std::string& old_hash, NewRefreshToken replacement,
                                                std::int64_t now) {
  return db_.write([&](Tx& tx) -> Result<Rotation> {
    auto found = tx.row("SELECT chain_id FROM refresh_tokens WHERE token_hash = $1", old_hash);
    if (!found) return Rotation{RotateOutcome::unknown, 0, {}};
    const std::string chain = found->text(0);
    // Every rotation and revocation of one chain holds the chain's lock until it commits, so that two nodes
    // presenting tokens of the same chain at once are decided one after the other: the second sees the first's
    // rotation (a reuse), and a revocation sees every token the chain has.
    dialect::lock_until_commit(tx, chain);
    auto row = tx.row(
        "SELECT id, user_id, expires_at, rotated_at, revoked_at FROM refresh_tokens WHERE token_hash = $1", old_hash);
    if (!row) return Rotation{RotateOutcome::unknown, 0, {}};
    const auto& r = *row;
    std::int64_t id = r.int64(0);
    std::int64_t user_id = r.int64(1);
    std::int64_t expires_at = r.int64(2);
    bool rotated = !r.is_null(3);
    bool revoked = !r.is_null(4);

    if (revoked) return Rotation{RotateOutcome::revoked, 0, {}};
    if (rotated) {
      // A second renewal with the same token just after the first (two tabs at once) gets the same replacement,
      // as long as that replacement is still the chain's current token.
      if (now - r.int64(3) <= kRenewalGrace &&
          tx.row("SELECT 1 FROM refresh_tokens WHERE token_hash = $1 AND chain_id = $2 AND rotated_at IS NULL AND "
                 "revoked_at IS NULL",
                 replacement.token_hash, chain)) {
        return Rotation{RotateOutcome::rotated, user_id, chain};
      }
      tx.exec("UPDATE refresh_tokens SET revoked_at = $1 WHERE chain_id = $2 AND revoked_at IS NULL", now, chain);
      return Rotation{RotateOutcome::reused, 0, {}};
    }
    if (expires_at <= now) return Rotation{RotateOutcome::unknown, 0, {}};

    tx.exec("UPDATE refresh_tokens SET rotated_at = $1 WHERE id = $2", now, id);
    tx.exec(
        "INSERT INTO refresh_tokens (user_id, chain_id, token_hash, created_at, expires_at) VALUES ($1, $2, $3, $4, "
        "$5)",
        user_id, chain, replacement.token_hash, replacement.created_at, replacement.expires_at);
    tx.exec("UPDATE refresh_chains SET renewed_at = $1 WHERE chain_id = $2", now, chain);
    // Rows of a chain that expired long ago are of no use for reuse detection any more.
    tx.exec("DELETE FROM refresh_tokens WHERE expires_at < $1", now - 86400);
    return Rotation{RotateOutcome::rotated, user_id, chain};
  });
}

Result<void> SqlStore::record_app_signin(const std::string& challenge, std::int64_t user_id,
                                         const std::string& code_hash, std::int64_t now, std::int64_t expires_at) {
  return db_.write([&](Tx& tx) -> Result<void> {
    tx.exec("DELETE FROM app_signins WHERE expires_at <= $1", now);
    // A challenge is recorded once, by whoever comes first; a second recording (a learned challenge claimed by
    // someone else, or a repeated page) is refused rather than joined.
    auto inserted = tx.row(
        "INSERT INTO app_signins (challenge, user_id, code_hash, created_at, expires_at) VALUES ($1, $2, $3, $4, $5) "
        "ON CONFLICT (challenge) DO NOTHING RETURNING 1",
        challenge, user_id, code_hash, now, expires_at);
    if (!inserted) return std::unexpected(StoreError::conflict("this sign-in was already completed"));
    return {};
  });
}

Result<std::int64_t> SqlStore::redeem_app_signin(const std::string& challenge, const std::string& code_hash,
                                                 std::int64_t now, int max_wrong_codes) {
  // A refusal still commits: the count of wrong codes must stay.
  auto user = db_.write([&](Tx& tx) -> Result<std::optional<std::int64_t>> {
    auto row = tx.row(
        "UPDATE app_signins SET redeemed_at = $1 WHERE challenge = $2 AND code_hash = $3 AND redeemed_at IS NULL "
        "AND expires_at > $1 RETURNING user_id",
        now, challenge, code_hash);
    if (row) return row->int64(0);
    // A wrong code for a waiting sign-in: counted, and the sign-in dropped once too many were tried.
    tx.exec("UPDATE app_signins SET wrong_codes = wrong_codes + 1 WHERE challenge = $1 AND redeemed_at IS NULL",
            challenge);
    tx.exec("DELETE FROM app_signins WHERE challenge = $1 AND wrong_codes >= $2", challenge, max_wrong_codes);
    return std::nullopt;
  });
  if (!user) return std::unexpected(user.error());
  if (!*user) return std::unexpected(StoreError::not_found("no sign-in waits for this verifier and code"));
  return **user;
}

}  // namespace orbela::store::sql
