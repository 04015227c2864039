/*
 * Turns one onboarding request into profile, role, tag, task, repeat and ambition rows, written in
 * a single transaction. planOnboarding decides what to create, asking about existing names through
 * two callbacks that query the same connection, and the rest of the method carries out its plan.
 * Roles must be written before tasks, because a planned task names its role by index into the ids
 * gathered on the way. The new or reused ids go back to the caller as text, together with the time
 * of onboarding.
 */
#include "store/sqlite/sqlite_account_repositories.hpp"

#include "domain/record_id.hpp"
#include "store/clock.hpp"
#include "store/sqlite/sqlite_store.hpp"

namespace orbela::store {

namespace {

class SqliteOnboardingRepository final : public OnboardingRepository {
 public:
  explicit SqliteOnboardingRepository(Database& db) : db_(db) {}

  Result<OnboardingDone> onboard(std::int64_t user_id, const domain::OnboardingRequest& request, domain::Date today,
                                 int seconds_of_day) override {
    return guarded([&]() -> Result<OnboardingDone> {
      Transaction tx(db_, user_id);
      auto& conn = tx.connection();
      // Looks a role up by its name key and gives its id, so that the plan can reuse it. A role in
      // the trash does not count, so the same name then leads to a new role.
      auto existing_role = [&](std::string_view key) -> std::optional<std::string> {
        auto st = conn.prepare("SELECT id FROM roles WHERE user_id = ? AND name_key = ? AND trash_id IS NULL");
        st.bind_all(user_id, key);
        if (!st.step()) return std::nullopt;
        return domain::recordIdText(st.int64(0));
      };
      // Tags need just a yes or no, as the plan carries no id for an existing tag.
      auto existing_tag = [&](std::string_view key) {
        auto st = conn.prepare("SELECT 1 FROM tags WHERE user_id = ? AND name_key = ? AND trash_id IS NULL");
        st.bind_all(user_id, key);
        return st.step();
      };
      // The plan is made before the first write, so a refused request returns with nothing stored,
      // and the error names the field at fault.
      auto plan = domain::planOnboarding(request, today, seconds_of_day, existing_role, existing_tag);
      if (!plan) return std::unexpected(StoreError::invalid(plan.error().field, domain::sentence(plan.error())));

      const std::string now = domain::utcTimestamp(now_seconds());
      const std::string today_key = today.key();
      OnboardingDone done;

      // The user may already have a profile; the conflict clause then overwrites its gender, birth
      // year and locale, also with null where the plan has no value.
      conn.prepare(
              "INSERT INTO profiles (user_id, gender, birth_year, locale, updated_at) VALUES (?, ?, ?, ?, ?) "
              "ON CONFLICT (user_id) DO UPDATE SET gender = excluded.gender, birth_year = excluded.birth_year, "
              "locale = excluded.locale, updated_at = excluded.updated_at")
          .bind_all(user_id, plan->profile.gender, plan->profile.birthYear, plan->profile.locale, now)
          .run();

      // Gets one entry for each planned role, reused or new, in plan order. Tasks rely on this:
      // roleIndex 1 means the second planned role, whichever way its id was found.
      std::vector<std::int64_t> role_ids;
      for (const auto& role : plan->roles) {
        if (role.existingId) {
          role_ids.push_back(*domain::parseRecordId(*role.existingId));
        } else {
          conn.prepare(
                  "INSERT INTO roles (user_id, name, name_key, icon_name, color, description, created_on, created_at, "
                  "updated_at) VALUES (?, ?, ?, ?, ?, NULL, ?, ?, ?)")
              .bind_all(user_id, role.name.text, role.name.key, role.iconName, role.color, today_key, now, now)
              .run();
          role_ids.push_back(conn.last_insert_id());
        }
        done.role_ids.push_back(domain::recordIdText(role_ids.back()));
      }

      for (const auto& tag : plan->tags) {
        // There is no lookup here, unlike for roles: whatever tag the plan lists is inserted as
        // new.
        conn.prepare("INSERT INTO tags (user_id, name, name_key, kind, created_at, updated_at) VALUES (?, ?, ?, 0, ?, ?)")
            .bind_all(user_id, tag.text, tag.key, now, now)
            .run();
        done.tag_ids.push_back(domain::recordIdText(conn.last_insert_id()));
      }

      for (const auto& planned : plan->tasks) {
        const auto& t = planned.task;
        std::optional<std::int64_t> role;
        // at() throws on an index outside the planned roles instead of reading past the end.
        // Without a roleIndex the role stays null.
        if (planned.roleIndex) role = role_ids.at(*planned.roleIndex);
        // created_at comes from the plan, while updated_at is the time of this write.
        conn.prepare(
                "INSERT INTO tasks (user_id, text, description, created_at, start_at, closed_at, deadline_at, flags, "
                "priority, target_count, life_role_id, project_id, updated_at) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, NULL, ?)")
            .bind_all(user_id, t.text, t.description, t.createdAt, t.startAt, t.closedAt, t.deadlineAt, t.flags,
                      t.priority, t.targetCount, role, now)
            .run();
        const std::int64_t task_id = conn.last_insert_id();
        done.task_ids.push_back(domain::recordIdText(task_id));
        // The role is stored twice, in the task's life_role_id and as a task_roles row; position 0
        // marks it as the first and here sole role.
        if (role) {
          conn.prepare("INSERT INTO task_roles (user_id, task_id, role_id, position) VALUES (?, ?, ?, 0)")
              .bind_all(user_id, task_id, *role)
              .run();
        }
        for (const auto& r : t.repeats) {
          // The time and the end date are stored as text keys, and an absent one is stored as
          // null.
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
        done.ambition_ids.push_back(domain::recordIdText(conn.last_insert_id()));
      }

      // COALESCE keeps the first onboarding time: if onboarded_at is already set, a later run
      // leaves it unchanged, whatever `now` is.
      conn.prepare("UPDATE accounts SET onboarded_at = COALESCE(onboarded_at, ?) WHERE id = ?")
          .bind_all(now, user_id)
          .run();
      {
        // The value is read back because it may be older than `now`. An account that does not
        // exist shows up here, since the UPDATE matches no row without failing; the return then
        // skips the commit.
        auto st = conn.prepare("SELECT onboarded_at FROM accounts WHERE id = ?");
        st.bind(1, user_id);
        if (!st.step()) return std::unexpected(StoreError::not_found());
        done.onboarded_at = st.text(0);
      }
      tx.commit();
      return done;
    });
  }

 private:
  Database& db_;
};

}  // namespace

std::unique_ptr<OnboardingRepository> make_sqlite_onboarding_repository(Database& db) {
  return std::make_unique<SqliteOnboardingRepository>(db);
}

}  // namespace orbela::store
