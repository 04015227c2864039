// The PostgreSQL connection layer: a per-node pool of libpqxx connections, each with its own cache of prepared
// statements, and one way to run a body in a transaction. The repositories are written once, against
// store/sql/db.hpp (Db, Tx, Row), and never see this file: PgDb (store/postgres/pg_db.hpp) runs their bodies
// through pg::read, pg::read_one or pg::write, handing them its own Tx over the pg::Tx of the attempt. Only the
// tests' own set-up uses pg::Tx and its libpqxx results directly; migrate() runs on plain libpqxx transactions.
//
// What a run does:
// * The body may run more than once: a serialization failure or deadlock (SQLSTATE 40xxx) and a connection lost
//   before commit roll the attempt back and run the body again on a fresh transaction (kAttempts in all); a
//   connection still refused after that counts as an outage (StoreError kind unavailable).
// * The transaction commits when the body returns a value and rolls back when it returns an error, unless the body
//   called tx.commit_on_error().
// * pg::write(pool, account, body) advances the account's data version (rules::advance_data_version) as its first
//   statement, which takes the account row's lock: one account's writes run one after the other, on any node;
//   tx.changes_account(id) advances it before commit for a write that learns its account on the way.
// * Isolation: pg::read runs READ ONLY at REPEATABLE READ (one snapshot for every query of the body), pg::read_one
//   without a transaction, pg::write at READ COMMITTED unless asked for serializable.
// * Errors, as on SQLite (store/sqlite/sqlite_db.cpp): a constraint violation (unique, foreign key, check, not
//   null) is a conflict; anything else is internal. The database's message is logged or carried in the internal
//   error (which the service logs), never answered.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include <pqxx/pqxx>

#include "store/rules.hpp"
#include "store/store.hpp"

namespace orbela::store::pg {

// One libpqxx connection and its prepared statements (named by their SQL text).
class Connection {
 public:
  explicit Connection(const std::string& url);
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  pqxx::connection& raw() { return conn_; }
  // The name of the prepared statement for `sql`, preparing it on this connection on first use.
  const std::string& statement(const std::string& sql);
  int backend_pid() const { return conn_.backendpid(); }

 private:
  pqxx::connection conn_;
  std::unordered_map<std::string, std::string> statements_;
};

// Thrown by Pool::acquire when no connection came free in time.
class PoolTimeout : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Up to `size` connections to one database, opened on demand and kept open. acquire() waits for a free one;
// a connection found broken is discarded and another opened in its place.
class Pool {
 public:
  Pool(std::string url, std::size_t size, std::chrono::milliseconds wait = std::chrono::seconds(30));
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;

  // A borrowed connection; back to the pool when destroyed, or closed when discard() was called.
  class Lease {
   public:
    Lease(Pool& pool, std::unique_ptr<Connection> conn) : pool_(&pool), conn_(std::move(conn)) {}
    Lease(Lease&& other) noexcept = default;
    Lease& operator=(Lease&&) = delete;
    ~Lease();
    Connection& operator*() { return *conn_; }
    Connection* operator->() { return conn_.get(); }
    void discard() { discard_ = true; }

   private:
    Pool* pool_;
    std::unique_ptr<Connection> conn_;
    bool discard_ = false;
  };

  // Throws PoolTimeout after the wait, or libpqxx's broken_connection when a connection cannot be opened.
  Lease acquire();

  std::size_t size() const { return size_; }
  std::size_t open_connections();
  const std::string& url() const { return url_; }

 private:
  void give_back(std::unique_ptr<Connection> conn, bool discard);

