/*
 * Keeps a user's trash, first-time setup, assistant keys and feedback in SQLite behind one
 * repository whose only state is a reference to the shared database. Lists read straight from the
 * calling thread's connection, while methods that change data open a write Transaction, look
 * things up and write on its connection, and commit last, so an early error return rolls back
 * whatever was done. Restoring and purging both turn on the trash_id column: it is NULL in a live
 * row, and in a deleted one it points to the trash row that took it away.
 */
#include "store/sqlite/sqlite_account_data.hpp"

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
  switch (kind) {
    case domain::TrashKind::Role:
      return "roles";
    case domain::TrashKind::Project:
      return "projects";
    case domain::TrashKind::Tag:
      return "tags";
    // restore() asks for the three kinds above and no others. An empty table name would make the
    // SQL it builds invalid, so a new caller must not pass other kinds.
    default:
      return {};
  }
}

// Gives the id of the trash row, not of the record. Kind and record id must match the record that
// was itself deleted; something that went to the trash along with it shares the trash id but has
// no row of its own here, so asking for it yields nullopt.
std::optional<std::int64_t> find_trash(Connection& conn, std::int64_t user_id, domain::TrashKind kind,
                                       const std::string& id) {
  auto st = conn.prepare("SELECT id FROM trash WHERE user_id = ? AND kind = ? AND record_id = ?");
  st.bind_all(user_id, domain::trashKindName(kind), id);
  if (!st.step()) return std::nullopt;
  return st.int64(0);
}

std::string id_text(std::int64_t id) { return std::to_string(id); }

class SqliteAccountDataRepository final : public AccountDataRepository {
 public:
  explicit SqliteAccountDataRepository(Database& db) : db_(db) {}

  // ---- Trash ----

  Result<std::vector<TrashItem>> list_trash(std::int64_t user_id) override {
    return guarded([&]() -> Result<std::vector<TrashItem>> {
      // A single SELECT sees one consistent state by itself, so no Transaction is opened. The
      // newest deletion comes first, and equal deleted_at values fall back to the higher id, which
      // keeps the order stable.
      auto st = db_.connection().prepare(
          "SELECT kind, record_id, title, deleted_at FROM trash WHERE user_id = ? ORDER BY deleted_at DESC, id DESC");
      st.bind(1, user_id);
      std::vector<TrashItem> items;
      while (st.step()) items.push_back(TrashItem{st.text(0), st.text(1), st.text(2), st.text(3)});
      return items;
    });
  }

  // Brings back whatever shares the record's trash id, or nothing at all. If role "Work" was
  // trashed as row 12 and a live role has since taken the same name key, the call ends in a
  // conflict and row 12 stays as it was.
  Result<void> restore(std::int64_t user_id, domain::TrashKind kind, const std::string& id) override {
    return guarded([&]() -> Result<void> {
      Transaction tx(db_, Transaction::Kind::write);
      auto& conn = tx.connection();
      auto trash_id = find_trash(conn, user_id, kind, id);
      if (!trash_id) return std::unexpected(StoreError::not_found());

      // Everything with a unique name that the restore would bring back.
      std::vector<domain::RestoredRecord> batch;
      for (auto k : {domain::TrashKind::Role, domain::TrashKind::Project, domain::TrashKind::Tag}) {
        // A table name cannot be a bound parameter, so it is joined into the text from the fixed
        // names of named_table(); the values are still bound.
        auto st = conn.prepare("SELECT id, name_key FROM " + std::string(named_table(k)) +
                               " WHERE trash_id = ? AND user_id = ?");
        st.bind_all(*trash_id, user_id);
        while (st.step()) batch.push_back({k, id_text(st.int64(0)), st.text(1)});
      }
      // Counts live rows only. The rows about to be restored still carry their trash id at this
      // point, so they never collide with themselves. The writer lock held by the transaction
      // keeps the answer true until the commit.
      auto taken = [&](domain::TrashKind k, std::string_view key) {
        auto st = conn.prepare("SELECT 1 FROM " + std::string(named_table(k)) +
                               " WHERE user_id = ? AND name_key = ? AND trash_id IS NULL");
        st.bind_all(user_id, key);
        return st.step();
      };
      if (domain::restoreConflict(batch, taken))
        return std::unexpected(StoreError::conflict("Something else has taken this name."));

      // The records must let go of the trash row before it is deleted below: the delete cascades
      // to rows that still hold its id, so the other order would destroy what is being restored.
      for (auto table : kTrashableTables) {
        conn.prepare("UPDATE " + std::string(table) + " SET trash_id = NULL WHERE trash_id = ? AND user_id = ?")
            .bind_all(*trash_id, user_id)
            .run();
      }
      conn.prepare("DELETE FROM trash WHERE id = ? AND user_id = ?").bind_all(*trash_id, user_id).run();
      tx.commit();
      return {};
    });
  }

