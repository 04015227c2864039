// The ExchangeRepository: the pages an export walks and an import written in one transaction.
//
// An import runs behind the account's write (Db::write(account, …)): its name look-ups, its digest check and every
// insert hold together until it commits, and any failure rolls all of it back.
#include "store/exchange.hpp"

#include <algorithm>
#include <unordered_map>

#include "domain/date.hpp"
#include "store/sql/exchange.hpp"
#include "store/sql/tasks_load.hpp"

namespace orbela::store::sql {

namespace {

// An absent time stays absent, so the batch stores an empty Value for it instead of the text of
// minute 0, which is a real time of day.
std::optional<std::string> time_text(const std::optional<int>& minutes) {
  if (!minutes) return std::nullopt;
  return domain::formatTimeKey(*minutes);
}
std::optional<std::string> date_text(const std::optional<domain::Date>& d) {
  if (!d) return std::nullopt;
  return d->key();
}
// Widens to the 64-bit integers the statements bind and keeps an absent number absent, so that "no
// reminder" does not turn into a reminder at 0 minutes.
std::optional<std::int64_t> as_int(const std::optional<int>& v) {
  if (!v) return std::nullopt;
  return *v;
}

// The new id of each ref of one kind.
struct Ids {
  // Entry i belongs to record i of that kind's list in the plan, because a Ref is a position in
  // that list. The loops below therefore push one id per record, even when it is the id of a
  // record that was already there; skipping one would shift the refs after it.
  std::vector<std::int64_t> ids;
  // An absent ref gives no id, which is stored as an empty link. A ref past the end of the list
  // makes at() throw std::out_of_range instead of linking to some other record.
  std::optional<std::int64_t> of(const std::optional<Ref>& ref) const {
    if (!ref) return std::nullopt;
    return ids.at(*ref);
  }
  std::int64_t at(Ref ref) const { return ids.at(ref); }
};

// The live record of the account holding this name key in a named table (fixed names), if any.
std::optional<std::int64_t> live_named(Tx& tx, const char* sql, std::int64_t user_id, const std::string& key) {
  // The statement passed in has to take the account as $1 and the name key as $2, and select the
  // id as its first column.
  auto row = tx.row(sql, user_id, key);
  if (!row) return std::nullopt;
  return row->int64(0);
}

// Values of a row written a batch at a time.
Value value(const std::string& v) { return v; }
// The overloads decide how each argument of Batch::add is stored. A std::size_t matches none of
// them exactly and would be ambiguous between the integer and bool ones, which is why callers cast
// positions to std::int64_t first.
Value value(std::int64_t v) { return v; }
Value value(int v) { return std::int64_t{v}; }
// A bool is stored as 1 or 0. A string literal would land here too, since pointer to bool ranks
// before the conversion to std::string, and would be stored as 1; texts have to arrive as
// std::string.
Value value(bool v) { return std::int64_t{v ? 1 : 0}; }
// A present value goes through the overload for its own type, an absent one becomes a default
// Value. The overloads for std::string and the built-in types have to be declared above this
// template, because argument-dependent lookup does not search this namespace for them.
template <typename T>
Value value(const std::optional<T>& v) {
  if (!v) return {};
  return value(*v);
}

// Rows inserted many to a statement: "INSERT INTO t (a, b) VALUES ($1, $2), ($3, $4) …", flushed as the batch fills
// (and at the end), so a large import makes a few thousand statements instead of one per row.
class Batch {
 public:
  // `columns` must equal both the number of columns named in `head` and the number of values given
  // to each add(), and must not be 0. It also sets the size of a statement: 15 columns give 4000 /
  // 15 = 266 rows (3990 parameters), 4 columns give 1000 rows. The max() keeps at least one row
  // per statement for a table wider than the limit.
  Batch(Tx& tx, std::string head, std::size_t columns, std::string tail = {})
      : tx_(tx), head_(std::move(head)), tail_(std::move(tail)), columns_(columns),
        per_statement_(std::max<std::size_t>(1, kValuesPerStatement / columns)) {}
  // Destruction writes nothing, so rows added since the last full statement are lost unless
  // flush() is called first. Each batch below ends with that call while its transaction is still
  // open.
  ~Batch() = default;

