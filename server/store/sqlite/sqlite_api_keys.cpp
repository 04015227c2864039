/*
 * Lists, creates, deletes and looks up assistant keys, which are stored as a hash plus a readable
 * prefix. Each change runs in a write transaction that knows its account, so commit() moves the
 * account's data version together with the key. Creating and deleting name the account at the
 * start, while use_api_key() learns it from the row it finds.
 */
#include "store/sqlite/sqlite_account_repositories.hpp"

#include "domain/record_id.hpp"
#include "store/clock.hpp"
#include "store/sqlite/sqlite_store.hpp"

namespace orbela::store {

namespace {

class SqliteApiKeyRepository final : public ApiKeyRepository {
 public:
  explicit SqliteApiKeyRepository(Database& db) : db_(db) {}

  Result<std::vector<ApiKey>> list_api_keys(std::int64_t user_id) override {
    return guarded([&]() -> Result<std::vector<ApiKey>> {
      auto st = db_.connection().prepare(
          "SELECT id, name, prefix, created_at, last_used_at FROM api_keys WHERE user_id = ? ORDER BY id");
      st.bind(1, user_id);
      std::vector<ApiKey> keys;
      while (st.step()) {
        keys.push_back(
            ApiKey{domain::recordIdText(st.int64(0)), st.text(1), st.text(2), st.text(3), st.optional_text(4)});
      }
      return keys;
    });
  }

  Result<ApiKey> create_api_key(std::int64_t user_id, const std::string& name, const std::string& prefix,
                                const std::string& key_hash) override {
    return guarded([&]() -> Result<ApiKey> {
      // Opening with the account rather than Kind::write is what makes commit() advance the data
      // version.
      Transaction tx(db_, user_id);
      const std::string now = domain::utcTimestamp(now_seconds());
      tx.prepare("INSERT INTO api_keys (user_id, name, prefix, key_hash, created_at) VALUES (?, ?, ?, ?, ?)")
          .bind_all(user_id, name, prefix, key_hash, now)
          .run();
      // Mirrors the row just inserted, without its hash; last_used_at is unset until use_api_key()
      // stamps it.
      ApiKey key{domain::recordIdText(tx.connection().last_insert_id()), name, prefix, now, std::nullopt};
      tx.commit();
      return key;
    });
  }

  Result<void> delete_api_key(std::int64_t user_id, std::int64_t id) override {
    return guarded([&]() -> Result<void> {
      Transaction tx(db_, user_id);
      tx.prepare("DELETE FROM api_keys WHERE id = ? AND user_id = ?").bind_all(id, user_id).run();
      // An unknown id and another user's id look alike here. Leaving before commit() also means
      // that a delete which removed nothing does not advance the data version.
      if (tx.connection().changes() == 0) return std::unexpected(StoreError::not_found());
      tx.commit();
      return {};
    });
  }

  Result<ApiKeyUse> use_api_key(const std::string& key_hash) override {
    return guarded([&]() -> Result<ApiKeyUse> {
      Transaction tx(db_, Transaction::Kind::write);
      ApiKeyUse use;
      {
        // The owner is not known until this row is read, hence the plain write transaction above.
        // The block ends the SELECT before the same row is updated.
        auto st = tx.prepare("SELECT id, user_id FROM api_keys WHERE key_hash = ?");
        st.bind(1, key_hash);
        if (!st.step()) return std::unexpected(StoreError::not_found());
        use.key_id = domain::recordIdText(st.int64(0));
        use.user_id = st.int64(1);
      }
      tx.changes_account(use.user_id);  // the key list shows when each key was last used
      tx.prepare("UPDATE api_keys SET last_used_at = ? WHERE key_hash = ?")
          .bind_all(domain::utcTimestamp(now_seconds()), key_hash)
          .run();
      tx.commit();
      return use;
    });
  }

 private:
  Database& db_;
};

}  // namespace

// The repository keeps a reference to db, which must outlive it.
std::unique_ptr<ApiKeyRepository> make_sqlite_api_key_repository(Database& db) {
  return std::make_unique<SqliteApiKeyRepository>(db);
}

}  // namespace orbela::store
