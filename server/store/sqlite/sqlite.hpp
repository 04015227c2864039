// A thin RAII layer over SQLite: a database that hands each thread its own connection, cached prepared
// statements with typed binding, and transactions that roll back unless committed. Writes are serialised
// through one writer lock so that SQLite never has to arbitrate between writers.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace orbela::store {

// A failed SQLite call. Carries the primary result code so callers can tell constraint violations apart.
class SqliteError : public std::runtime_error {
 public:
  SqliteError(int code, const std::string& message) : std::runtime_error(message), code_(code) {}
  int code() const { return code_; }
  bool is_constraint() const;

 private:
  int code_;
};

class Connection;

// A prepared statement borrowed from a connection's cache; reset and unbound when it goes out of scope.
class Statement {
 public:
  Statement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  Statement(Statement&& other) noexcept : db_(other.db_), stmt_(other.stmt_) { other.stmt_ = nullptr; }
  ~Statement();

  // Parameters are 1-based, as in SQLite.
  Statement& bind(int index, std::int64_t value);
  Statement& bind(int index, int value) { return bind(index, static_cast<std::int64_t>(value)); }
  Statement& bind(int index, double value);
  Statement& bind(int index, bool value) { return bind(index, static_cast<std::int64_t>(value ? 1 : 0)); }
  Statement& bind(int index, std::string_view value);
  Statement& bind(int index, const char* value) { return bind(index, std::string_view(value)); }
  Statement& bind(int index, const std::string& value) { return bind(index, std::string_view(value)); }
  Statement& bind(int index, std::nullopt_t);
  template <typename T>
  Statement& bind(int index, const std::optional<T>& value) {
    return value ? bind(index, *value) : bind(index, std::nullopt);
  }

  // Binds all values in order, starting at parameter 1.
  template <typename... Ts>
  Statement& bind_all(const Ts&... values) {
    int index = 1;
    (bind(index++, values), ...);
    return *this;
  }

  // Ends the use of the statement early (releases its read) before the object goes out of scope.
  void reset();

  // Advances to the next row; false when done.
  bool step();
  // Runs a statement that returns no rows.
  void run();

  int column_count() const;
  // The storage class of the column's value in the current row.
  enum class Kind { null, integer, real, text };
  Kind kind(int column) const;
  bool is_null(int column) const;
  std::int64_t int64(int column) const;
  double real(int column) const;
  std::string text(int column) const;
  std::optional<std::string> optional_text(int column) const;
  std::optional<std::int64_t> optional_int64(int column) const;

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_;
};

// One SQLite connection, used by one thread at a time.
class Connection {
 public:
  explicit Connection(const std::string& path);
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection();

  // Runs one or more statements without parameters (schema, pragmas).
  void exec(std::string_view sql);
  // A cached prepared statement for this SQL text.
  Statement prepare(std::string_view sql);
  // The same for SQL written with $N placeholders (store/sql/db.hpp), rewritten once per text.
  Statement prepare_numbered(const std::string& sql);
  std::int64_t last_insert_id() const;
  int changes() const;
  sqlite3* handle() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
  std::unordered_map<std::string, sqlite3_stmt*> cache_;
  std::unordered_map<std::string, sqlite3_stmt*> numbered_;

 public:
  // The accounts whose rows a statement on this connection changed since the last call (the kept data versions
  // of those are read again from the database).
  std::vector<std::int64_t> take_changed_accounts() { return std::exchange(changed_accounts_, {}); }

 private:
  static void on_change(void* self, int op, const char* database, const char* table, std::int64_t rowid);
  std::vector<std::int64_t> changed_accounts_;
};

// The database file. Each thread that asks for a connection gets its own, opened on first use and closed with
// the database. The database must outlive every thread's use of it.
class Database {
 public:
  explicit Database(std::string path);
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;
  ~Database();

  Connection& connection();
  std::mutex& writer() { return writer_; }
  const std::string& path() const { return path_; }

  // The account's data version, kept in memory: this process is the database's only writer, so the version read
  // once stays current as long as every commit that advances it records the new value (Transaction::commit).
  // Nothing when there is no such account.
  std::optional<std::int64_t> data_version(std::int64_t account);

 private:
  friend class Transaction;
  // Called with the writer lock held, after the commit that made `version` the account's data version.
  void committed_version(std::int64_t account, std::int64_t version);
  // Drops the kept versions of accounts whose rows changed some other way, so the next read takes them afresh.
  void forget_versions(const std::vector<std::int64_t>& accounts);

  std::string path_;
  std::uint64_t id_;
  std::mutex writer_;
  std::shared_mutex versions_mutex_;
  std::unordered_map<std::int64_t, std::int64_t> versions_;
  std::mutex connections_mutex_;
  std::vector<std::unique_ptr<Connection>> connections_;
};

// A transaction on the calling thread's connection. A write transaction holds the writer lock and starts with
// BEGIN IMMEDIATE; destruction without commit() rolls back.
class Transaction {
 public:
  enum class Kind { read, write };
  Transaction(Database& db, Kind kind);
  // A write transaction on the data of `account`: commit() advances the account's data version first
  // (rules::advance_data_version), so the version moves with the data or not at all.
  Transaction(Database& db, std::int64_t account);
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  ~Transaction();

  Connection& connection() { return conn_; }
  Statement prepare(std::string_view sql) { return conn_.prepare(sql); }
  // Makes commit() advance the data version of `account` (a write transaction that learns its account on the way).
  void changes_account(std::int64_t account) { account_ = account; }
  void commit();

 private:
  std::unique_lock<std::mutex> lock_;
  Database& db_;
  Connection& conn_;
  bool open_ = false;
  std::optional<std::int64_t> account_;
};

}  // namespace orbela::store
