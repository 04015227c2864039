/*
 * Lists, restores and deletes what a user has put in the trash. The records that a trash row
 * covers, possibly in several tables, point to it through trash_id; a live record has NULL there.
 * restore and purge both find the row by kind and record id first. restore then clears the
 * pointers before deleting the row, while purge deletes the row and lets the records go with it.
 */
#include "store/sqlite/sqlite_account_repositories.hpp"

#include <array>
#include <string_view>

#include "domain/record_id.hpp"
#include "store/clock.hpp"
#include "store/sqlite/sqlite_store.hpp"

namespace orbela::store {

namespace {

// Every table whose rows can sit in the trash.
constexpr std::array<std::string_view, 7> kTrashableTables{"roles", "projects", "tags",         "tasks",
                                                           "ambitions", "notes", "anniversaries"};

// Tables whose live names are unique per user, by trash kind.
std::string_view named_table(domain::TrashKind kind) {
  // Other kinds get an empty name, which cannot go into a query, so restore asks only for the
  // three listed here.
  switch (kind) {
    case domain::TrashKind::Role:
      return "roles";
    case domain::TrashKind::Project:
      return "projects";
    case domain::TrashKind::Tag:
      return "tags";
    default:
      return {};
  }
}

std::optional<std::int64_t> find_trash(Connection& conn, std::int64_t user_id, domain::TrashKind kind,
                                       const std::string& id) {
  auto st = conn.prepare("SELECT id FROM trash WHERE user_id = ? AND kind = ? AND record_id = ?");
  st.bind_all(user_id, domain::trashKindName(kind), id);
  if (!st.step()) return std::nullopt;
  return st.int64(0);
}

class SqliteTrashRepository final : public TrashRepository {
 public:
  explicit SqliteTrashRepository(Database& db) : db_(db) {}

  Result<std::vector<TrashItem>> list_trash(std::int64_t user_id) override {
    return guarded([&]() -> Result<std::vector<TrashItem>> {
      // id DESC puts the later row first when two deletions have the same time.
      auto st = db_.connection().prepare(
          "SELECT kind, record_id, title, deleted_at FROM trash WHERE user_id = ? ORDER BY deleted_at DESC, id DESC");
      st.bind(1, user_id);
      std::vector<TrashItem> items;
      while (st.step()) items.push_back(TrashItem{st.text(0), st.text(1), st.text(2), st.text(3)});
      return items;
    });
  }

  Result<void> restore(std::int64_t user_id, domain::TrashKind kind, const std::string& id) override {
    return guarded([&]() -> Result<void> {
      Transaction tx(db_, user_id);
      auto& conn = tx.connection();
      auto trash_id = find_trash(conn, user_id, kind, id);
      if (!trash_id) return std::unexpected(StoreError::not_found());

      // Everything with a unique name that the restore would bring back.
      std::vector<domain::RestoredRecord> batch;
      // All three named tables are searched whatever kind is being restored, since one trash row
      // can cover records of several.
      for (auto k : {domain::TrashKind::Role, domain::TrashKind::Project, domain::TrashKind::Tag}) {
        auto st = conn.prepare("SELECT id, name_key FROM " + std::string(named_table(k)) +
                               " WHERE trash_id = ? AND user_id = ?");
        st.bind_all(*trash_id, user_id);
        while (st.step()) batch.push_back({k, domain::recordIdText(st.int64(0)), st.text(1)});
      }
      // Looks at live rows only, so the records being restored, which still carry a trash id, do
      // not conflict with themselves.
      auto taken = [&](domain::TrashKind k, std::string_view key) {
        auto st = conn.prepare("SELECT 1 FROM " + std::string(named_table(k)) +
                               " WHERE user_id = ? AND name_key = ? AND trash_id IS NULL");
        st.bind_all(user_id, key);
        return st.step();
      };
      if (domain::restoreConflict(batch, taken))
        return std::unexpected(StoreError::conflict("Something else has taken this name."));

      // If a project and two tasks hold trash id 12, all three go back to NULL; tables with no
      // such row are left unchanged.
      for (auto table : kTrashableTables) {
        conn.prepare("UPDATE " + std::string(table) + " SET trash_id = NULL WHERE trash_id = ? AND user_id = ?")
            .bind_all(*trash_id, user_id)
            .run();
      }
      // Has to come after the updates: the delete cascades to records still holding this trash id,
      // so running it first would destroy what is being restored. For the same reason, a new
      // trashable table has to be added to kTrashableTables.
      conn.prepare("DELETE FROM trash WHERE id = ? AND user_id = ?").bind_all(*trash_id, user_id).run();
      tx.commit();
      return {};
    });
  }

  Result<void> purge(std::int64_t user_id, domain::TrashKind kind, const std::string& id) override {
    return guarded([&]() -> Result<void> {
      Transaction tx(db_, user_id);
      auto& conn = tx.connection();
      // The lookup is what lets purge report not_found; a delete that matches no row is not an
      // error in SQLite.
      auto trash_id = find_trash(conn, user_id, kind, id);
      if (!trash_id) return std::unexpected(StoreError::not_found());
      // The records holding this trash id go with the row (ON DELETE CASCADE), and what hangs on them in turn.
      conn.prepare("DELETE FROM trash WHERE id = ? AND user_id = ?").bind_all(*trash_id, user_id).run();
      tx.commit();
      return {};
    });
  }

  // An already empty trash counts as success. The records go by the same cascade as in purge.
  Result<void> empty_trash(std::int64_t user_id) override {
    return guarded([&]() -> Result<void> {
      Transaction tx(db_, user_id);
      tx.prepare("DELETE FROM trash WHERE user_id = ?").bind(1, user_id).run();
      tx.commit();
      return {};
    });
  }

 private:
  // Not owned: the Database has to outlive the repository.
  Database& db_;
};

}  // namespace

std::unique_ptr<TrashRepository> make_sqlite_trash_repository(Database& db) {
  return std::make_unique<SqliteTrashRepository>(db);
}

}  // namespace orbela::store