  // Takes one row, its values in the order of the columns in `head`. The comma fold appends them
  // from left to right, which is what makes them line up with the numbered placeholders that
  // flush() writes.
  template <typename... Ts>
  void add(const Ts&... values) {
    // An empty pack would compile, since a comma fold over nothing is allowed, and would count a
    // row that has placeholders but no values.
    static_assert(sizeof...(Ts) > 0);
    (values_.push_back(value(values)), ...);
    // With 15 columns and 600 rows, this sends two statements of 266 rows, and the remaining 68
    // wait for the caller's own flush().
    if (++rows_ == per_statement_) flush();
  }
  void flush() {
    // Nothing is pending when the plan has no such rows or when the last add() just filled a
    // statement. An INSERT with no row after VALUES would be a syntax error.
    if (rows_ == 0) return;
    std::string sql = head_ + " VALUES ";
    // Numbers the placeholders across rows without starting over: with 4 columns the second row
    // reads ($5, $6, $7, $8). That is the order in which `values_` holds the values.
    std::size_t n = 0;
    for (std::size_t r = 0; r < rows_; ++r) {
      sql += r ? ", (" : "(";
      for (std::size_t c = 0; c < columns_; ++c) {
        if (c) sql += ", ";
        sql += "$" + std::to_string(++n);
      }
      sql += ")";
    }
    // The tail follows the last row directly, so a tail has to bring its own leading space, as the
    // ON CONFLICT ones below do.
    sql += tail_;
    tx_.exec_values(sql, values_);
    // The next statement numbers its placeholders from $1 again, so the values and the row count
    // are reset together.
    values_.clear();
    rows_ = 0;
  }

 private:
  // Well under SQLite's and PostgreSQL's limits on the parameters of one statement.
  static constexpr std::size_t kValuesPerStatement = 4000;
  // Held by reference: a batch must not outlive the transaction it writes in.
  Tx& tx_;
  std::string head_, tail_;
  std::size_t columns_, per_statement_;
  std::vector<Value> values_;
  std::size_t rows_ = 0;
};

// `n` fresh ids of a table, in increasing order, taken before its rows are written (so that rows written many to
// a statement still know their ids). The import holds the account's write; SQLite's one writer keeps the largest
// id where it is until the commit, PostgreSQL's sequence hands out each value once.
std::vector<std::int64_t> fresh_ids(Tx& tx, const char* table, std::size_t n) {
  std::vector<std::int64_t> ids;
  if (n == 0) return ids;
  ids.reserve(n);
  if (tx.dialect() == Dialect::sqlite) {
    // The maximum is taken over the whole table, not just this account's rows. A largest id of 40
    // and n = 3 give 41, 42 and 43; an empty table starts at 1. Nothing is reserved by this, so a
    // second call for the same table before the rows are written would return the same ids.
    const auto base = tx.exec(std::string("SELECT COALESCE(MAX(id), 0) FROM ") + table)[0].int64(0);
    for (std::size_t i = 1; i <= n; ++i) ids.push_back(base + static_cast<std::int64_t>(i));
    return ids;
  }
  // Calls nextval once for each generated row. The ids can have gaps, because other transactions
  // draw from the same sequence, and PostgreSQL does not take back values drawn by a transaction
  // that is rolled back.
  for (const auto& r : tx.exec("SELECT nextval(pg_get_serial_sequence($1, 'id')) FROM generate_series(1, $2::bigint)",
                               std::string(table), static_cast<std::int64_t>(n)))
    ids.push_back(r.int64(0));
  // The SELECT promises no order for its rows. Sorted ids grow with the position in the plan, so a
  // listing by id, as in tasks_after, returns imported tasks in the plan's order.
  std::sort(ids.begin(), ids.end());
  return ids;
}

// Reads and writes an account as a whole through one Db. Each method opens its own read or write,
// so the pages of an export come from separate reads, while an import happens inside a single
// write. trashed() and import_plan() mirror each other: the order in which one lists trash items
// and notes is the order the other rebuilds.
class DbExchangeRepository final : public ExchangeRepository {
 public:
  explicit DbExchangeRepository(Db& db) : db_(db) {}

  // Pages by id instead of by offset: the caller passes the last id it received. Over tasks 3, 7
  // and 9 with a limit of 2, after = 0 gives 3 and 7, and after = 7 gives 9. A task trashed
  // between two calls does not shift the later pages.
  Result<std::vector<domain::Task>> tasks_after(std::int64_t user_id, std::int64_t after, std::size_t limit) override {
    return db_.read([&](Tx& tx) -> Result<std::vector<domain::Task>> {
      task_rows::Loaded loaded;
      task_rows::read_tasks(tx.exec(task_rows::kSelectTasks +
                                        "WHERE t.user_id = $1 AND t.trash_id IS NULL AND t.id > $2 ORDER BY t.id "
                                        "LIMIT $3",
                                    user_id, after, static_cast<std::int64_t>(limit)),
                            loaded);
      // A page past the last task has nothing to load details for, so the further queries are
      // skipped.
      if (!loaded.tasks.empty()) task_rows::load_details(tx, user_id, loaded);
      // The explicit move is needed because `loaded.tasks` is a member, and returning a member
      // would otherwise copy the whole vector.
      return std::move(loaded.tasks);
    });
  }