  std::string url_;
  std::size_t size_;
  std::chrono::milliseconds wait_;
  std::mutex mutex_;
  std::condition_variable freed_;
  std::vector<std::unique_ptr<Connection>> idle_;
  std::size_t open_ = 0;
};

// `statement`: no transaction at all, each statement commits on its own (one round trip for a one-statement read).
enum class Isolation { read_committed, repeatable_read, serializable, statement };

namespace detail {
// A parameter that may be NULL, in its text form (libpqxx 6 sends every parameter as text).
struct Nullable {
  std::optional<std::string> text;
};
inline const std::string& param(const std::string& v) { return v; }
inline std::string param(std::string_view v) { return std::string(v); }
inline std::string param(const char* v) { return std::string(v); }
inline std::int64_t param(bool v) { return v ? 1 : 0; }
template <typename T>
  requires std::is_arithmetic_v<T>
T param(T v) { return v; }
template <typename T>
Nullable param(const std::optional<T>& v) {
  if (!v) return {};
  return {pqxx::to_string(param(*v))};
}
inline Nullable param(std::nullopt_t) { return {}; }
}  // namespace detail

// Optional columns of a row (libpqxx 6 cannot read std::optional itself): nothing when NULL.
inline std::optional<std::string> optional_text(const pqxx::field& f) {
  if (f.is_null()) return std::nullopt;
  return f.as<std::string>();
}
inline std::optional<std::int64_t> optional_int64(const pqxx::field& f) {
  if (f.is_null()) return std::nullopt;
  return f.as<std::int64_t>();
}
inline std::optional<double> optional_real(const pqxx::field& f) {
  if (f.is_null()) return std::nullopt;
  return f.as<double>();
}

// One transaction of one operation, on a borrowed connection.
class Tx {
 public:
  Tx(Connection& conn, bool read_only, Isolation isolation);
  Tx(const Tx&) = delete;
  Tx& operator=(const Tx&) = delete;

  // Runs `sql` (parameters $1, $2 …) as a prepared statement with these values.
  template <typename... Ts>
  pqxx::result exec(const std::string& sql, const Ts&... values) {
    return txn_->exec_prepared(conn_.statement(sql), detail::param(values)...);
  }
  // The first row of the result, or nothing.
  template <typename... Ts>
  std::optional<pqxx::row> row(const std::string& sql, const Ts&... values) {
    auto r = exec(sql, values...);
    if (r.empty()) return std::nullopt;
    return r[0];
  }

  void changes_account(std::int64_t account) { account_ = account; }
  // Advances the account's data version now, which also takes the account row's lock: every write on one
  // account's data then waits for the one before it (as behind SQLite's one writer), always taking that lock
  // first, so that two writers never lock in opposite orders.
  void advance_data_version(std::int64_t account);
  void commit_on_error() { commit_on_error_ = true; }

  pqxx::transaction_base& raw() { return *txn_; }
  Connection& connection() { return conn_; }

  // Used by the helpers below.
  bool commits_on_error() const { return commit_on_error_; }
  void commit();

