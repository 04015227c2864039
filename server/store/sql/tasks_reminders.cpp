// Reminder tasks of dates, created on demand. "Exactly once per reminder and year", on any number of nodes: the
// (reminder_id, year) key of reminder_runs is the guard. The task is created only when `INSERT ... ON CONFLICT DO
// NOTHING` put a row in, in the same transaction; a second node inserting the same key waits for the first one's
// transaction and then inserts nothing. The write also runs behind the account's write, so one user's two
// requests do not even race for the key.
#include "store/sql/tasks.hpp"

#include <unordered_map>
#include <vector>

#include "domain/record_id.hpp"
#include "domain/reminders.hpp"
#include "domain/date.hpp"
#include "store/sql/tasks_load.hpp"

namespace orbela::store::sql {

namespace {

struct StoredDate {
  domain::Anniversary anniversary;
  std::optional<std::int64_t> role_id;  // as stored, even when the role is in the trash
};

// The user's live dates with their reminders and hidden years.
std::vector<StoredDate> load_dates(Tx& tx, std::int64_t user_id) {
  std::vector<StoredDate> dates;
  std::unordered_map<std::int64_t, std::size_t> index;
  for (const auto& row :
       tx.exec("SELECT a.id, a.title, a.month, a.day, a.life_role_id, r.id, r.lead_days, r.text, r.priority "
               "FROM anniversaries a JOIN anniversary_reminders r ON r.anniversary_id = a.id AND r.user_id = a.user_id "
               "WHERE a.user_id = $1 AND a.trash_id IS NULL ORDER BY a.id, r.position, r.id",
               user_id)) {
    const std::int64_t id = row.int64(0);
    auto [it, fresh] = index.emplace(id, dates.size());
    if (fresh) {
      StoredDate d;
      d.anniversary.id = std::to_string(id);
      d.anniversary.title = row.text(1);
      d.anniversary.month = static_cast<int>(row.int64(2));
      d.anniversary.day = static_cast<int>(row.int64(3));
      d.role_id = row.optional_int64(4);
      if (d.role_id) d.anniversary.lifeRoleId = std::to_string(*d.role_id);
      dates.push_back(std::move(d));
    }
    domain::ReminderTask r;
    r.id = row.id(5);
    r.leadDays = static_cast<int>(row.int64(6));
    r.text = row.text(7);
    r.priority = static_cast<int>(row.int64(8));
    dates[it->second].anniversary.tasks.push_back(std::move(r));
  }
  if (dates.empty()) return dates;
  for (const auto& row :
       tx.exec("SELECT anniversary_id, year FROM anniversary_hidden_years WHERE user_id = $1", user_id)) {
    auto it = index.find(row.int64(0));
    if (it != index.end()) dates[it->second].anniversary.hiddenYears.push_back(static_cast<int>(row.int64(1)));
  }
  return dates;
}

std::int64_t reminder_id(const domain::DueReminder& due) { return *domain::parseRecordId(due.reminderId); }

bool anything_missing(Tx& tx, std::int64_t user_id, const std::vector<StoredDate>& dates, domain::Date today) {
  for (const auto& d : dates) {
    for (const auto& due : domain::dueReminders(d.anniversary, today)) {
      if (tx.exec("SELECT 1 FROM reminder_runs WHERE reminder_id = $1 AND year = $2 AND user_id = $3", reminder_id(due),
                  static_cast<std::int64_t>(due.occurrenceYear), user_id)
              .empty()) {
        return true;
      }
    }
  }
  return false;
}

}  // namespace

Result<void> ensure_reminders(Db& db, std::int64_t user_id, const std::string& today_key, std::int64_t now) {
  const auto today = domain::parseDateKey(today_key);
  if (!today) return std::unexpected(StoreError::internal("ensure_reminders: today is not a date key"));
  auto missing = db.read([&](Tx& tx) -> Result<bool> {
    auto dates = load_dates(tx, user_id);
    return !dates.empty() && anything_missing(tx, user_id, dates, *today);
  });
  if (!missing) return std::unexpected(missing.error());
  if (!*missing) return {};

  return db.write(user_id, [&](Tx& tx) -> Result<void> {
    const std::string stamp = domain::utcTimestamp(now);
    const int second_of_day = domain::utcSecondOfDay(now);
    for (const auto& d : load_dates(tx, user_id)) {
      for (const auto& due : domain::dueReminders(d.anniversary, *today)) {
        // The run's key makes the creation happen once, whoever gets here first.
        const auto run = tx.exec(
            "INSERT INTO reminder_runs (user_id, reminder_id, year, created_at) VALUES ($1, $2, $3, $4) "
            "ON CONFLICT (reminder_id, year) DO NOTHING RETURNING reminder_id",
            user_id, reminder_id(due), static_cast<std::int64_t>(due.occurrenceYear), stamp);
        if (run.empty()) continue;
        const auto plan = domain::planReminderTask(d.anniversary, due, *today, second_of_day);
        const std::int64_t task_id =
            (tx.exec("INSERT INTO tasks (user_id, text, created_at, start_at, deadline_at, priority, "
                     "life_role_id, updated_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8) RETURNING id",
                     user_id, plan.text, plan.createdAt, plan.startAt, plan.deadlineAt,
                     static_cast<std::int64_t>(plan.priority), d.role_id, stamp)[0]
                 .int64(0));
        if (d.role_id) {
          tx.exec("INSERT INTO task_roles (user_id, task_id, role_id, position) VALUES ($1, $2, $3, 0)", user_id,
                  task_id, *d.role_id);
        }
        tx.exec("UPDATE reminder_runs SET task_id = $1 WHERE reminder_id = $2 AND year = $3 AND user_id = $4", task_id,
                reminder_id(due), static_cast<std::int64_t>(due.occurrenceYear), user_id);
      }
    }
    return {};
  });
}

}  // namespace orbela::store::sql
