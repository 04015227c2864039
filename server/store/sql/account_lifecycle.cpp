// An account's password change and its removal.
#include "store/sql/dialect.hpp"
#include "store/sql/store.hpp"

namespace orbela::store::sql {

namespace {

// Ends the account's refresh-token chains but `keep_chain` and drops its pending desktop sign-ins. Each chain's
// lock is held until commit, so a rotation of that chain on another node at this moment is decided before or
// after this revocation, never between.
void end_other_sessions(Tx& tx, std::int64_t user_id, const std::string& keep_chain, std::int64_t now) {
  std::vector<std::string> chains;
  for (const auto& r : tx.exec(
           "SELECT DISTINCT chain_id FROM refresh_tokens WHERE user_id = $1 AND revoked_at IS NULL AND chain_id <> $2",
           user_id, keep_chain)) {
    chains.push_back(r.text(0));
  }
  for (const auto& chain : chains) {
    dialect::lock_until_commit(tx, chain);
    tx.exec("UPDATE refresh_tokens SET revoked_at = $1 WHERE chain_id = $2 AND user_id = $3 AND revoked_at IS NULL",
            now, chain, user_id);
  }
  tx.exec("DELETE FROM app_signins WHERE user_id = $1", user_id);
}

}  // namespace

Result<void> SqlStore::set_password(std::int64_t user_id, const std::string& password_hash,
                                    const std::string& keep_chain, std::int64_t now) {
  return db_.write([&](Tx& tx) -> Result<void> {
    auto updated = tx.row("UPDATE accounts SET password_hash = $1 WHERE id = $2 RETURNING id", password_hash, user_id);
    if (!updated) return std::unexpected(StoreError::not_found("no such account"));
    end_other_sessions(tx, user_id, keep_chain, now);
    return {};
  });
}

Result<void> SqlStore::delete_account(std::int64_t user_id) {
  return db_.write([&](Tx& tx) -> Result<void> {
    // The account row's lock first: a write of this account on another node finishes before, or finds it gone.
    // Not FOR UPDATE: a renewal holding its chain's lock may still insert its token (which takes KEY SHARE on the
    // row) and commit, rather than wait for this transaction while it waits for that chain.
    const bool postgres = tx.dialect() == Dialect::postgres;
    auto account = tx.row(
        std::string("SELECT username_key FROM accounts WHERE id = $1") + (postgres ? " FOR NO KEY UPDATE" : ""),
        user_id);
    if (!account) return std::unexpected(StoreError::not_found("no such account"));
    const std::string key = account->text(0);
    // Sessions first, each chain under its lock, so that no node renews one while the rows go.
    end_other_sessions(tx, user_id, "", 0);
    // Tasks before the roles and tags they count towards, so that the kept counts are taken apart in order.
    tx.exec("DELETE FROM tasks WHERE user_id = $1", user_id);
    // Everything else of the account hangs on its row (ON DELETE CASCADE), the trash and what sits in it included.
    tx.exec("DELETE FROM accounts WHERE id = $1", user_id);
    // The counted sign-in attempts of its address, where the database keeps them ("<address key>\n<client>").
    if (postgres) tx.exec("DELETE FROM attempts WHERE starts_with(key, $1)", key + "\n");
    return {};
  });
}

}  // namespace orbela::store::sql
