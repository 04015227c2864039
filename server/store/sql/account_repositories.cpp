// The repositories of an account's trash, first start, assistant keys and feedback.
#include <array>
#include <string_view>

#include "domain/record_id.hpp"
#include "store/sql/dialect.hpp"
#include "store/sql/store.hpp"

namespace orbela::store::sql {

namespace {

// Every table whose rows can sit in the trash (fixed names, never outside input).
constexpr std::array<std::string_view, 7> kTrashableTables{"roles",     "projects", "tags",         "tasks",
                                                           "ambitions", "notes",    "anniversaries"};

// Tables whose live names are unique per user, by trash kind.
std::string_view named_table(domain::TrashKind kind) {
  // Only these three kinds map to a table. Another kind yields an empty view, which would leave
  // the SQL built from it without a table name, so callers pass just Role, Project or Tag.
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

// Resolves an owner, kind and record id to the id of the trash row itself, the value that trashed
// records carry in their trash_id column. The user id is part of the filter, so another user's
// item looks the same as a missing one. Callers turn nullopt into not_found.
std::optional<std::int64_t> find_trash(Tx& tx, std::int64_t user_id, domain::TrashKind kind, const std::string& id) {
  auto row = tx.row("SELECT id FROM trash WHERE user_id = $1 AND kind = $2 AND record_id = $3", user_id,
                    domain::trashKindName(kind), id);
  if (!row) return std::nullopt;
  return row->int64(0);
}

// A trashed record stays in its own table with trash_id pointing at a row of trash; a live one has
// trash_id NULL. One trash row can hold several records, so restoring or purging it acts on all of
// them together.
class DbTrashRepository final : public TrashRepository {
 public:
  explicit DbTrashRepository(Db& db) : db_(db) {}

  Result<std::vector<TrashItem>> list_trash(std::int64_t user_id) override {
    return db_.read_one([&](Tx& tx) -> Result<std::vector<TrashItem>> {
      std::vector<TrashItem> items;
      // The id breaks ties between items deleted at the same moment, which keeps the order stable,
      // newest first.
      for (const auto& r : tx.exec("SELECT kind, record_id, title, deleted_at FROM trash WHERE user_id = $1 "
                                   "ORDER BY deleted_at DESC, id DESC",
                                   user_id)) {
        items.push_back(TrashItem{r.text(0), r.text(1), r.text(2), r.text(3)});
      }
      return items;
    });
  }

  Result<void> restore(std::int64_t user_id, domain::TrashKind kind, const std::string& id) override {
    // The write holds the account row's lock from its first statement: a restore and a purge of the same item,
    // or a restore and the creation of a name it brings back, on two nodes go one after the other.
    return db_.write(user_id, [&](Tx& tx) -> Result<void> {
      auto found = find_trash(tx, user_id, kind, id);
      if (!found) return std::unexpected(StoreError::not_found());
      const std::int64_t trash_id = *found;

      // Everything with a unique name that the restore would bring back.
      std::vector<domain::RestoredRecord> batch;
      // A single trash row can bring back names of several kinds, so all three tables are read,
      // whatever kind the caller asked for.
      for (auto k : {domain::TrashKind::Role, domain::TrashKind::Project, domain::TrashKind::Tag}) {
        for (const auto& r : tx.exec(
                 "SELECT id, name_key FROM " + std::string(named_table(k)) + " WHERE trash_id = $1 AND user_id = $2",
                 trash_id, user_id)) {
          batch.push_back({k, domain::recordIdText(r.int64(0)), r.text(1)});
        }
      }
      // Only live rows count as holders of a name. The records being restored still have their
      // trash_id at this point, so they cannot conflict with themselves.
      auto taken = [&](domain::TrashKind k, std::string_view key) {
        return !tx.exec("SELECT 1 FROM " + std::string(named_table(k)) +
                            " WHERE user_id = $1 AND name_key = $2 AND trash_id IS NULL",
                        user_id, key)
                    .empty();
      };
      // This check stands before the first UPDATE, so one taken name refuses the whole restore and
      // no record of the batch comes back alone.
      if (domain::restoreConflict(batch, taken))
        return std::unexpected(StoreError::conflict("Something else has taken this name."));

      // The records must be detached before the trash row is deleted, because the delete cascades
      // to whatever still holds its id. For example, if trash row 12 holds a project and three
      // tasks, these updates set four trash_id values to NULL, and the DELETE then removes row 12
      // alone. A table missing from the list would lose its records here.
      for (auto table : kTrashableTables) {
        tx.exec("UPDATE " + std::string(table) + " SET trash_id = NULL WHERE trash_id = $1 AND user_id = $2", trash_id,
                user_id);
      }
      tx.exec("DELETE FROM trash WHERE id = $1 AND user_id = $2", trash_id, user_id);
      return {};
    });
  }

  // Permanent: unlike restore, it leaves trash_id set on the records so that the cascade takes
  // them. Purging the same item a second time gives not_found.
  Result<void> purge(std::int64_t user_id, domain::TrashKind kind, const std::string& id) override {
    return db_.write(user_id, [&](Tx& tx) -> Result<void> {
      auto trash_id = find_trash(tx, user_id, kind, id);
      if (!trash_id) return std::unexpected(StoreError::not_found());
      // The records holding this trash id go with the row (ON DELETE CASCADE), and what hangs on them in turn.
      tx.exec("DELETE FROM trash WHERE id = $1 AND user_id = $2", *trash_id, user_id);
      return {};
    });
  }

  Result<void> empty_trash(std::int64_t user_id) override {
    return db_.write(user_id, [&](Tx& tx) -> Result<void> {
      // Live records have a NULL trash_id, so the cascade does not reach them. Emptying a trash
      // that is already empty succeeds.
      tx.exec("DELETE FROM trash WHERE user_id = $1", user_id);
      return {};
    });
  }

 private:
  Db& db_;
};

class DbOnboardingRepository final : public OnboardingRepository {
 public:
  explicit DbOnboardingRepository(Db& db) : db_(db) {}

  // Runs as one write: look up existing names, plan, then store the profile, roles, tags, tasks
  // with their repeats, and ambitions, and finally mark the account. Roles come before tasks
  // because tasks refer to the database ids of roles.
  Result<OnboardingDone> onboard(std::int64_t user_id, const domain::OnboardingRequest& request, domain::Date today,
                                 int seconds_of_day, const std::string& now) override {
    // Two onboardings of one account at once: the write holds the account row's lock from its first statement,
    // so the second sees the roles and tags the first made (as it would one after the other on SQLite).
    return db_.write(user_id, [&](Tx& tx) -> Result<OnboardingDone> {
      // A role in the trash does not count as existing, so its name may be used for a new role.
      // The id is handed to the planner as text and parsed back when the role is reused.
      auto existing_role = [&](std::string_view key) -> std::optional<std::string> {
        auto row =
            tx.row("SELECT id FROM roles WHERE user_id = $1 AND name_key = $2 AND trash_id IS NULL", user_id, key);
        if (!row) return std::nullopt;
        return domain::recordIdText(row->int64(0));
      };
      auto existing_tag = [&](std::string_view key) {
        return !tx.exec("SELECT 1 FROM tags WHERE user_id = $1 AND name_key = $2 AND trash_id IS NULL", user_id, key)
                    .empty();
      };
      // The planner gets both lookups as callbacks and so sees the account's names under this
      // write's lock. An invalid request returns here, before anything has been inserted.
      auto plan = domain::planOnboarding(request, today, seconds_of_day, existing_role, existing_tag);
      if (!plan) return std::unexpected(StoreError::invalid(plan.error().field, domain::sentence(plan.error())));
      const std::string today_key = today.key();
      OnboardingDone done;
      // Takes the first row without a check. That holds for the statements below, since a plain
      // INSERT of one row with RETURNING id gives one row.
      auto id_of = [](const Rows& r) { return r[0].int64(0); };

      // An account has one profile row, so onboarding again overwrites its values instead of
      // failing on the duplicate user_id.
      tx.exec(
          "INSERT INTO profiles (user_id, gender, birth_year, locale, updated_at) VALUES ($1, $2, $3, $4, $5) "
          "ON CONFLICT (user_id) DO UPDATE SET gender = excluded.gender, birth_year = excluded.birth_year, "
          "locale = excluded.locale, updated_at = excluded.updated_at",
          user_id, plan->profile.gender, plan->profile.birthYear, plan->profile.locale, now);

      // Kept parallel to plan->roles, with one entry for each role in the same order, because
      // tasks name their role by position. With a reused role of id 7 followed by a new one that
      // gets id 31, the vector is {7, 31} and a task with roleIndex 1 is linked to role 31.
      std::vector<std::int64_t> role_ids;
      for (const auto& role : plan->roles) {
        if (role.existingId) {
          // The dereference needs an existingId that parseRecordId accepts, such as the text
          // existing_role produces.
          role_ids.push_back(*domain::parseRecordId(*role.existingId));
        } else {
          role_ids.push_back(id_of(tx.exec(
              "INSERT INTO roles (user_id, name, name_key, icon_name, color, description, created_on, created_at, "
              "updated_at) VALUES ($1, $2, $3, $4, $5, NULL, $6, $7, $8) RETURNING id",
              user_id, role.name.text, role.name.key, role.iconName, role.color, today_key, now, now)));
        }
        // Reused roles are reported along with new ones, so the caller gets an id for each role of
        // the plan.
        done.role_ids.push_back(domain::recordIdText(role_ids.back()));
      }

      for (const auto& tag : plan->tags) {
        done.tag_ids.push_back(domain::recordIdText(id_of(tx.exec(
            "INSERT INTO tags (user_id, name, name_key, kind, created_at, updated_at) VALUES ($1, $2, $3, 0, $4, $5) "
            "RETURNING id",
            user_id, tag.text, tag.key, now, now))));
      }

      for (const auto& planned : plan->tasks) {
        const auto& t = planned.task;
        std::optional<std::int64_t> role;
        // A task without a roleIndex keeps an empty role, stored as NULL in life_role_id. The at()
        // call throws on an index outside the plan's roles instead of reading past the end.
        if (planned.roleIndex) role = role_ids.at(*planned.roleIndex);
        const std::int64_t task_id = id_of(tx.exec(
            "INSERT INTO tasks (user_id, text, description, created_at, start_at, closed_at, deadline_at, flags, "
            "priority, target_count, life_role_id, project_id, updated_at) "
            "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, NULL, $12) RETURNING id",
            user_id, t.text, t.description, t.createdAt, t.startAt, t.closedAt, t.deadlineAt, t.flags, t.priority,
            t.targetCount, role, now));
        done.task_ids.push_back(domain::recordIdText(task_id));
        // The role is stored twice, in tasks.life_role_id and as the task_roles entry at position
        // 0. A change to one of these writes needs the same change in the other.
        if (role) {
          tx.exec("INSERT INTO task_roles (user_id, task_id, role_id, position) VALUES ($1, $2, $3, 0)", user_id,
                  task_id, *role);
        }
        for (const auto& r : t.repeats) {
          // Time and end date are stored as text keys; an absent one stays empty and becomes NULL.
          std::optional<std::string> time;
          if (r.timeOfDay) time = domain::formatTimeKey(*r.timeOfDay);
          std::optional<std::string> until;
          if (r.untilDate) until = r.untilDate->key();
          tx.exec(
              "INSERT INTO repeats (user_id, task_id, kind, days, day_of_month, time_of_day, duration_minutes, "
              "reminder_minutes, until_date, show_missed, show_in_plan, starts_on, created_at, updated_at) "
              "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14)",
              user_id, task_id, static_cast<int>(r.kind), r.days, r.dayOfMonth, time, r.durationMinutes,
              r.reminderMinutes, until, r.showMissed, r.showInPlan, r.startsOn.key(), now, now);
        }
      }

      // Each dream of the plan becomes an ambition that starts at stage 0.
      for (const auto& title : plan->dreams) {
        done.ambition_ids.push_back(domain::recordIdText(id_of(
            tx.exec("INSERT INTO ambitions (user_id, title, stage, created_at, updated_at) VALUES ($1, $2, 0, $3, $4) "
                    "RETURNING id",
                    user_id, title, now, now))));
      }

      // COALESCE keeps the first onboarding time. If onboarded_at is already set, a later run
      // leaves it alone, and RETURNING hands back that stored value instead of now.
      auto onboarded =
          tx.row("UPDATE accounts SET onboarded_at = COALESCE(onboarded_at, $1) WHERE id = $2 RETURNING onboarded_at",
                 now, user_id);
      if (!onboarded) return std::unexpected(StoreError::not_found());
      done.onboarded_at = onboarded->text(0);
      return done;
    });
  }

 private:
  Db& db_;
};

// Keys are found by their hash alone; the name and prefix are kept for display. Neither the list
// nor the result of a creation carries the hash.
class DbApiKeyRepository final : public ApiKeyRepository {
 public:
  explicit DbApiKeyRepository(Db& db) : db_(db) {}

  Result<std::vector<ApiKey>> list_api_keys(std::int64_t user_id) override {
    return db_.read_one([&](Tx& tx) -> Result<std::vector<ApiKey>> {
      std::vector<ApiKey> keys;
      for (const auto& r :
           tx.exec("SELECT id, name, prefix, created_at, last_used_at, expires_at, scope FROM api_keys "
                   "WHERE user_id = $1 ORDER BY id",
                   user_id)) {
        // last_used_at is empty until the first use, and expires_at is empty for a key that does
        // not expire.
        keys.push_back(ApiKey{domain::recordIdText(r.int64(0)), r.text(1), r.text(2), r.text(3), r.optional_text(4),
                              r.optional_text(5), r.text(6)});
      }
      return keys;
    });
  }

  Result<ApiKey> create_api_key(std::int64_t user_id, const std::string& name, const std::string& prefix,
                                const std::string& key_hash, const std::string& now,
                                const std::optional<std::string>& expires_at, const std::string& scope) override {
    return db_.write(user_id, [&](Tx& tx) -> Result<ApiKey> {
      auto r = tx.exec(
          "INSERT INTO api_keys (user_id, name, prefix, key_hash, created_at, expires_at, scope) VALUES ($1, $2, $3, "
          "$4, $5, $6, $7) RETURNING id",
          user_id, name, prefix, key_hash, now, expires_at, scope);
      // Built from the arguments and the new id without reading the row again. The last use is
      // empty because the INSERT does not set it.
      return ApiKey{domain::recordIdText(r[0].int64(0)), name, prefix, now, std::nullopt, expires_at, scope};
    });
  }

  Result<void> delete_api_key(std::int64_t user_id, std::int64_t id) override {
    return db_.write(user_id, [&](Tx& tx) -> Result<void> {
      // RETURNING tells a real delete from one that matched nothing. A key of another user is
      // reported as not_found, like one that does not exist.
      if (tx.exec("DELETE FROM api_keys WHERE id = $1 AND user_id = $2 RETURNING id", id, user_id).empty())
        return std::unexpected(StoreError::not_found());
      return {};
    });
  }

  // Checks a key and records its use. With mark_before the key is first only read, and
  // last_used_at is rewritten just when it is empty or older than that mark. If the mark is 10:00,
  // a key last used at 10:05 is answered from the read, while one last used at 09:50 goes on to
  // the write. Without a mark, each use writes.
  Result<ApiKeyUse> use_api_key(const std::string& key_hash, const std::string& now, const std::string& scope,
                                const std::optional<std::string>& mark_before) override {
    if (mark_before) {
      // Most uses of a recently used key write nothing.
      auto seen = db_.read_one([&](Tx& tx) -> Result<std::optional<Row>> {
        return tx.row(
            "SELECT id, user_id, last_used_at FROM api_keys WHERE key_hash = $1 AND scope = $2 AND "
            "(expires_at IS NULL OR expires_at > $3)",
            key_hash, scope, now);
      });
      // Two layers to unwrap: the outer result fails when the read itself failed, and the inner
      // optional is empty when no key matches the hash and scope or the key has expired.
      if (!seen) return std::unexpected(seen.error());
      if (!*seen) return std::unexpected(StoreError::not_found());
      const auto last = (*seen)->optional_text(2);
      // The timestamps are compared as text, which gives time order only while both use the same
      // fixed-width format.
      if (last && *last >= *mark_before) {
        return ApiKeyUse{(*seen)->int64(1), domain::recordIdText((*seen)->int64(0))};
      }
    }
    // The owner is not known until the row is found, so this write starts without a user id and
    // names the account afterwards through changes_account.
    return db_.write([&](Tx& tx) -> Result<ApiKeyUse> {
      // Scope and expiry are tested again in the UPDATE itself, since the key may have been
      // deleted or run out after the read above. A key whose expires_at equals now is already
      // refused.
      auto row = tx.row(
          "UPDATE api_keys SET last_used_at = $1 WHERE key_hash = $2 AND scope = $3 AND "
          "(expires_at IS NULL OR expires_at > $1) RETURNING id, user_id",
          now, key_hash, scope);
      if (!row) return std::unexpected(StoreError::not_found());
      ApiKeyUse use;
      use.key_id = domain::recordIdText(row->int64(0));
      use.user_id = row->int64(1);
      tx.changes_account(use.user_id);  // the key list shows when each key was last used
      return use;
    });
  }

 private:
  Db& db_;
};

// A session is a chain of refresh tokens in which each renewal marks the old token as rotated and
// adds a new one. refresh_chains holds one row per device, refresh_tokens the tokens themselves.
class DbSessionRepository final : public SessionRepository {
 public:
  explicit DbSessionRepository(Db& db) : db_(db) {}

  // Finds the chain through the token's hash. An unknown token, or one whose chain has no row,
  // changes nothing and still succeeds.
  Result<void> note_device(const std::string& token_hash, const std::string& user_agent) override {
    return db_.write([&](Tx& tx) -> Result<void> {
      auto row = tx.row(
          "UPDATE refresh_chains SET user_agent = $1 WHERE chain_id = "
          "(SELECT chain_id FROM refresh_tokens WHERE token_hash = $2) RETURNING user_id",
          user_agent, token_hash);
      if (row) tx.changes_account(row->int64(0));  // the device list shows the renewal
      return {};
    });
  }

  Result<std::vector<DeviceSession>> list_sessions(std::int64_t user_id, std::int64_t now) override {
    return db_.read_one([&](Tx& tx) -> Result<std::vector<DeviceSession>> {
      std::vector<DeviceSession> out;
      // A chain is listed only while it has a token that can still be renewed: not rotated, not
      // revoked and not expired. Rotated tokens remain in the table, so without the rotated_at
      // test they could keep a finished session on the list.
      for (const auto& r : tx.exec(
               "SELECT c.id, c.created_at, c.renewed_at, c.user_agent, c.chain_id FROM refresh_chains c "
               "WHERE c.user_id = $1 AND EXISTS (SELECT 1 FROM refresh_tokens t WHERE t.chain_id = c.chain_id "
               "AND t.rotated_at IS NULL AND t.revoked_at IS NULL AND t.expires_at > $2) ORDER BY c.id",
               user_id, now)) {
        out.push_back(DeviceSession{r.int64(0), r.int64(1), r.int64(2), r.optional_text(3), r.text(4)});
      }
      return out;
    });
  }

  Result<void> revoke_session(std::int64_t user_id, std::int64_t id, std::int64_t now) override {
    return db_.write(user_id, [&](Tx& tx) -> Result<void> {
      // Turns the id shown in the list into the chain id and checks the owner, since revoke_chain
      // itself does not look at the user.
      auto chain = tx.row("SELECT chain_id FROM refresh_chains WHERE id = $1 AND user_id = $2", id, user_id);
      if (!chain) return std::unexpected(StoreError::not_found());
      // Zero means the session had no usable token left, so revoking it a second time gives
      // not_found.
      if (revoke_chain(tx, chain->text(0), now) == 0) return std::unexpected(StoreError::not_found());
      return {};
    });
  }

  // Signs out with a token alone. The lookup ignores the token's state, so a rotated or expired
  // one still identifies its chain and user.
  Result<void> revoke_by_token(const std::string& token_hash, bool everywhere, std::int64_t now) override {
    return db_.write([&](Tx& tx) -> Result<void> {
      auto found = tx.row("SELECT chain_id, user_id FROM refresh_tokens WHERE token_hash = $1", token_hash);
      // An unknown token counts as success: there is no session to end.
      if (!found) return {};
      const std::int64_t user_id = found->int64(1);
      std::vector<std::string> chains;
      if (everywhere) {
        // The chain ids are sorted so that two calls for the same user take the chain locks in the
        // same order and do not wait on each other in a circle.
        for (const auto& r : tx.exec("SELECT DISTINCT chain_id FROM refresh_tokens WHERE user_id = $1 AND "
                                     "revoked_at IS NULL ORDER BY chain_id",
                                     user_id)) {
          chains.push_back(r.text(0));
        }
      } else {
        chains.push_back(found->text(0));
      }
      for (const auto& chain : chains) revoke_chain(tx, chain, now);
      tx.changes_account(user_id);
      return {};
    });
  }

 private:
  // Revokes every live token of the chain under the chain's lock (the one its rotations hold), so that a renewal
  // racing the revocation is decided before or after it, never half-way. Returns how many tokens it revoked.
  static std::size_t revoke_chain(Tx& tx, const std::string& chain, std::int64_t now) {
    // The lock has to come before the SELECT. Otherwise a rotation could add a token between the
    // count and the UPDATE.
    dialect::lock_until_commit(tx, chain);
    // Counts only tokens that could still be used; the UPDATE below reaches further.
    const auto live = tx.exec(
        "SELECT id FROM refresh_tokens WHERE chain_id = $1 AND revoked_at IS NULL AND rotated_at IS NULL AND "
        "expires_at > $2",
        chain, now);
    // Rotated and expired tokens are marked too. In a chain with two rotated tokens and one
    // current token, three rows are marked but the result is 1. Presenting one of the old tokens
    // later then gives the outcome revoked, because rotate_refresh_token tests that before reuse.
    tx.exec("UPDATE refresh_tokens SET revoked_at = $1 WHERE chain_id = $2 AND revoked_at IS NULL", now, chain);
    return live.size();
  }

  Db& db_;
};

class DbFeedbackRepository final : public FeedbackRepository {
 public:
  explicit DbFeedbackRepository(Db& db) : db_(db) {}

  // A lone insert that depends on no earlier check, so it uses the write without a user id and
  // does not call changes_account.
  Result<void> add_feedback(std::int64_t user_id, const std::string& message, const std::string& now) override {
    return db_.write([&](Tx& tx) -> Result<void> {
      tx.exec("INSERT INTO feedback (user_id, message, created_at) VALUES ($1, $2, $3)", user_id, message, now);
      return {};
    });
  }

 private:
  Db& db_;
};

}  // namespace

// The classes above are local to this source file, so these functions are how other code obtains
// them. Each repository keeps a reference to db, which must outlive it.
std::unique_ptr<TrashRepository> make_trash_repository(Db& db) { return std::make_unique<DbTrashRepository>(db); }
std::unique_ptr<OnboardingRepository> make_onboarding_repository(Db& db) {
  return std::make_unique<DbOnboardingRepository>(db);
}
std::unique_ptr<ApiKeyRepository> make_api_key_repository(Db& db) { return std::make_unique<DbApiKeyRepository>(db); }
std::unique_ptr<SessionRepository> make_session_repository(Db& db) {
  return std::make_unique<DbSessionRepository>(db);
}
std::unique_ptr<FeedbackRepository> make_feedback_repository(Db& db) {
  return std::make_unique<DbFeedbackRepository>(db);
}

}  // namespace orbela::store::sql
