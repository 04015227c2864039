/*
 * Wraps the SQLite C API so that failed calls become SqliteError and statements, connections and
 * transactions clean up after themselves. A Transaction takes the writer lock if it writes, then
 * begins on the calling thread's Connection, which lends out cached statements. Account versions
 * are kept in memory beside the database: an update hook notes changed account rows, and commit
 * uses those notes to drop stale versions before storing the new one. The writer lock, held from
 * before BEGIN until after that update, keeps memory and file in step.
 */
#include "store/sqlite/sqlite.hpp"

#include <sqlite3.h>

#include "store/rules.hpp"
#include "store/sql/db.hpp"

#include <atomic>

namespace orbela::store {

namespace {

// The text comes from the connection's latest error, so this must run before another call on the
// same connection replaces it. Without a connection the code's generic text is used.
[[noreturn]] void fail(sqlite3* db, int code, std::string_view what) {
  std::string message(what);
  message += ": ";
  message += db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
  throw SqliteError(code, message);
}

void check(sqlite3* db, int code, std::string_view what) {
  if (code != SQLITE_OK) fail(db, code, what);
}

std::atomic<std::uint64_t> next_database_id{1};

// SQLite's memory statistics take one process-wide mutex around every allocation and free, which is where
// concurrent reads spent most of their time. The service never reads them, so they are off before any connection
// opens (sqlite3_config takes effect only before SQLite initialises; a later call changes nothing).
void configure_sqlite_once() {
  static const bool configured = [] {
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    return true;
  }();
  (void)configured;
}

}  // namespace

// Extended codes keep the primary code in the low byte: a unique violation is 2067, and 2067 &
// 0xff is 19, SQLITE_CONSTRAINT.
bool SqliteError::is_constraint() const { return (code_ & 0xff) == SQLITE_CONSTRAINT; }

Statement::~Statement() { reset(); }

// The compiled statement lives on in the cache, so its bound values are cleared for the next
// borrower. Dropping the pointer makes a second call, or the destructor after it, do nothing; the
// object cannot be stepped or bound again.
void Statement::reset() {
  if (stmt_) {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    stmt_ = nullptr;
  }
}

Statement& Statement::bind(int index, std::int64_t value) {
  check(db_, sqlite3_bind_int64(stmt_, index, value), "bind");
  return *this;
}

Statement& Statement::bind(int index, double value) {
  check(db_, sqlite3_bind_double(stmt_, index, value), "bind");
  return *this;
}

Statement& Statement::bind(int index, std::string_view value) {
  // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's buffer may go away before step().
  // A view whose data pointer is null binds NULL, not an empty string.
  check(db_, sqlite3_bind_text64(stmt_, index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8), "bind");
  return *this;
}

Statement& Statement::bind(int index, std::nullopt_t) {
  check(db_, sqlite3_bind_null(stmt_, index), "bind");
  return *this;
}

bool Statement::step() {
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  fail(db_, sqlite3_extended_errcode(db_), "step");
}

void Statement::run() {
  while (step()) {
  }
}

int Statement::column_count() const { return sqlite3_column_count(stmt_); }

Statement::Kind Statement::kind(int column) const {
  switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_NULL:
      return Kind::null;
    case SQLITE_INTEGER:
      return Kind::integer;
    case SQLITE_FLOAT:
      return Kind::real;
    // A blob also lands here and is reported as text.
    default:
      return Kind::text;
  }
}

bool Statement::is_null(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

std::int64_t Statement::int64(int column) const { return sqlite3_column_int64(stmt_, column); }

double Statement::real(int column) const { return sqlite3_column_double(stmt_, column); }

std::string Statement::text(int column) const {
  // The text is fetched before its length, because the conversion to UTF-8 can change the byte
  // count. NULL comes back as an empty string; optional_text keeps the two apart.
  auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))) : std::string();
}

std::optional<std::string> Statement::optional_text(int column) const {
  if (is_null(column)) return std::nullopt;
  return text(column);
}