  // Each record is returned next to the id of its trash row, so that a caller can match it to its
  // item. Links are read as stored, which includes links to roles, projects and tags that are
  // themselves in the trash.
  Result<Trashed> trashed(std::int64_t user_id) override {
    return db_.read([&](Tx& tx) -> Result<Trashed> {
      Trashed out;
      // Items deleted at the same moment are ordered by falling id. import_plan inserts its items
      // in reverse so that this tie-break gives back the plan's order.
      for (const auto& r : tx.exec("SELECT id, kind, record_id, title, deleted_at FROM trash WHERE user_id = $1 "
                                   "ORDER BY deleted_at DESC, id DESC",
                                   user_id))
        out.items.push_back({r.int64(0), r.text(1), r.text(2), r.text(3), r.text(4)});
      // The queries below look for records with a trash_id set, so an account without trash rows
      // is done here.
      if (out.items.empty()) return out;

      for (const auto& r : tx.exec("SELECT id, name, icon_name, color, description, created_on, trash_id FROM roles "
                                   "WHERE user_id = $1 AND trash_id IS NOT NULL ORDER BY id",
                                   user_id))
        out.roles.push_back({r.int64(6), Role{r.id(0), r.text(1), r.text(2), r.text(3), r.optional_text(4), r.text(5), {}}});

      // Maps a project's id to its position in `out.projects`. A position stays valid while the
      // vector grows, a pointer or reference into it might not.
      std::unordered_map<std::int64_t, std::size_t> projects;
      for (const auto& r : tx.exec("SELECT id, name, description, is_paused, started_at, completed_at, sort_order, "
                                   "trash_id FROM projects WHERE user_id = $1 AND trash_id IS NOT NULL ORDER BY id",
                                   user_id)) {
        Project p;
        p.id = r.id(0);
        p.name = r.text(1);
        p.description = r.optional_text(2);
        p.is_paused = r.truth(3);
        p.started_at = r.text(4);
        p.completed_at = r.optional_text(5);
        p.sort_order = r.real(6);
        // Taken before the push_back, size() is the position the new project is about to fill: 0
        // for the first one.
        projects.emplace(r.int64(0), out.projects.size());
        out.projects.push_back({r.int64(7), std::move(p)});
      }
      // This selects on the same account and trash condition as the query above, so at() finds a
      // project for each link. If the two conditions ever drift apart, at() throws.
      for (const auto& r : tx.exec("SELECT pr.project_id, pr.role_id FROM project_roles pr JOIN projects p ON "
                                   "p.id = pr.project_id WHERE p.user_id = $1 AND p.trash_id IS NOT NULL "
                                   "ORDER BY pr.project_id, pr.position",
                                   user_id))
        out.projects[projects.at(r.int64(0))].record.role_ids.push_back(r.id(1));

      for (const auto& r : tx.exec("SELECT id, name, kind, trash_id FROM tags WHERE user_id = $1 AND trash_id IS NOT "
                                   "NULL ORDER BY id",
                                   user_id))
        out.tags.push_back({r.int64(3), Tag{r.id(0), r.text(1), static_cast<int>(r.int64(2)), 0, 0}});

      // Tasks with their bindings and rules, and their links as stored.
      task_rows::Loaded loaded;
      // Holds the trash id of loaded.tasks[i] at position i. Nothing may reorder or drop tasks
      // between filling the two and pairing them at the end of this block.
      std::vector<std::int64_t> task_trash;
      for (const auto& r : tx.exec("SELECT t.id, t.text, t.description, t.created_at, t.start_at, t.closed_at, "
                                   "t.deadline_at, t.flags, t.priority, t.target_count, t.life_role_id, t.project_id, "
                                   "t.trash_id FROM tasks t WHERE t.user_id = $1 AND t.trash_id IS NOT NULL ORDER BY t.id",
                                   user_id)) {
        loaded.add(task_rows::read_task(r));
        task_trash.push_back(r.int64(12));
      }
      if (!loaded.tasks.empty()) {
        task_rows::load_details(tx, user_id, loaded);
        for (auto& t : loaded.tasks) {
          // Whatever links load_details filled in are dropped and read again from the link tables.
          // The two queries below do not ask whether the role or tag is in the trash, so such
          // links are kept, and clearing first avoids listing a link twice.
          t.roleIds.clear();
          t.tagIds.clear();
        }
        for (const auto& r : tx.exec("SELECT l.task_id, l.role_id FROM task_roles l JOIN tasks t ON t.id = l.task_id "
                                     "WHERE t.user_id = $1 AND t.trash_id IS NOT NULL ORDER BY l.task_id, l.position",
                                     user_id))
          if (auto* t = loaded.find(r.int64(0))) t->roleIds.push_back(r.id(1));
        for (const auto& r : tx.exec("SELECT l.task_id, l.tag_id FROM task_tags l JOIN tasks t ON t.id = l.task_id "
                                     "WHERE t.user_id = $1 AND t.trash_id IS NOT NULL ORDER BY l.task_id, l.position",
                                     user_id))
          if (auto* t = loaded.find(r.int64(0))) t->tagIds.push_back(r.id(1));
        // The tasks are moved out last, after the link queries have stopped looking them up
        // through loaded.find().
        for (std::size_t i = 0; i < loaded.tasks.size(); ++i)
          out.tasks.push_back({task_trash[i], std::move(loaded.tasks[i])});
      }

      for (const auto& r : tx.exec("SELECT id, title, description, stage, deadline, outcome, obstacle, plan, "
                                   "life_role_id, created_at, completed_at, trash_id FROM ambitions WHERE user_id = $1 "
                                   "AND trash_id IS NOT NULL ORDER BY id",
                                   user_id)) {
        Ambition a;
        a.id = r.id(0);
        a.title = r.text(1);
        a.description = r.optional_text(2);
        a.stage = static_cast<int>(r.int64(3));
        a.deadline = r.optional_text(4);
        a.outcome = r.optional_text(5);
        a.obstacle = r.optional_text(6);
        a.plan = r.optional_text(7);
        a.life_role_id = r.optional_id(8);
        a.created_at = r.text(9);
        a.completed_at = r.optional_text(10);
        out.ambitions.push_back({r.int64(11), std::move(a)});
      }

      // Notes are looked up by text, because a note's id is a string, unlike the numeric ids of
      // the other records.
      std::unordered_map<std::string, std::size_t> notes;
      for (const auto& r : tx.exec("SELECT id, text, life_role_id, project_id, sort_order, created_at, updated_at, "
                                   "trash_id FROM notes WHERE user_id = $1 AND trash_id IS NOT NULL "
                                   "ORDER BY created_at DESC, id",
                                   user_id)) {
        Note n;
        n.id = r.text(0);
        n.text = r.text(1);
        n.life_role_id = r.optional_id(2);
        n.project_id = r.optional_id(3);
        n.sort_order = r.real(4);
        n.created_at = r.text(5);
        n.updated_at = r.text(6);
        // The id is copied into the map before the note is moved away in the next statement.
        notes.emplace(n.id, out.notes.size());
        out.notes.push_back({r.int64(7), std::move(n)});
      }
      // Joined on account and note id together, since a note id is unique only within one account.
      for (const auto& r : tx.exec("SELECT nt.note_id, nt.tag_id FROM note_tags nt JOIN notes n ON n.user_id = "
                                   "nt.user_id AND n.id = nt.note_id WHERE nt.user_id = $1 AND n.trash_id IS NOT NULL "
                                   "ORDER BY nt.note_id, nt.position",
                                   user_id))
        out.notes[notes.at(r.text(0))].record.tag_ids.push_back(r.id(1));

      std::unordered_map<std::int64_t, std::size_t> dates;
      for (const auto& r : tx.exec("SELECT id, title, month, day, year, kind, note, sort_order, life_role_id, trash_id "
                                   "FROM anniversaries WHERE user_id = $1 AND trash_id IS NOT NULL ORDER BY id",
                                   user_id)) {
        domain::Anniversary a;
        a.id = r.id(0);
        a.title = r.text(1);
        a.month = static_cast<int>(r.int64(2));
        a.day = static_cast<int>(r.int64(3));
        if (auto y = r.optional_int64(4)) a.year = static_cast<int>(*y);
        // The column holds the enum's number, here and in the import, so renumbering
        // AnniversaryKind would change the meaning of stored rows.
        a.kind = static_cast<domain::AnniversaryKind>(r.int64(5));
        a.note = r.optional_text(6);
        a.sortOrder = r.real(7);
        a.lifeRoleId = r.optional_id(8);
        dates.emplace(r.int64(0), out.dates.size());
        out.dates.push_back({r.int64(9), std::move(a)});
      }
      // The position column keeps the reminders in list order; the import writes it from the index
      // in the plan's list.
      for (const auto& r : tx.exec("SELECT x.anniversary_id, x.id, x.lead_days, x.text, x.priority, x.sort_order FROM "
                                   "anniversary_reminders x JOIN anniversaries a ON a.id = x.anniversary_id WHERE "
                                   "a.user_id = $1 AND a.trash_id IS NOT NULL ORDER BY x.anniversary_id, x.position",
                                   user_id)) {
        domain::ReminderTask t;
        t.id = r.id(1);
        t.leadDays = static_cast<int>(r.int64(2));
        t.text = r.text(3);
        t.priority = static_cast<int>(r.int64(4));
        t.sortOrder = r.real(5);
        out.dates[dates.at(r.int64(0))].record.tasks.push_back(std::move(t));
      }
      for (const auto& r : tx.exec("SELECT h.anniversary_id, h.year FROM anniversary_hidden_years h JOIN anniversaries a "
                                   "ON a.id = h.anniversary_id WHERE a.user_id = $1 AND a.trash_id IS NOT NULL "
                                   "ORDER BY h.anniversary_id, h.year",
                                   user_id))
        out.dates[dates.at(r.int64(0))].record.hiddenYears.push_back(static_cast<int>(r.int64(1)));
      return out;
    });
  }

