/*
 * Stores and reads what a user's calendar collections need: the live tasks, roles and tags, saved
 * snapshots of a collection's entries, and the names given to records. The data is read together
 * with its version, and a snapshot is saved with the version the caller passes. Writes to names
 * and repeat rules pass the user to Db::write and so advance that version; writes to snapshots do
 * not. Queries are bound to the user, and lookups of names and snapshots also to the collection.
 */
#include "store/calendars.hpp"

#include "store/rules.hpp"
#include "store/sql/calendars.hpp"
#include "store/sql/tasks_load.hpp"

namespace orbela::store::sql {

namespace {

class DbCalendarRepository final : public CalendarRepository {
 public:
  explicit DbCalendarRepository(Db& db) : db_(db) {}

  Result<CalendarData> calendar_data(std::int64_t user_id) override {
    // One snapshot covers all the statements, so data_version belongs to exactly the tasks, roles
    // and tags returned with it. Read separately, a write in between could pair an old version
    // with new data.
    return db_.read([&](Tx& tx) -> Result<CalendarData> {
      // The SQL text is built once, on the first call, with $1 standing where the user id is
      // bound.
      static const std::string version = rules::read_data_version("$1");
      auto v = tx.row(version, user_id);
      if (!v) return std::unexpected(StoreError::not_found());
      CalendarData out;
      out.data_version = v->int64(0);
      task_rows::Loaded loaded;
      task_rows::read_tasks(
          tx.exec(task_rows::kSelectTasks + "WHERE t.user_id = $1 AND t.trash_id IS NULL ORDER BY t.id", user_id),
          loaded);
      // Takes the tasks read_tasks collected, so it follows that call and precedes the move.
      task_rows::load_details(tx, user_id, loaded);
      out.tasks = std::move(loaded.tasks);
      for (const auto& r :
           tx.exec("SELECT id, name, color FROM roles WHERE user_id = $1 AND trash_id IS NULL ORDER BY id", user_id)) {
        out.roles.push_back(CalendarRoleName{r.id(0), r.text(1), r.text(2)});
      }
      for (const auto& r :
           tx.exec("SELECT id, name FROM tags WHERE user_id = $1 AND trash_id IS NULL ORDER BY id", user_id)) {
        out.tags.push_back(CalendarTagName{r.id(0), r.text(1)});
      }
      return out;
    });
  }

  // The highest id is the newest. A collection without snapshots is a success holding nullopt, not
  // an error.
  Result<std::optional<CalendarSnapshot>> latest_snapshot(std::int64_t user_id, const std::string& collection) override {
    return db_.read_one([&](Tx& tx) -> Result<std::optional<CalendarSnapshot>> {
      return snapshot(tx.row("SELECT id, data_version, entries FROM calendar_snapshots WHERE user_id = $1 AND "
                             "collection = $2 ORDER BY id DESC LIMIT 1",
                             user_id, collection));
    });
  }

  // The id alone is not enough: one that belongs to another user or collection gives nullopt.
  Result<std::optional<CalendarSnapshot>> find_snapshot(std::int64_t user_id, const std::string& collection,
                                                        std::int64_t id) override {
    return db_.read_one([&](Tx& tx) -> Result<std::optional<CalendarSnapshot>> {
      return snapshot(tx.row("SELECT id, data_version, entries FROM calendar_snapshots WHERE user_id = $1 AND "
                             "collection = $2 AND id = $3",
                             user_id, collection, id));
    });
  }

  Result<CalendarSnapshot> add_snapshot(std::int64_t user_id, const std::string& collection, std::int64_t data_version,
                                        const std::string& entries, int keep) override {
    // Passes no account to write, so saving a snapshot does not count as a change to the user's
    // data.
    return db_.write([&](Tx& tx) -> Result<CalendarSnapshot> {
      auto r = tx.exec(
          "INSERT INTO calendar_snapshots (user_id, collection, data_version, entries) VALUES ($1, $2, $3, $4) "
          "RETURNING id",
          user_id, collection, data_version, entries);
      const std::int64_t id = r[0].int64(0);
      // Trims after the insert, so the new row is among those counted. With keep 3 and ids 4, 5, 7
      // and the new 9, row 4 goes. Other collections are not touched, and keep must be at least 1
      // for the new row to stay.
      tx.exec(
          "DELETE FROM calendar_snapshots WHERE user_id = $1 AND collection = $2 AND id NOT IN (SELECT id FROM "
          "calendar_snapshots WHERE user_id = $1 AND collection = $2 ORDER BY id DESC LIMIT $3)",
          user_id, collection, keep);
      return CalendarSnapshot{id, data_version, entries};
    });
  }