std::optional<std::int64_t> Statement::optional_int64(int column) const {
  if (is_null(column)) return std::nullopt;
  return int64(column);
}

Connection::Connection(const std::string& path) {
  configure_sqlite_once();
  int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                           nullptr);
  if (rc != SQLITE_OK) {
    // Even a failed open usually yields a handle, which holds the error text and still has to be
    // closed, in that order.
    std::string message = "cannot open database " + path + ": " +
                          (db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
    sqlite3_close_v2(db_);
    db_ = nullptr;
    throw SqliteError(rc, message);
  }
  sqlite3_extended_result_codes(db_, 1);
  // The hook keeps this object's address, so a Connection must stay where it was built.
  sqlite3_update_hook(
      db_,
      [](void* self, int op, const char* database, const char* table, sqlite3_int64 rowid) {
        on_change(self, op, database, table, rowid);
      },
      this);
  // Waits up to 5000 ms for a lock held by another connection before reporting the database as
  // busy.
  sqlite3_busy_timeout(db_, 5000);
  // WAL lets readers continue while a write is in progress. Foreign key enforcement is a
  // per-connection setting, so it is switched on here for each new one.
  exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;");
}

Connection::~Connection() {
  // Statements go first: sqlite3_close_v2 would otherwise keep the connection alive until the last
  // one is finalized.
  for (auto& [sql, stmt] : cache_) sqlite3_finalize(stmt);
  for (auto& [sql, stmt] : numbered_) sqlite3_finalize(stmt);
  sqlite3_close_v2(db_);
}

void Connection::exec(std::string_view sql) {
  // sqlite3_exec needs a terminating zero, which a string_view does not promise.
  std::string text(sql);
  char* error = nullptr;
  int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &error);
  if (rc != SQLITE_OK) {
    std::string message = error ? error : sqlite3_errstr(rc);
    sqlite3_free(error);
    throw SqliteError(sqlite3_extended_errcode(db_), message);
  }
}

// Two calls with the same text return the same underlying statement, so finish with one before
// preparing that text again on this connection. Text after the first complete statement is
// ignored; use exec for scripts.
Statement Connection::prepare(std::string_view sql) {
  std::string key(sql);
  auto it = cache_.find(key);
  if (it == cache_.end()) {
    sqlite3_stmt* stmt = nullptr;
    check(db_, sqlite3_prepare_v3(db_, key.data(), static_cast<int>(key.size()), SQLITE_PREPARE_PERSISTENT, &stmt,
                                  nullptr),
          "prepare");
    it = cache_.emplace(std::move(key), stmt).first;
  }
  return Statement(db_, it->second);
}

Statement Connection::prepare_numbered(const std::string& sql) {
  auto it = numbered_.find(sql);
  if (it == numbered_.end()) {
    const std::string text = sql::numbered_for_sqlite(sql);
    sqlite3_stmt* stmt = nullptr;
    check(db_, sqlite3_prepare_v3(db_, text.data(), static_cast<int>(text.size()), SQLITE_PREPARE_PERSISTENT, &stmt,
                                  nullptr),
          "prepare");
    // The key is the text as the caller wrote it, so a hit skips the rewriting too.
    it = numbered_.emplace(sql, stmt).first;
  }
  return Statement(db_, it->second);
}

// SQLite calls this in the middle of a running statement, so it just notes the rowid, taken as the
// account id, and leaves the connection alone.
void Connection::on_change(void* self, int, const char* database, const char* table, std::int64_t rowid) {
  if (std::string_view(database) == "main" && std::string_view(table) == "accounts") {
    static_cast<Connection*>(self)->changed_accounts_.push_back(rowid);
  }
}

std::int64_t Connection::last_insert_id() const { return sqlite3_last_insert_rowid(db_); }

int Connection::changes() const { return sqlite3_changes(db_); }

Database::Database(std::string path) : path_(std::move(path)), id_(next_database_id++) {
  // Opening the first connection here reports a bad path at start rather than on the first request.
  connection();
}

Database::~Database() = default;