  // An answer ahead of time, for this account alone: the same digest in another account does not
  // count. It does not reserve anything, which is why import_plan checks again inside its write.
  Result<bool> imported_before(std::int64_t user_id, const std::string& digest) override {
    return db_.read_one([&](Tx& tx) -> Result<bool> {
      return !tx.exec("SELECT 1 FROM import_digests WHERE user_id = $1 AND digest = $2", user_id, digest).empty();
    });
  }

  // Records are written in the order in which they depend on each other: trash items first, then
  // roles, projects and tags, then what links to them. Each step turns refs into ids gathered by
  // an earlier step, so a section cannot be moved above one it refers to. The counts returned
  // cover newly stored live records, leaving out reused ones; trash items have a count of their
  // own.
  Result<ImportAdded> import_plan(std::int64_t user_id, const ImportPlan& plan, const std::string& now) override {
    return db_.write(user_id, [&](Tx& tx) -> Result<ImportAdded> {
      ImportAdded added;
      // A plan without a digest skips the check and can be imported again. With one, the check and
      // the insert share this write, so two imports of the same copy into one account cannot both
      // pass; an import that fails takes its digest row back with it and can be retried.
      if (plan.digest) {
        if (!tx.exec("SELECT 1 FROM import_digests WHERE user_id = $1 AND digest = $2", user_id, *plan.digest).empty())
          return std::unexpected(StoreError::invalid("copy", "This export was already imported into this account."));
        tx.exec("INSERT INTO import_digests (user_id, digest, created_at) VALUES ($1, $2, $3)", user_id, *plan.digest,
                now);
      }

      // Trash items first (each under a name of its own until its record has its id), from the oldest, so that
      // they list again in the order given.
      std::vector<std::int64_t> trash_ids(plan.trash.size());
      // Counts down without letting the unsigned index wrap: three items are stored as 2, 1, 0.
      // Item 0 thus gets the highest id and lists first among equal deletion times. The ids are
      // filed under the item's own index, so refs still follow the plan's order.
      for (std::size_t i = plan.trash.size(); i-- > 0;) {
        const auto& item = plan.trash[i];
        trash_ids[i] = tx.exec("INSERT INTO trash (user_id, kind, record_id, title, deleted_at) "
                               "VALUES ($1, $2, $3, $4, $5) RETURNING id",
                               user_id, item.kind, "import:" + std::to_string(i), item.title, item.deleted_at)[0]
                           .int64(0);
      }
      added.trash = plan.trash.size();
      auto trash_of = [&](const std::optional<Ref>& t) -> std::optional<std::int64_t> {
        if (!t) return std::nullopt;
        return trash_ids.at(*t);
      };

      Ids roles;
      for (const auto& r : plan.roles) {
        std::optional<std::int64_t> there;
        // Only a live role can be matched by name. A trashed one is inserted as a new record even
        // when a live role has the same name. A match keeps its stored icon, color and
        // description. Two live plan roles with one name key end up with the same id, because the
        // second finds the row the first has just inserted.
        if (!r.trash)
          there = live_named(tx, "SELECT id FROM roles WHERE user_id = $1 AND name_key = $2 AND trash_id IS NULL",
                             user_id, r.name_key);
        if (!there) {
          there = tx.exec("INSERT INTO roles (user_id, name, name_key, icon_name, color, description, created_on, "
                          "created_at, updated_at, trash_id) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10) RETURNING id",
                          user_id, r.name, r.name_key, r.icon_name, r.color, r.description, r.created_on, now, now,
                          trash_of(r.trash))[0]
                      .int64(0);
          if (!r.trash) ++added.roles;
        }
        roles.ids.push_back(*there);
      }

      Ids projects;
      for (const auto& p : plan.projects) {
        std::optional<std::int64_t> there;
        // Matched by name like the roles; a project that is already there keeps its own fields,
        // and its role links below are not touched.
        if (!p.trash)
          there = live_named(tx, "SELECT id FROM projects WHERE user_id = $1 AND name_key = $2 AND trash_id IS NULL",
                             user_id, p.name_key);
        if (!there) {
          there = tx.exec("INSERT INTO projects (user_id, name, name_key, description, is_paused, started_at, "
                          "completed_at, sort_order, created_at, updated_at, trash_id) "
                          "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11) RETURNING id",
                          user_id, p.name, p.name_key, p.description, p.is_paused, p.started_at, p.completed_at,
                          p.sort_order, now, now, trash_of(p.trash))[0]
                      .int64(0);
          // Two refs can lead to one role, when both names matched the same record. The second
          // link is then skipped: refs 0 and 3 both giving role 12 leave a single row, at position
          // 0.
          for (std::size_t i = 0; i < p.roles.size(); ++i)
            tx.exec("INSERT INTO project_roles (user_id, project_id, role_id, position) VALUES ($1, $2, $3, $4) "
                    "ON CONFLICT (project_id, role_id) DO NOTHING",
                    user_id, *there, roles.at(p.roles[i]), static_cast<std::int64_t>(i));
          if (!p.trash) ++added.projects;
        }
        projects.ids.push_back(*there);
      }

      Ids tags;
      for (const auto& t : plan.tags) {
        std::optional<std::int64_t> there;
        // The name key alone decides a match, so a live tag of the same name is reused even if its
        // kind differs from the plan's.
        if (!t.trash)
          there = live_named(tx, "SELECT id FROM tags WHERE user_id = $1 AND name_key = $2 AND trash_id IS NULL",
                             user_id, t.name_key);
        if (!there) {
          there = tx.exec("INSERT INTO tags (user_id, name, name_key, kind, created_at, updated_at, trash_id) "
                          "VALUES ($1, $2, $3, $4, $5, $6, $7) RETURNING id",
                          user_id, t.name, t.name_key, static_cast<std::int64_t>(t.kind), now, now,
                          trash_of(t.trash))[0]
                      .int64(0);
          if (!t.trash) ++added.tags;
        }
        tags.ids.push_back(*there);
      }

      // Tasks, then their links and rules, then their bindings: each batch is written before the rows that
      // point at it.
      Ids tasks;
      tasks.ids = fresh_ids(tx, "tasks", plan.tasks.size());
      {
        Batch rows(tx,
                   "INSERT INTO tasks (id, user_id, text, description, created_at, start_at, closed_at, deadline_at, "
                   "flags, priority, target_count, life_role_id, project_id, updated_at, trash_id)",
                   15);
        for (std::size_t i = 0; i < plan.tasks.size(); ++i) {
          const auto& it = plan.tasks[i];
          const auto& t = it.task;
          // The fifteen values follow the column list above one for one. Adding a column means
          // changing the list, this call and the batch's column count together.
          rows.add(tasks.at(i), user_id, t.text, t.description, t.createdAt, t.startAt, t.closedAt, t.deadlineAt,
                   t.flags, t.priority, t.targetCount, roles.of(it.life_role), projects.of(it.project), now,
                   trash_of(it.trash));
          if (!it.trash) ++added.tasks;
        }
        rows.flush();
      }
      std::size_t rule_count = 0;
      // The rules of all tasks are counted first so that one fresh_ids call covers them. A call
      // per task would repeat ids on SQLite, since the rules are not written until their batch is
      // flushed.
      for (const auto& it : plan.tasks) rule_count += it.repeats.size();
      const auto rule_ids = fresh_ids(tx, "repeats", rule_count);
      // Where each task's rules start in `rule_ids`. Tasks with 2, 0 and 3 rules start at 0, 2 and
      // 2, so rule 1 of the third task is rule_ids[3].
      std::vector<std::size_t> first_rule(plan.tasks.size());
      {
        // These three batches fill side by side and may be sent in any order, because their rows
        // point at tasks, roles and tags that are stored already and not at each other.
        Batch task_roles(tx, "INSERT INTO task_roles (user_id, task_id, role_id, position)", 4,
                         " ON CONFLICT (task_id, role_id) DO NOTHING");
        Batch task_tags(tx, "INSERT INTO task_tags (user_id, task_id, tag_id, position)", 4,
                        " ON CONFLICT (task_id, tag_id) DO NOTHING");
        Batch rules(tx,
                    "INSERT INTO repeats (id, user_id, task_id, kind, days, day_of_month, time_of_day, "
                    "duration_minutes, reminder_minutes, until_date, show_missed, show_in_plan, starts_on, "
                    "created_at, updated_at)",
                    15);
        std::size_t next_rule = 0;
        for (std::size_t i = 0; i < plan.tasks.size(); ++i) {
          const auto& it = plan.tasks[i];
          const auto id = tasks.at(i);
          for (std::size_t j = 0; j < it.roles.size(); ++j)
            task_roles.add(user_id, id, roles.at(it.roles[j]), static_cast<std::int64_t>(j));
          for (std::size_t j = 0; j < it.tags.size(); ++j)
            task_tags.add(user_id, id, tags.at(it.tags[j]), static_cast<std::int64_t>(j));
          first_rule[i] = next_rule;
          for (const auto& r : it.repeats) {
            rules.add(rule_ids.at(next_rule++), user_id, id, static_cast<std::int64_t>(r.kind),
                      static_cast<std::int64_t>(r.days), as_int(r.dayOfMonth), time_text(r.timeOfDay),
                      static_cast<std::int64_t>(r.durationMinutes), as_int(r.reminderMinutes), date_text(r.untilDate),
                      r.showMissed, r.showInPlan, r.startsOn.key(), now, now);
          }
        }
        task_roles.flush();
        task_tags.flush();
        rules.flush();
      }
      {
        Batch bindings(tx,
                       "INSERT INTO bindings (user_id, task_id, date, time, duration_minutes, reminder_minutes, "
                       "completed, repeat_id, occurrence_date, hidden, created_at, updated_at)",
                       12);
        for (std::size_t i = 0; i < plan.tasks.size(); ++i) {
          for (const auto& ib : plan.tasks[i].bindings) {
            const auto& b = ib.binding;
            std::optional<std::int64_t> repeat;
            // `ib.repeat` counts within the task's own rules and is shifted by that task's start.
            // The plan has to keep it below the task's rule count, since at() checks it only
            // against the whole list.
            if (ib.repeat) repeat = rule_ids.at(first_rule[i] + *ib.repeat);
            // The occurrence date and the hidden mark are stored only for a binding that comes
            // from a rule; for a binding of its own they become none and false, whatever the plan
            // holds.
            bindings.add(user_id, tasks.at(i), b.date.key(), time_text(b.time),
                         static_cast<std::int64_t>(b.durationMinutes), as_int(b.reminderMinutes), b.completed, repeat,
                         repeat ? date_text(b.occurrenceDate) : std::nullopt, repeat ? b.hidden : false, now, now);
          }
        }
        bindings.flush();
      }

      Ids ambitions;
      for (const auto& a : plan.ambitions) {
        ambitions.ids.push_back(
            tx.exec("INSERT INTO ambitions (user_id, title, description, stage, deadline, outcome, obstacle, plan, "
                    "life_role_id, created_at, completed_at, updated_at, trash_id) "
                    "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13) RETURNING id",
                    user_id, a.title, a.description, static_cast<std::int64_t>(a.stage), a.deadline, a.outcome,
                    a.obstacle, a.plan, roles.of(a.life_role), a.created_at, a.completed_at, now, trash_of(a.trash))[0]
                .int64(0));
        if (!a.trash) ++added.ambitions;
      }

      // Notes are listed newest first, the one stored last first among those of one second: stored from the
      // oldest, they list again in the order given.
      for (auto n_it = plan.notes.rbegin(); n_it != plan.notes.rend(); ++n_it) {
        const auto& n = *n_it;
        // Notes keep the id given in the plan, and there is no ON CONFLICT here, so the plan must
        // use ids the account does not hold yet, in the trash or out of it.
        tx.exec("INSERT INTO notes (user_id, id, text, life_role_id, project_id, sort_order, created_at, updated_at, "
                "trash_id) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9)",
                user_id, n.id, n.text, roles.of(n.life_role), projects.of(n.project), n.sort_order, n.created_at,
                n.updated_at, trash_of(n.trash));
        for (std::size_t i = 0; i < n.tags.size(); ++i)
          tx.exec("INSERT INTO note_tags (user_id, note_id, tag_id, position) VALUES ($1, $2, $3, $4) "
                  "ON CONFLICT (user_id, note_id, tag_id) DO NOTHING",
                  user_id, n.id, tags.at(n.tags[i]), static_cast<std::int64_t>(i));
        if (!n.trash) ++added.notes;
      }

      // A review's ratings mention roles by ref, and their text can only be produced now that the
      // roles have ids. This callback gives role_ratings the id, as text, for each ref it asks
      // about.
      const RoleIdOf role_id = [&](Ref ref) { return std::to_string(roles.at(ref)); };
      for (const auto& r : plan.reviews) {
        // A week that already has a review keeps it. RETURNING then gives no row, which is how the
        // count below tells a stored review from a skipped one.
        auto stored = tx.exec(
            "INSERT INTO reviews (user_id, week_key, text, role_ratings, updated_at) VALUES ($1, $2, $3, $4, $5) "
            "ON CONFLICT (user_id, week_key) DO NOTHING RETURNING week_key",
            user_id, r.week_key, r.text, r.role_ratings ? r.role_ratings(role_id) : std::string("[]"), now);
        if (!stored.empty()) ++added.reviews;
      }

      Ids dates;
      for (const auto& ia : plan.anniversaries) {
        const auto& a = ia.date;
        const std::int64_t id =
            tx.exec("INSERT INTO anniversaries (user_id, title, month, day, year, kind, note, sort_order, life_role_id, "
                    "created_at, updated_at, trash_id) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12) "
                    "RETURNING id",
                    user_id, a.title, static_cast<std::int64_t>(a.month), static_cast<std::int64_t>(a.day),
                    as_int(a.year), static_cast<std::int64_t>(a.kind), a.note, a.sortOrder, roles.of(ia.life_role),
                    now, now, trash_of(ia.trash))[0]
                .int64(0);
        dates.ids.push_back(id);
        for (std::size_t i = 0; i < a.tasks.size(); ++i) {
          const auto& r = a.tasks[i];
          tx.exec("INSERT INTO anniversary_reminders (user_id, anniversary_id, lead_days, text, priority, sort_order, "
                  "position) VALUES ($1, $2, $3, $4, $5, $6, $7)",
                  user_id, id, static_cast<std::int64_t>(r.leadDays), r.text, static_cast<std::int64_t>(r.priority),
                  r.sortOrder, static_cast<std::int64_t>(i));
        }
        // A year listed twice for one date is stored once.
        for (int year : a.hiddenYears)
          tx.exec("INSERT INTO anniversary_hidden_years (user_id, anniversary_id, year) VALUES ($1, $2, $3) "
                  "ON CONFLICT (anniversary_id, year) DO NOTHING",
                  user_id, id, static_cast<std::int64_t>(year));
        if (!ia.trash) ++added.anniversaries;
      }

      // Each trash item now names its record by the record's new id.
      for (std::size_t i = 0; i < plan.trash.size(); ++i) {
        const auto& item = plan.trash[i];
        // `item.record` is a ref into the plan's list of the item's own kind, so the kind picks
        // which ids to look in. Notes take their text id from the plan itself. This has to run
        // after all the sections above, when each list of ids is complete; an unknown kind fails
        // the import.
        std::string record;
        if (item.kind == "task") record = std::to_string(tasks.at(item.record));
        else if (item.kind == "role") record = std::to_string(roles.at(item.record));
        else if (item.kind == "project") record = std::to_string(projects.at(item.record));
        else if (item.kind == "tag") record = std::to_string(tags.at(item.record));
        else if (item.kind == "ambition") record = std::to_string(ambitions.at(item.record));
        else if (item.kind == "anniversary") record = std::to_string(dates.at(item.record));
        else if (item.kind == "note") record = plan.notes.at(item.record).id;
        else return std::unexpected(StoreError::internal("a trash item of an unknown kind"));
        tx.exec("UPDATE trash SET record_id = $1 WHERE id = $2 AND user_id = $3", record, trash_ids[i], user_id);
      }

      // An account that already has an onboarding time keeps it; the plan's value fills in a
      // missing one only.
      if (plan.onboarded_at)
        tx.exec("UPDATE accounts SET onboarded_at = $1 WHERE id = $2 AND onboarded_at IS NULL", *plan.onboarded_at,
                user_id);
      return added;
    });
  }

 private:
  // Not owned: the Db has to outlive the repository that make_exchange_repository hands out.
  Db& db_;
};

}  // namespace

std::unique_ptr<ExchangeRepository> make_exchange_repository(Db& db) {
  return std::make_unique<DbExchangeRepository>(db);
}

}  // namespace orbela::store::sql
