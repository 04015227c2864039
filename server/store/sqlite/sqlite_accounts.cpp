/*
 * Stores and finds accounts, by id, by username key or by Google id. The lookups share one column
 * list and one row reader, so an account looks the same however it was found. The two methods that
 * create accounts check for an existing one and insert within a single write transaction, which
 * keeps two callers from both finding a name free.
 */
#include "store/clock.hpp"
#include "store/rules.hpp"
#include "store/sqlite/sqlite_store.hpp"

namespace orbela::store {

namespace {

// read_account() reads these columns by position, so the two must change together. The trailing
// space lets select_one() append its WHERE clause directly.
constexpr const char* kAccountColumns =
    "SELECT id, username, password_hash, google_sub, created_at, onboarded_at FROM accounts ";

Account read_account(const Statement& st) {
  return Account{st.int64(0), st.text(1), st.optional_text(2), st.optional_text(3), st.text(4), st.optional_text(5)};
}

// Binds params in order to the placeholders in `where`, which must be fixed SQL text and never
// input. No match becomes not_found, which google_account() uses as a plain "no".
Result<Account> select_one(Connection& conn, std::string_view where, auto... params) {
  auto st = conn.prepare(std::string(kAccountColumns) + std::string(where));
  st.bind_all(params...);
  if (!st.step()) return std::unexpected(StoreError::not_found("no such account"));
  return read_account(st);
}

Account insert_account(Connection& conn, const NewAccount& a) {
  std::string created = domain::utcTimestamp(now_seconds());
  conn.prepare(
          "INSERT INTO accounts (username, username_key, password_hash, google_sub, created_at) VALUES (?, ?, ?, ?, ?)")
      .bind_all(a.username, a.username_key, a.password_hash, a.google_sub, created)
      .run();
  return Account{conn.last_insert_id(), a.username, a.password_hash, a.google_sub, created, std::nullopt};
}

}  // namespace

Result<Account> SqliteStore::create_account(const NewAccount& account) {
  return guarded([&]() -> Result<Account> {
    Transaction tx(db_, Transaction::Kind::write);
    auto existing = tx.prepare("SELECT 1 FROM accounts WHERE username_key = ?");
    existing.bind(1, account.username_key);
    // Checked ahead of the insert so that a taken name comes back as a conflict. Returning here
    // drops the transaction with nothing written.
    if (existing.step()) return std::unexpected(StoreError::conflict("username taken"));
    Account created = insert_account(tx.connection(), account);
    tx.commit();
    return created;
  });
}

Result<Account> SqliteStore::find_account(std::int64_t user_id) {
  return guarded([&] { return select_one(db_.connection(), "WHERE id = ?", user_id); });
}

Result<Account> SqliteStore::find_account_by_key(const std::string& username_key) {
  return guarded([&] { return select_one(db_.connection(), "WHERE username_key = ?", username_key); });
}

Result<std::int64_t> SqliteStore::data_version(std::int64_t user_id) {
  return guarded([&]() -> Result<std::int64_t> {
    // The SQL is built once, with a placeholder where the account goes, so later calls reuse the
    // same text and with it the cached statement.
    static const std::string sql = rules::read_data_version("?");
    auto st = db_.connection().prepare(sql);
    st.bind(1, user_id);
    if (!st.step()) return std::unexpected(StoreError::not_found("no such account"));
    return st.int64(0);
  });
}

Result<Account> SqliteStore::google_account(const std::string& google_sub, const std::string& username,
                                            const std::string& username_key) {
  return guarded([&]() -> Result<Account> {
    Transaction tx(db_, Transaction::Kind::write);
    auto& conn = tx.connection();
    // Tried first, so a known Google id wins even when the username passed in has changed. Nothing
    // was written, so leaving without a commit loses nothing.
    if (auto bound = select_one(conn, "WHERE google_sub = ?", google_sub)) return bound;
    if (auto by_address = select_one(conn, "WHERE username_key = ?", username_key)) {
      // An account bound to Google id "A" refuses a sign-in with "B" under the same username key;
      // one with no Google id goes on to be linked below.
      if (by_address->google_sub && *by_address->google_sub != google_sub) {
        return std::unexpected(StoreError::conflict("the address belongs to another Google account"));
      }
      conn.prepare("UPDATE accounts SET google_sub = ? WHERE id = ?").bind_all(google_sub, by_address->id).run();
      // The account was read before the UPDATE, so the copy is brought into line by hand.
      by_address->google_sub = google_sub;
      tx.commit();
      return by_address;
    }
    Account created = insert_account(conn, NewAccount{username, username_key, std::nullopt, google_sub});
    tx.commit();
    return created;
  });
}

}  // namespace orbela::store