Connection& Database::connection() {
  // Keyed by a never-reused id so that a later database at the same address cannot pick up a stale entry.
  thread_local std::unordered_map<std::uint64_t, Connection*> mine;
  auto it = mine.find(id_);
  if (it != mine.end()) return *it->second;
  auto conn = std::make_unique<Connection>(path_);
  Connection* raw = conn.get();
  {
    // The lock covers the list shared by all threads; the map above is per thread and needs none.
    std::lock_guard lock(connections_mutex_);
    connections_.push_back(std::move(conn));
  }
  mine.emplace(id_, raw);
  return *raw;
}

// A hit needs just the shared lock. A miss locks the writer mutex, which is not recursive, so a
// thread inside a write transaction must not call this. An unknown account is not remembered and
// is looked up again next time.
std::optional<std::int64_t> Database::data_version(std::int64_t account) {
  {
    std::shared_lock lock(versions_mutex_);
    if (auto it = versions_.find(account); it != versions_.end()) return it->second;
  }
  // Read under the writer lock, so that no commit can land between this read and keeping its value.
  std::lock_guard writing(writer_);
  {
    // Another thread may have stored the version while this one waited for the writer lock.
    std::shared_lock lock(versions_mutex_);
    if (auto it = versions_.find(account); it != versions_.end()) return it->second;
  }
  static const std::string read = rules::read_data_version("?");
  auto st = connection().prepare(read);
  st.bind(1, account);
  if (!st.step()) return std::nullopt;
  const std::int64_t version = st.int64(0);
  st.reset();
  std::unique_lock lock(versions_mutex_);
  versions_[account] = version;
  return version;
}

void Database::forget_versions(const std::vector<std::int64_t>& accounts) {
  if (accounts.empty()) return;
  std::unique_lock lock(versions_mutex_);
  for (auto account : accounts) versions_.erase(account);
}

void Database::committed_version(std::int64_t account, std::int64_t version) {
  std::unique_lock lock(versions_mutex_);
  versions_[account] = version;
}

// lock_ is the first member, so the writer lock is taken before BEGIN and released after the
// destructor's ROLLBACK.
Transaction::Transaction(Database& db, Kind kind)
    : lock_(kind == Kind::write ? std::unique_lock(db.writer()) : std::unique_lock<std::mutex>()),
      db_(db),
      conn_(db.connection()) {
  conn_.exec(kind == Kind::write ? "BEGIN IMMEDIATE" : "BEGIN");
  open_ = true;
}

Transaction::Transaction(Database& db, std::int64_t account) : Transaction(db, Kind::write) { account_ = account; }

Transaction::~Transaction() {
  if (open_) {
    try {
      conn_.exec("ROLLBACK");
    } catch (...) {
      // Nothing more can be done: the connection stays usable and the next BEGIN reports any problem.
    }
    conn_.take_changed_accounts();  // rolled back: nothing changed
  }
}

void Transaction::commit() {
  std::optional<std::int64_t> version;
  // The version advances inside the transaction, so a failed COMMIT undoes it with the data. If no
  // row matches, there is no version to keep.
  if (account_) {
    static const std::string advance = rules::advance_data_version("?") + " RETURNING data_version";
    auto st = conn_.prepare(advance);
    st.bind(1, *account_);
    if (st.step()) version = st.int64(0);
    // A RETURNING statement that is not reset still counts as a write in progress, and COMMIT
    // would fail.
    st.reset();
  }
  conn_.exec("COMMIT");
  // Set after COMMIT succeeds: if that throws, open_ is still true and the destructor rolls back.
  open_ = false;
  // Still under the writer lock: no other commit of this account can come between the two. An account row
  // changed by any other statement of the transaction (its version advanced directly, say) is read afresh.
  db_.forget_versions(conn_.take_changed_accounts());
  // Comes after forget_versions, which could otherwise erase the value just stored: going from 7
  // to 8, the 7 is dropped and then 8 is kept.
  if (version) db_.committed_version(*account_, *version);
}

}  // namespace orbela::store