 private:
  Connection& conn_;
  std::unique_ptr<pqxx::transaction_base> txn_;
  std::optional<std::int64_t> account_;
  bool commit_on_error_ = false;
};

// How many times a body is run when its transaction is rolled back by a serialization failure, a deadlock or a
// lost connection.
inline constexpr int kAttempts = 5;

namespace detail {

template <typename T>
struct is_result : std::false_type {};
template <typename T>
struct is_result<std::expected<T, StoreError>> : std::true_type {};

void log_failure(const char* what, const std::exception& e);
void pause_before_retry(int attempt);
// The database could not be reached: logged once, when an outage begins (not for every request during it).
void note_unreachable(const std::exception& e);
// A body ran to its end: an outage noted before is over (logged once).
void note_reachable();
// Whether an outage is noted now (its retries are not logged one by one).
bool in_outage();

template <typename F>
auto run(Pool& pool, bool read_only, Isolation isolation, std::optional<std::int64_t> account, F&& body)
    -> std::invoke_result_t<F&, Tx&> {
  using R = std::invoke_result_t<F&, Tx&>;
  static_assert(is_result<R>::value, "the body returns a store Result");
  for (int attempt = 1;; ++attempt) {
    std::optional<Pool::Lease> lease;
    try {
      lease.emplace(pool.acquire());
      Tx tx(**lease, read_only, isolation);
      if (account) tx.advance_data_version(*account);
      R result = body(tx);
      if (result || tx.commits_on_error()) tx.commit();
      note_reachable();
      return result;
    } catch (const PoolTimeout& e) {
      return std::unexpected(StoreError::internal(e.what()));
    } catch (const pqxx::in_doubt_error& e) {
      if (lease) lease->discard();
      return std::unexpected(StoreError::internal(std::string("commit outcome unknown: ") + e.what()));
    } catch (const pqxx::transaction_rollback& e) {
      if (attempt >= kAttempts) return std::unexpected(StoreError::internal(e.what()));
      log_failure("transaction rolled back, retrying", e);
    } catch (const pqxx::broken_connection& e) {
      // Refused, lost, or no connection could be opened: tried again a few times, then the database counts as
      // unreachable (503 with Retry-After), and the next request tries afresh.
      if (lease) lease->discard();
      if (attempt >= kAttempts) {
        note_unreachable(e);
        return std::unexpected(StoreError::unavailable(e.what()));
      }
      if (!in_outage()) log_failure("database connection lost, retrying", e);
    } catch (const pqxx::integrity_constraint_violation& e) {
      log_failure("constraint failed", e);
      return std::unexpected(StoreError::conflict("The change conflicts with what is already stored."));
    } catch (const pqxx::failure& e) {
      // A statement failed on a connection that is still usable, unless the server closed it meanwhile.
      if (lease && !(*lease)->raw().is_open()) {
        lease->discard();
        note_unreachable(e);
        return std::unexpected(StoreError::unavailable(e.what()));
      }
      return std::unexpected(StoreError::internal(e.what()));
    } catch (const pqxx::usage_error& e) {
      return std::unexpected(StoreError::internal(e.what()));
    } catch (const pqxx::conversion_error& e) {
      return std::unexpected(StoreError::internal(e.what()));
    }
    lease.reset();
    pause_before_retry(attempt);
  }
}

}  // namespace detail

// Runs `body(Tx&) -> Result<T>` in a READ ONLY REPEATABLE READ transaction.
template <typename F>
auto read(Pool& pool, F&& body) {
  return detail::run(pool, true, Isolation::repeatable_read, std::nullopt, std::forward<F>(body));
}

// Runs `body(Tx&) -> Result<T>` whose one statement reads, without a transaction around it.
template <typename F>
auto read_one(Pool& pool, F&& body) {
  return detail::run(pool, true, Isolation::statement, std::nullopt, std::forward<F>(body));
}

// Runs `body(Tx&) -> Result<T>` in a read-write transaction (READ COMMITTED unless asked for more).
template <typename F>
auto write(Pool& pool, F&& body, Isolation isolation = Isolation::read_committed) {
  return detail::run(pool, false, isolation, std::nullopt, std::forward<F>(body));
}

// The same for a write on the data of `account`: its data version advances in the same transaction.
template <typename F>
auto write(Pool& pool, std::int64_t account, F&& body, Isolation isolation = Isolation::read_committed) {
  return detail::run(pool, false, isolation, account, std::forward<F>(body));
}

// Numbered schema migrations of the PostgreSQL store (store/postgres/migrations/NNNN_name.sql), built in.
struct Migration {
  int version;
  const char* name;
  const char* sql;
};
const std::vector<Migration>& embedded_migrations();

// Applies every migration newer than the database's version, each in its own transaction, under an advisory lock
// so that nodes starting together apply each once. Returns the versions applied, or a message naming the one that
// failed. A database newer than the binary is refused.
std::expected<std::vector<int>, std::string> migrate(Pool& pool, const std::vector<Migration>& migrations);

// `url` with any password replaced by "***", for logs.
std::string redact_url(const std::string& url);

}  // namespace orbela::store::pg

namespace pqxx {
template <>
struct string_traits<orbela::store::pg::detail::Nullable> {
  using T = orbela::store::pg::detail::Nullable;
  static constexpr const char* name() noexcept { return "orbela nullable parameter"; }
  static constexpr bool has_null() noexcept { return true; }
  static bool is_null(const T& v) { return !v.text; }
  static T null() { return {}; }
  static void from_string(const char str[], T& v) { v.text = std::string(str); }
  static std::string to_string(const T& v) { return *v.text; }
};
}  // namespace pqxx
