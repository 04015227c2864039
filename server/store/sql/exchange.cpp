// The ExchangeRepository: the pages an export walks and an import written in one transaction.
//
// An import runs behind the account's write (Db::write(account, …)): its name look-ups, its digest check and every
// insert hold together until it commits, and any failure rolls all of it back.
#include "store/exchange.hpp"

#include <unordered_map>

#include "domain/date.hpp"
#include "store/sql/exchange.hpp"
#include "store/sql/tasks_load.hpp"

namespace orbela::store::sql {

namespace {

std::optional<std::string> time_text(const std::optional<int>& minutes) {
  if (!minutes) return std::nullopt;
  return domain::formatTimeKey(*minutes);
}
std::optional<std::string> date_text(const std::optional<domain::Date>& d) {
  if (!d) return std::nullopt;
  return d->key();
}
std::optional<std::int64_t> as_int(const std::optional<int>& v) {
  if (!v) return std::nullopt;
  return *v;
}

// The new id of each ref of one kind.
struct Ids {
  std::vector<std::int64_t> ids;
  std::optional<std::int64_t> of(const std::optional<Ref>& ref) const {
    if (!ref) return std::nullopt;
    return ids.at(*ref);
  }
  std::int64_t at(Ref ref) const { return ids.at(ref); }
};

// The live record of the account holding this name key in a named table (fixed names), if any.
std::optional<std::int64_t> live_named(Tx& tx, const char* sql, std::int64_t user_id, const std::string& key) {
  auto row = tx.row(sql, user_id, key);
  if (!row) return std::nullopt;
  return row->int64(0);
}

class DbExchangeRepository final : public ExchangeRepository {
 public:
  explicit DbExchangeRepository(Db& db) : db_(db) {}

  Result<std::vector<domain::Task>> tasks_after(std::int64_t user_id, std::int64_t after, std::size_t limit) override {
    return db_.read([&](Tx& tx) -> Result<std::vector<domain::Task>> {
      task_rows::Loaded loaded;
      task_rows::read_tasks(tx.exec(task_rows::kSelectTasks +
                                        "WHERE t.user_id = $1 AND t.trash_id IS NULL AND t.id > $2 ORDER BY t.id "
                                        "LIMIT $3",
                                    user_id, after, static_cast<std::int64_t>(limit)),
                            loaded);
      if (!loaded.tasks.empty()) task_rows::load_details(tx, user_id, loaded);
      return std::move(loaded.tasks);
    });
  }

  Result<bool> imported_before(std::int64_t user_id, const std::string& digest) override {
    return db_.read_one([&](Tx& tx) -> Result<bool> {
      return !tx.exec("SELECT 1 FROM import_digests WHERE user_id = $1 AND digest = $2", user_id, digest).empty();
    });
  }