  // Works for the record that was deleted, named by kind and id, and takes along the records that
  // share its trash row. A record that is still live has no trash row and gives not_found.
  Result<void> purge(std::int64_t user_id, domain::TrashKind kind, const std::string& id) override {
    return guarded([&]() -> Result<void> {
      Transaction tx(db_, Transaction::Kind::write);
      auto& conn = tx.connection();
      auto trash_id = find_trash(conn, user_id, kind, id);
      if (!trash_id) return std::unexpected(StoreError::not_found());
      // The records holding this trash id go with the row (ON DELETE CASCADE), and what hangs on them in turn.
      conn.prepare("DELETE FROM trash WHERE id = ? AND user_id = ?").bind_all(*trash_id, user_id).run();
      tx.commit();
      return {};
    });
  }

  Result<void> empty_trash(std::int64_t user_id) override {
    return guarded([&]() -> Result<void> {
      Transaction tx(db_, Transaction::Kind::write);
      // Removes the trashed records through the same cascade as purge(). An empty trash deletes
      // zero rows and still succeeds.
      tx.prepare("DELETE FROM trash WHERE user_id = ?").bind(1, user_id).run();
      tx.commit();
      return {};
    });
  }

  // ---- Onboarding ----

  Result<OnboardingDone> onboard(std::int64_t user_id, const domain::OnboardingRequest& request, domain::Date today,
                                 int seconds_of_day) override {
    return guarded([&]() -> Result<OnboardingDone> {
      // The write transaction opens before the plan is made, because the plan depends on which
      // names exist. With the writer lock held, a name found free while planning is still free
      // when its row is inserted.
      Transaction tx(db_, Transaction::Kind::write);
      auto& conn = tx.connection();
      // Yields the id rather than a yes or no, so that the plan can point to a live role of that
      // name and the loop below can link tasks to it instead of inserting a second one.
      auto existing_role = [&](std::string_view key) -> std::optional<std::string> {
        auto st = conn.prepare("SELECT id FROM roles WHERE user_id = ? AND name_key = ? AND trash_id IS NULL");
        st.bind_all(user_id, key);
        if (!st.step()) return std::nullopt;
        return id_text(st.int64(0));
      };
      auto existing_tag = [&](std::string_view key) {
        auto st = conn.prepare("SELECT 1 FROM tags WHERE user_id = ? AND name_key = ? AND trash_id IS NULL");
        st.bind_all(user_id, key);
        return st.step();
      };
      auto plan = domain::planOnboarding(request, today, seconds_of_day, existing_role, existing_tag);
      // Nothing has been written yet, so a rejected request leaves the account untouched.
      if (!plan) return std::unexpected(StoreError::invalid(plan.error().field, domain::sentence(plan.error())));

      // Read once, so that the rows written by this call share one timestamp.
      const std::string now = domain::utcTimestamp(now_seconds());
      const std::string today_key = today.key();
      OnboardingDone done;

      // A user has at most one profile row: a second run overwrites its four values instead of
      // failing on the duplicate user_id.
      conn.prepare(
              "INSERT INTO profiles (user_id, gender, birth_year, locale, updated_at) VALUES (?, ?, ?, ?, ?) "
              "ON CONFLICT (user_id) DO UPDATE SET gender = excluded.gender, birth_year = excluded.birth_year, "
              "locale = excluded.locale, updated_at = excluded.updated_at")
          .bind_all(user_id, plan->profile.gender, plan->profile.birthYear, plan->profile.locale, now)
          .run();

      // Runs parallel to plan->roles, because tasks name their role by position in that list. If
      // the plan holds existing role 7 and then a new role stored as 12, this becomes {7, 12}, and
      // a task with roleIndex 1 gets role 12.
      std::vector<std::int64_t> role_ids;
      for (const auto& role : plan->roles) {
        if (role.existingId) {
          // Dereferenced without a check, so existingId has to be a well-formed record id, such as
          // the decimal text that existing_role returns.
          role_ids.push_back(*domain::parseRecordId(*role.existingId));
        } else {
          conn.prepare(
                  "INSERT INTO roles (user_id, name, name_key, icon_name, color, description, created_on, created_at, "
                  "updated_at) VALUES (?, ?, ?, ?, ?, NULL, ?, ?, ?)")
              .bind_all(user_id, role.name.text, role.name.key, role.iconName, role.color, today_key, now, now)
              .run();
          role_ids.push_back(conn.last_insert_id());
        }
        done.role_ids.push_back(id_text(role_ids.back()));
      }

      for (const auto& tag : plan->tags) {
        conn.prepare("INSERT INTO tags (user_id, name, name_key, kind, created_at, updated_at) VALUES (?, ?, ?, 0, ?, ?)")
            .bind_all(user_id, tag.text, tag.key, now, now)
            .run();
        done.tag_ids.push_back(id_text(conn.last_insert_id()));
      }

      for (const auto& planned : plan->tasks) {
        const auto& t = planned.task;
        std::optional<std::int64_t> role;
        // at() throws on an index outside role_ids instead of reading past its end. A task without
        // a roleIndex keeps a NULL role.
        if (planned.roleIndex) role = role_ids.at(*planned.roleIndex);
        conn.prepare(
                "INSERT INTO tasks (user_id, text, description, created_at, start_at, closed_at, deadline_at, flags, "
                "priority, target_count, life_role_id, project_id, updated_at) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, NULL, ?)")
            .bind_all(user_id, t.text, t.description, t.createdAt, t.startAt, t.closedAt, t.deadlineAt, t.flags,
                      t.priority, t.targetCount, role, now)
            .run();
        // Saved at once, because the inserts into task_roles and repeats below move
        // last_insert_id() on to their own rows.
        const std::int64_t task_id = conn.last_insert_id();
        done.task_ids.push_back(id_text(task_id));
        // The role is stored twice: as the task's life_role_id above and as its first link,
        // position 0, here. Code that changes one has to keep the other in step.
        if (role) {
          conn.prepare("INSERT INTO task_roles (user_id, task_id, role_id, position) VALUES (?, ?, ?, 0)")
              .bind_all(user_id, task_id, *role)
              .run();
        }
        for (const auto& r : t.repeats) {
          // Both optionals stay empty when the repeat has no time or end date, and are then bound
          // as NULL.
          std::optional<std::string> time;
          if (r.timeOfDay) time = domain::formatTimeKey(*r.timeOfDay);
          std::optional<std::string> until;
          if (r.untilDate) until = r.untilDate->key();
          conn.prepare(
                  "INSERT INTO repeats (user_id, task_id, kind, days, day_of_month, time_of_day, duration_minutes, "
                  "reminder_minutes, until_date, show_missed, show_in_plan, starts_on, created_at, updated_at) "
                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
              .bind_all(user_id, task_id, static_cast<int>(r.kind), r.days, r.dayOfMonth, time, r.durationMinutes,
                        r.reminderMinutes, until, r.showMissed, r.showInPlan, r.startsOn.key(), now, now)
              .run();
        }
      }

      for (const auto& title : plan->dreams) {
        conn.prepare(
                "INSERT INTO ambitions (user_id, title, stage, created_at, updated_at) VALUES (?, ?, 0, ?, ?)")
            .bind_all(user_id, title, now, now)
            .run();
        done.ambition_ids.push_back(id_text(conn.last_insert_id()));
      }

      // COALESCE keeps the first completion time: an account onboarded earlier holds its old
      // value, and only a NULL is replaced by now.
      conn.prepare("UPDATE accounts SET onboarded_at = COALESCE(onboarded_at, ?) WHERE id = ?")
          .bind_all(now, user_id)
          .run();
      {
        // Read back because the stored time can be older than now. The block ends the SELECT
        // before the commit, and a missing account returns here without one, which undoes the
        // inserts above.
        auto st = conn.prepare("SELECT onboarded_at FROM accounts WHERE id = ?");
        st.bind(1, user_id);
        if (!st.step()) return std::unexpected(StoreError::not_found());
        done.onboarded_at = st.text(0);
      }
      tx.commit();
      return done;
    });
  }

  // ---- Assistant keys ----

  Result<std::vector<ApiKey>> list_api_keys(std::int64_t user_id) override {
    return guarded([&]() -> Result<std::vector<ApiKey>> {
      // The key hash is not selected, so it never leaves the store through the list. A key that
      // has not been used yet has an empty last_used_at.
      auto st = db_.connection().prepare(
          "SELECT id, name, prefix, created_at, last_used_at FROM api_keys WHERE user_id = ? ORDER BY id");
      st.bind(1, user_id);
      std::vector<ApiKey> keys;
      while (st.step()) keys.push_back(ApiKey{id_text(st.int64(0)), st.text(1), st.text(2), st.text(3), st.optional_text(4)});
      return keys;
    });
  }

  Result<ApiKey> create_api_key(std::int64_t user_id, const std::string& name, const std::string& prefix,
                                const std::string& key_hash) override {
    return guarded([&]() -> Result<ApiKey> {
      Transaction tx(db_, Transaction::Kind::write);
      const std::string now = domain::utcTimestamp(now_seconds());
      tx.prepare("INSERT INTO api_keys (user_id, name, prefix, key_hash, created_at) VALUES (?, ?, ?, ?, ?)")
          .bind_all(user_id, name, prefix, key_hash, now)
          .run();
      // Put together from the arguments and the new row id instead of a second query. It has to
      // mirror the INSERT above, with last_used_at still unset.
      ApiKey key{id_text(tx.connection().last_insert_id()), name, prefix, now, std::nullopt};
      tx.commit();
      return key;
    });
  }

  Result<void> delete_api_key(std::int64_t user_id, std::int64_t id) override {
    return guarded([&]() -> Result<void> {
      Transaction tx(db_, Transaction::Kind::write);
      tx.prepare("DELETE FROM api_keys WHERE id = ? AND user_id = ?").bind_all(id, user_id).run();
      // Zero changed rows means that the id is unknown or belongs to another user; the caller gets
      // the same answer for both.
      if (tx.connection().changes() == 0) return std::unexpected(StoreError::not_found());
      tx.commit();
      return {};
    });
  }

  // Takes no user id, since the hash is what tells whose key it is. Finding the key and stamping
  // its use happen in one write transaction, so the key cannot be deleted between the two.
  Result<ApiKeyUse> use_api_key(const std::string& key_hash) override {
    return guarded([&]() -> Result<ApiKeyUse> {
      Transaction tx(db_, Transaction::Kind::write);
      ApiKeyUse use;
      {
        auto st = tx.prepare("SELECT id, user_id FROM api_keys WHERE key_hash = ?");
        st.bind(1, key_hash);
        if (!st.step()) return std::unexpected(StoreError::not_found());
        use.key_id = id_text(st.int64(0));
        use.user_id = st.int64(1);
      }
      tx.prepare("UPDATE api_keys SET last_used_at = ? WHERE key_hash = ?")
          .bind_all(domain::utcTimestamp(now_seconds()), key_hash)
          .run();
      tx.commit();
      return use;
    });
  }

  // ---- Feedback ----

  Result<void> add_feedback(std::int64_t user_id, const std::string& message) override {
    return guarded([&]() -> Result<void> {
      Transaction tx(db_, Transaction::Kind::write);
      tx.prepare("INSERT INTO feedback (user_id, message, created_at) VALUES (?, ?, ?)")
          .bind_all(user_id, message, domain::utcTimestamp(now_seconds()))
          .run();
      tx.commit();
      return {};
    });
  }

 private:
  // Not owned: the database must outlive the repository.
  Database& db_;
};

}  // namespace

std::unique_ptr<AccountDataRepository> make_sqlite_account_data_repository(Database& db) {
  return std::make_unique<SqliteAccountDataRepository>(db);
}

}  // namespace orbela::store