  Result<void> move_snapshot(std::int64_t user_id, std::int64_t id, std::int64_t data_version) override {
    return db_.write([&](Tx& tx) -> Result<void> {
      // The version only moves forward: a snapshot at 12 asked to move to 10 stays at 12. Matching
      // no row is still a success.
      tx.exec("UPDATE calendar_snapshots SET data_version = $1 WHERE user_id = $2 AND id = $3 AND data_version < $1",
              data_version, user_id, id);
      return {};
    });
  }

  Result<std::vector<CalendarName>> calendar_names(std::int64_t user_id, const std::string& collection) override {
    return db_.read_one([&](Tx& tx) -> Result<std::vector<CalendarName>> {
      std::vector<CalendarName> out;
      for (const auto& r : tx.exec("SELECT name, record, uid FROM calendar_names WHERE user_id = $1 AND "
                                   "collection = $2 ORDER BY name",
                                   user_id, collection)) {
        // uid may be NULL, and optional_text keeps that apart from an empty text.
        out.push_back(CalendarName{r.text(0), r.text(1), r.optional_text(2)});
      }
      return out;
    });
  }

  Result<void> set_calendar_name(std::int64_t user_id, const std::string& collection,
                                 const CalendarName& name) override {
    return db_.write(user_id, [&](Tx& tx) -> Result<void> {
      // Clearing the record's old name first leaves it with one name in the collection. If the
      // insert fails, the delete rolls back with it and the old name remains.
      tx.exec("DELETE FROM calendar_names WHERE user_id = $1 AND collection = $2 AND record = $3", user_id,
              collection, name.record);
      tx.exec("INSERT INTO calendar_names (user_id, collection, name, record, uid) VALUES ($1, $2, $3, $4, $5)",
              user_id, collection, name.name, name.record, name.uid);
      return {};
    });
  }

  Result<void> set_repeat_start(std::int64_t user_id, std::int64_t task_id, std::int64_t repeat_id,
                                domain::Date starts_on, const std::string& now) override {
    return db_.write(user_id, [&](Tx& tx) -> Result<void> {
      // RETURNING shows whether a row matched. The rule must belong to this task and user, and the
      // task must not be in the trash.
      auto moved = tx.exec(
          "UPDATE repeats SET starts_on = $1, updated_at = $2 WHERE id = $3 AND task_id = $4 AND user_id = $5 "
          "AND task_id IN (SELECT id FROM tasks WHERE id = $4 AND user_id = $5 AND trash_id IS NULL) RETURNING id",
          starts_on.key(), now, repeat_id, task_id, user_id);
      // Returning an error rolls the transaction back, so a miss does not advance the data
      // version.
      if (moved.empty()) return std::unexpected(StoreError::not_found("No such repeat rule."));
      return {};
    });
  }

  Result<void> drop_calendar_name(std::int64_t user_id, const std::string& collection,
                                  const std::string& record) override {
    return db_.write(user_id, [&](Tx& tx) -> Result<void> {
      // Dropping a name that does not exist succeeds too.
      tx.exec("DELETE FROM calendar_names WHERE user_id = $1 AND collection = $2 AND record = $3", user_id,
              collection, record);
      return {};
    });
  }

 private:
  // Both snapshot queries must select id, data_version and entries in this order. No row becomes
  // nullopt.
  static std::optional<CalendarSnapshot> snapshot(const std::optional<Row>& r) {
    if (!r) return std::nullopt;
    return CalendarSnapshot{r->int64(0), r->int64(1), r->text(2)};
  }

  Db& db_;
};

}  // namespace

// The repository keeps only a reference, so db must outlive it.
std::unique_ptr<CalendarRepository> make_calendar_repository(Db& db) {
  return std::make_unique<DbCalendarRepository>(db);
}

}  // namespace orbela::store::sql