  Result<ImportAdded> import_plan(std::int64_t user_id, const ImportPlan& plan, const std::string& now) override {
    return db_.write(user_id, [&](Tx& tx) -> Result<ImportAdded> {
      ImportAdded added;
      if (plan.digest) {
        if (!tx.exec("SELECT 1 FROM import_digests WHERE user_id = $1 AND digest = $2", user_id, *plan.digest).empty())
          return std::unexpected(StoreError::invalid("copy", "This export was already imported into this account."));
        tx.exec("INSERT INTO import_digests (user_id, digest, created_at) VALUES ($1, $2, $3)", user_id, *plan.digest,
                now);
      }

      Ids roles;
      for (const auto& r : plan.roles) {
        auto there = live_named(tx, "SELECT id FROM roles WHERE user_id = $1 AND name_key = $2 AND trash_id IS NULL",
                                user_id, r.name_key);
        if (!there) {
          there = tx.exec("INSERT INTO roles (user_id, name, name_key, icon_name, color, description, created_on, "
                          "created_at, updated_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9) RETURNING id",
                          user_id, r.name, r.name_key, r.icon_name, r.color, r.description, r.created_on, now, now)[0]
                      .int64(0);
          ++added.roles;
        }
        roles.ids.push_back(*there);
      }

      Ids projects;
      for (const auto& p : plan.projects) {
        auto there = live_named(
            tx, "SELECT id FROM projects WHERE user_id = $1 AND name_key = $2 AND trash_id IS NULL", user_id,
            p.name_key);
        if (!there) {
          there = tx.exec("INSERT INTO projects (user_id, name, name_key, description, is_paused, started_at, "
                          "completed_at, sort_order, created_at, updated_at) "
                          "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10) RETURNING id",
                          user_id, p.name, p.name_key, p.description, p.is_paused, p.started_at, p.completed_at,
                          p.sort_order, now, now)[0]
                      .int64(0);
          for (std::size_t i = 0; i < p.roles.size(); ++i)
            tx.exec("INSERT INTO project_roles (user_id, project_id, role_id, position) VALUES ($1, $2, $3, $4) "
                    "ON CONFLICT (project_id, role_id) DO NOTHING",
                    user_id, *there, roles.at(p.roles[i]), static_cast<std::int64_t>(i));
          ++added.projects;
        }
        projects.ids.push_back(*there);
      }

      Ids tags;
      for (const auto& t : plan.tags) {
        auto there = live_named(tx, "SELECT id FROM tags WHERE user_id = $1 AND name_key = $2 AND trash_id IS NULL",
                                user_id, t.name_key);
        if (!there) {
          there = tx.exec("INSERT INTO tags (user_id, name, name_key, kind, created_at, updated_at) "
                          "VALUES ($1, $2, $3, $4, $5, $6) RETURNING id",
                          user_id, t.name, t.name_key, static_cast<std::int64_t>(t.kind), now, now)[0]
                      .int64(0);
          ++added.tags;
        }
        tags.ids.push_back(*there);
      }

      for (const auto& it : plan.tasks) {
        const auto& t = it.task;
        const std::int64_t id =
            tx.exec("INSERT INTO tasks (user_id, text, description, created_at, start_at, closed_at, deadline_at, "
                    "flags, priority, target_count, life_role_id, project_id, updated_at) "
                    "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13) RETURNING id",
                    user_id, t.text, t.description, t.createdAt, t.startAt, t.closedAt, t.deadlineAt, t.flags,
                    static_cast<std::int64_t>(t.priority), static_cast<std::int64_t>(t.targetCount),
                    roles.of(it.life_role), projects.of(it.project), now)[0]
                .int64(0);
        for (std::size_t i = 0; i < it.roles.size(); ++i)
          tx.exec("INSERT INTO task_roles (user_id, task_id, role_id, position) VALUES ($1, $2, $3, $4) "
                  "ON CONFLICT (task_id, role_id) DO NOTHING",
                  user_id, id, roles.at(it.roles[i]), static_cast<std::int64_t>(i));
        for (std::size_t i = 0; i < it.tags.size(); ++i)
          tx.exec("INSERT INTO task_tags (user_id, task_id, tag_id, position) VALUES ($1, $2, $3, $4) "
                  "ON CONFLICT (task_id, tag_id) DO NOTHING",
                  user_id, id, tags.at(it.tags[i]), static_cast<std::int64_t>(i));
        std::vector<std::int64_t> repeat_ids;
        for (const auto& r : it.repeats) {
          repeat_ids.push_back(
              tx.exec("INSERT INTO repeats (user_id, task_id, kind, days, day_of_month, time_of_day, "
                      "duration_minutes, reminder_minutes, until_date, show_missed, show_in_plan, starts_on, "
                      "created_at, updated_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14) "
                      "RETURNING id",
                      user_id, id, static_cast<std::int64_t>(r.kind), static_cast<std::int64_t>(r.days),
                      as_int(r.dayOfMonth), time_text(r.timeOfDay), static_cast<std::int64_t>(r.durationMinutes),
                      as_int(r.reminderMinutes), date_text(r.untilDate), r.showMissed, r.showInPlan, r.startsOn.key(),
                      now, now)[0]
                  .int64(0));
        }
        for (const auto& ib : it.bindings) {
          const auto& b = ib.binding;
          std::optional<std::int64_t> repeat;
          if (ib.repeat) repeat = repeat_ids.at(*ib.repeat);
          tx.exec("INSERT INTO bindings (user_id, task_id, date, time, duration_minutes, reminder_minutes, completed, "
                  "repeat_id, occurrence_date, hidden, created_at, updated_at) "
                  "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12)",
                  user_id, id, b.date.key(), time_text(b.time), static_cast<std::int64_t>(b.durationMinutes),
                  as_int(b.reminderMinutes), b.completed, repeat, repeat ? date_text(b.occurrenceDate) : std::nullopt,
                  repeat ? b.hidden : false, now, now);
        }
        ++added.tasks;
      }

      for (const auto& a : plan.ambitions) {
        tx.exec("INSERT INTO ambitions (user_id, title, description, stage, deadline, outcome, obstacle, plan, "
                "life_role_id, created_at, completed_at, updated_at) "
                "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12)",
                user_id, a.title, a.description, static_cast<std::int64_t>(a.stage), a.deadline, a.outcome, a.obstacle,
                a.plan, roles.of(a.life_role), a.created_at, a.completed_at, now);
        ++added.ambitions;
      }

      // Notes are listed newest first, the one stored last first among those of one second: stored from the
      // oldest, they list again in the order given.
      for (auto n_it = plan.notes.rbegin(); n_it != plan.notes.rend(); ++n_it) {
        const auto& n = *n_it;
        tx.exec("INSERT INTO notes (user_id, id, text, life_role_id, project_id, sort_order, created_at, updated_at) "
                "VALUES ($1, $2, $3, $4, $5, $6, $7, $8)",
                user_id, n.id, n.text, roles.of(n.life_role), projects.of(n.project), n.sort_order, n.created_at,
                n.updated_at);
        for (std::size_t i = 0; i < n.tags.size(); ++i)
          tx.exec("INSERT INTO note_tags (user_id, note_id, tag_id, position) VALUES ($1, $2, $3, $4) "
                  "ON CONFLICT (user_id, note_id, tag_id) DO NOTHING",
                  user_id, n.id, tags.at(n.tags[i]), static_cast<std::int64_t>(i));
        ++added.notes;
      }

      const RoleIdOf role_id = [&](Ref ref) { return std::to_string(roles.at(ref)); };
      for (const auto& r : plan.reviews) {
        auto stored = tx.exec(
            "INSERT INTO reviews (user_id, week_key, text, role_ratings, updated_at) VALUES ($1, $2, $3, $4, $5) "
            "ON CONFLICT (user_id, week_key) DO NOTHING RETURNING week_key",
            user_id, r.week_key, r.text, r.role_ratings ? r.role_ratings(role_id) : std::string("[]"), now);
        if (!stored.empty()) ++added.reviews;
      }

      for (const auto& ia : plan.anniversaries) {
        const auto& a = ia.date;
        const std::int64_t id =
            tx.exec("INSERT INTO anniversaries (user_id, title, month, day, year, kind, note, sort_order, life_role_id, "
                    "created_at, updated_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11) RETURNING id",
                    user_id, a.title, static_cast<std::int64_t>(a.month), static_cast<std::int64_t>(a.day),
                    as_int(a.year), static_cast<std::int64_t>(a.kind), a.note, a.sortOrder, roles.of(ia.life_role),
                    now, now)[0]
                .int64(0);
        for (std::size_t i = 0; i < a.tasks.size(); ++i) {
          const auto& r = a.tasks[i];
          tx.exec("INSERT INTO anniversary_reminders (user_id, anniversary_id, lead_days, text, priority, sort_order, "
                  "position) VALUES ($1, $2, $3, $4, $5, $6, $7)",
                  user_id, id, static_cast<std::int64_t>(r.leadDays), r.text, static_cast<std::int64_t>(r.priority),
                  r.sortOrder, static_cast<std::int64_t>(i));
        }
        for (int year : a.hiddenYears)
          tx.exec("INSERT INTO anniversary_hidden_years (user_id, anniversary_id, year) VALUES ($1, $2, $3) "
                  "ON CONFLICT (anniversary_id, year) DO NOTHING",
                  user_id, id, static_cast<std::int64_t>(year));
        ++added.anniversaries;
      }

      if (plan.onboarded_at)
        tx.exec("UPDATE accounts SET onboarded_at = $1 WHERE id = $2 AND onboarded_at IS NULL", *plan.onboarded_at,
                user_id);
      return added;
    });
  }

 private:
  Db& db_;
};

}  // namespace

std::unique_ptr<ExchangeRepository> make_exchange_repository(Db& db) {
  return std::make_unique<DbExchangeRepository>(db);
}

}  // namespace orbela::store::sql
