/*
 * Keeps refresh tokens and app sign-ins, both of which are good for one use. A refresh token is
 * swapped for a new one in the same chain, and showing a used token again revokes the chain. An
 * app sign-in is recorded under a challenge and later redeemed once for the user id. Times are
 * passed in by the caller, so the tests for expiry depend on that value.
 */
#include "store/sqlite/sqlite_store.hpp"

namespace orbela::store {

Result<void> SqliteStore::add_refresh_token(const NewRefreshToken& t) {
  return guarded([&]() -> Result<void> {
    Transaction tx(db_, Transaction::Kind::write);
    tx.prepare("INSERT INTO refresh_tokens (user_id, chain_id, token_hash, created_at, expires_at) VALUES (?, ?, ?, ?, ?)")
        .bind_all(t.user_id, t.chain_id, t.token_hash, t.created_at, t.expires_at)
        .run();
    tx.commit();
    return {};
  });
}

// The user and chain of the new row come from the old one, not from `replacement`, whose own
// user_id and chain_id are ignored. The user id in the result is 0 unless the outcome is rotated.
Result<Rotation> SqliteStore::rotate_refresh_token(const std::string& old_hash, NewRefreshToken replacement,
                                                   std::int64_t now) {
  return guarded([&]() -> Result<Rotation> {
    Transaction tx(db_, Transaction::Kind::write);
    auto st = tx.prepare(
        "SELECT id, user_id, chain_id, expires_at, rotated_at, revoked_at FROM refresh_tokens WHERE token_hash = ?");
    st.bind(1, old_hash);
    if (!st.step()) return Rotation{RotateOutcome::unknown, 0};
    std::int64_t id = st.int64(0);
    std::int64_t user_id = st.int64(1);
    std::string chain = st.text(2);
    std::int64_t expires_at = st.int64(3);
    bool rotated = !st.is_null(4);
    bool revoked = !st.is_null(5);
    st.reset();  // release the row before writing

    if (revoked) return Rotation{RotateOutcome::revoked, 0};
    // A token that was already swapped has come back, so the rows of its chain not yet revoked are
    // revoked, including the newest token. This path must commit too, or the revocation would be
    // lost.
    if (rotated) {
      tx.prepare("UPDATE refresh_tokens SET revoked_at = ? WHERE chain_id = ? AND revoked_at IS NULL")
          .bind_all(now, chain)
          .run();
      tx.commit();
      return Rotation{RotateOutcome::reused, 0};
    }
    // The end time itself counts as expired: with expires_at 1000, the token works at 999 and is
    // unknown at 1000.
    if (expires_at <= now) return Rotation{RotateOutcome::unknown, 0};

    tx.prepare("UPDATE refresh_tokens SET rotated_at = ? WHERE id = ?").bind_all(now, id).run();
    tx.prepare("INSERT INTO refresh_tokens (user_id, chain_id, token_hash, created_at, expires_at) VALUES (?, ?, ?, ?, ?)")
        .bind_all(user_id, chain, replacement.token_hash, replacement.created_at, replacement.expires_at)
        .run();
    // Rows of a chain that expired long ago are of no use for reuse detection any more.
    tx.prepare("DELETE FROM refresh_tokens WHERE expires_at < ?").bind(1, now - 86400).run();
    tx.commit();
    return Rotation{RotateOutcome::rotated, user_id};
  });
}

Result<void> SqliteStore::record_app_signin(const std::string& challenge, std::int64_t user_id, std::int64_t now,
                                            std::int64_t expires_at) {
  return guarded([&]() -> Result<void> {
    Transaction tx(db_, Transaction::Kind::write);
    tx.prepare("DELETE FROM app_signins WHERE expires_at <= ?").bind(1, now).run();
    auto st = tx.prepare("SELECT user_id FROM app_signins WHERE challenge = ?");
    st.bind(1, challenge);
    // Recording the same challenge again for the same user succeeds and keeps the first row with
    // its expiry; another user gets a conflict.
    if (st.step()) {
      bool same = st.int64(0) == user_id;
      st.reset();
      if (!same) return std::unexpected(StoreError::conflict("this sign-in belongs to another account"));
      return {};
    }
    st.reset();
    tx.prepare("INSERT INTO app_signins (challenge, user_id, created_at, expires_at) VALUES (?, ?, ?, ?)")
        .bind_all(challenge, user_id, now, expires_at)
        .run();
    tx.commit();
    return {};
  });
}

Result<std::int64_t> SqliteStore::redeem_app_signin(const std::string& challenge, std::int64_t now) {
  return guarded([&]() -> Result<std::int64_t> {
    Transaction tx(db_, Transaction::Kind::write);
    // One statement both tests and marks the row, so a second redeem finds redeemed_at set, gets
    // no row back and answers not found.
    auto st = tx.prepare(
        "UPDATE app_signins SET redeemed_at = ? WHERE challenge = ? AND redeemed_at IS NULL AND expires_at > ? "
        "RETURNING user_id");
    st.bind_all(now, challenge, now);
    if (!st.step()) return std::unexpected(StoreError::not_found("no sign-in waits for this verifier"));
    std::int64_t user_id = st.int64(0);
    // Runs the statement to its end after the returned row has been read, so that it is finished
    // before the commit.
    st.run();
    st.reset();
    tx.commit();
    return user_id;
  });
}

}  // namespace orbela::store
