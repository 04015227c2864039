/*
 * Creates tasks for due anniversary reminders, with a row in reminder_runs as the mark that a
 * reminder has been handled for a year. ensure_reminders loads the user's dates and asks
 * domain::dueReminders what is due. Only if some due reminder has no run does it open a second
 * transaction for writing, where it loads and checks again and then stores the run, the task and
 * the role link together.
 */
#include "store/sqlite/sqlite_tasks_reminders.hpp"

#include <unordered_map>
#include <vector>

#include "domain/record_id.hpp"
#include "domain/reminders.hpp"
#include "store/clock.hpp"

namespace orbela::store {

namespace {

struct StoredDate {
  domain::Anniversary anniversary;
  std::optional<std::int64_t> role_id;  // as stored, even when the role is in the trash
};

// The user's live dates with their reminders and hidden years.
std::vector<StoredDate> load_dates(Connection& conn, std::int64_t user_id) {
  std::vector<StoredDate> dates;
  std::unordered_map<std::int64_t, std::size_t> index;
  // The inner join gives one row per reminder: a date with three reminders comes as three rows,
  // and a date with none is left out.
  auto st = conn.prepare(
      "SELECT a.id, a.title, a.month, a.day, a.life_role_id, r.id, r.lead_days, r.text, r.priority "
      "FROM anniversaries a JOIN anniversary_reminders r ON r.anniversary_id = a.id AND r.user_id = a.user_id "
      "WHERE a.user_id = ? AND a.trash_id IS NULL ORDER BY a.id, r.position, r.id");
  st.bind(1, user_id);
  while (st.step()) {
    const std::int64_t id = st.int64(0);
    // Only the first row of a date creates its entry; later rows find the stored position and just
    // add their reminder.
    auto [it, fresh] = index.emplace(id, dates.size());
    if (fresh) {
      StoredDate d;
      d.anniversary.id = std::to_string(id);
      d.anniversary.title = st.text(1);
      d.anniversary.month = static_cast<int>(st.int64(2));
      d.anniversary.day = static_cast<int>(st.int64(3));
      d.role_id = st.optional_int64(4);
      if (d.role_id) d.anniversary.lifeRoleId = std::to_string(*d.role_id);
      dates.push_back(std::move(d));
    }
    domain::ReminderTask r;
    r.id = std::to_string(st.int64(5));
    r.leadDays = static_cast<int>(st.int64(6));
    r.text = st.text(7);
    r.priority = static_cast<int>(st.int64(8));
    dates[it->second].anniversary.tasks.push_back(std::move(r));
  }
  st.reset();
  if (dates.empty()) return dates;
  auto hidden = conn.prepare("SELECT anniversary_id, year FROM anniversary_hidden_years WHERE user_id = ?");
  hidden.bind(1, user_id);
  while (hidden.step()) {
    auto it = index.find(hidden.int64(0));
    // The query does not filter on trash or reminders, so years of dates that were not loaded are
    // dropped here.
    if (it != index.end()) dates[it->second].anniversary.hiddenYears.push_back(static_cast<int>(hidden.int64(1)));
  }
  return dates;
}

// Needs a valid record id, such as load_dates writes from the integer key, since the parse result
// is dereferenced without a test.
std::int64_t reminder_id(const domain::DueReminder& due) { return *domain::parseRecordId(due.reminderId); }

bool already_created(Connection& conn, const domain::DueReminder& due) {
  // The run row alone decides; the task it points to is not looked at.
  auto st = conn.prepare("SELECT 1 FROM reminder_runs WHERE reminder_id = ? AND year = ?");
  st.bind_all(reminder_id(due), static_cast<std::int64_t>(due.occurrenceYear));
  return st.step();
}

bool anything_missing(Connection& conn, const std::vector<StoredDate>& dates, domain::Date today) {
  for (const auto& d : dates) {
    for (const auto& due : domain::dueReminders(d.anniversary, today)) {
      if (!already_created(conn, due)) return true;
    }
  }
  return false;
}

}  // namespace

Result<void> ensure_reminders(Database& db, std::int64_t user_id, const std::string& today_key) {
  const auto today = domain::parseDateKey(today_key);
  if (!today) return std::unexpected(StoreError::internal("ensure_reminders: today is not a date key"));
  {
    Transaction tx(db, Transaction::Kind::read);
    auto dates = load_dates(tx.connection(), user_id);
    if (dates.empty() || !anything_missing(tx.connection(), dates, *today)) return {};
  }

  Transaction tx(db, user_id);
  auto& conn = tx.connection();
  // One clock reading serves both values, so stamp and second_of_day describe the same moment.
  const std::int64_t now = now_seconds();
  const std::string stamp = domain::utcTimestamp(now);
  const int second_of_day = domain::utcSecondOfDay(now);
  // Loaded again because the dates may have changed since the read transaction ended; its result
  // only decided whether to write at all.
  for (const auto& d : load_dates(conn, user_id)) {
    for (const auto& due : domain::dueReminders(d.anniversary, *today)) {
      // The run's key makes the creation happen once, whoever gets here first.
      conn.prepare("INSERT OR IGNORE INTO reminder_runs (user_id, reminder_id, year, created_at) VALUES (?, ?, ?, ?)")
          .bind_all(user_id, reminder_id(due), static_cast<std::int64_t>(due.occurrenceYear), stamp)
          .run();
      // No changed row means the run already existed, so its task is not created again. Read the
      // count before running another write, which would replace it.
      if (conn.changes() == 0) continue;
      const auto plan = domain::planReminderTask(d.anniversary, due, *today, second_of_day);
      conn.prepare("INSERT INTO tasks (user_id, text, created_at, start_at, deadline_at, priority, life_role_id, "
                   "updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
          .bind_all(user_id, plan.text, plan.createdAt, plan.startAt, plan.deadlineAt,
                    static_cast<std::int64_t>(plan.priority), d.role_id, stamp)
          .run();
      // Taken before the task_roles insert, which could replace the last insert id.
      const std::int64_t task_id = conn.last_insert_id();
      if (d.role_id) {
        conn.prepare("INSERT INTO task_roles (user_id, task_id, role_id, position) VALUES (?, ?, ?, 0)")
            .bind_all(user_id, task_id, *d.role_id)
            .run();
      }
      // The run is inserted before its task exists, to claim the year, so the task id is filled in
      // afterwards.
      conn.prepare("UPDATE reminder_runs SET task_id = ? WHERE reminder_id = ? AND year = ?")
          .bind_all(task_id, reminder_id(due), static_cast<std::int64_t>(due.occurrenceYear))
          .run();
    }
  }
  tx.commit();
  return {};
}

}  // namespace orbela::store
