// The one database layer the repositories are written against, whichever database holds the data. A repository
// method is one call of Db::read / Db::read_one / Db::write; its body gets a Tx, runs SQL with $1, $2 …
// placeholders and returns a store Result:
//
//   Result<Tag> rename(sql::Db& db, std::int64_t user, std::int64_t id, const std::string& name) {
//     return db.write(user, [&](sql::Tx& tx) -> Result<Tag> {
//       auto r = tx.exec("UPDATE tags SET name = $1 WHERE user_id = $2 AND id = $3 AND trash_id IS NULL "
//                        "RETURNING id, name", name, user, id);
//       if (r.empty()) return std::unexpected(StoreError::not_found());   // rolled back
//       return Tag{r[0].id(0), r[0].text(1)};                             // committed, data version advanced
//     });
//   }
//
// Rules:
// * The body may run more than once (PostgreSQL runs it again after a serialization failure, a deadlock or a lost
//   connection): keep it free of side effects outside the database.
// * The transaction commits when the body returns a value and rolls back when it returns an error, unless the body
//   called tx.commit_on_error() (an error that must still keep its writes).
// * write(account, body) advances the account's data version (store/rules.hpp) in the same transaction;
//   tx.changes_account(id) does so for a write that learns its account on the way.
// * read runs every statement on one snapshot; read_one is for a body of one statement (no transaction around it).
// * SQL is written once, in the form both databases take. A `::type` cast right after a placeholder ($2::bigint)
//   types the parameter for PostgreSQL and is dropped for SQLite. What truly differs goes through the helpers of
//   store/sql/dialect.hpp. Never build SQL from outside text.
// * Errors: a constraint violation (unique, foreign key, check, not null) is a conflict, anything else internal;
//   the database's message is logged or carried in the internal error, never answered.
// * Parameters: strings, integers, double, bool (0/1), IdList, and std::optional of these (NULL when empty).
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "store/store.hpp"

namespace orbela::store::sql {

enum class Dialect { sqlite, postgres };

// A value read from or sent to the database.
using Value = std::variant<std::monostate, std::int64_t, double, std::string>;

// A column that cannot be read as asked (a text where a number was expected): an internal error.
class DataError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One row of a result. Columns are 0-based.
class Row {
 public:
  Row() = default;
  explicit Row(std::vector<Value> values) : values_(std::move(values)) {}

  std::size_t size() const { return values_.size(); }
  bool is_null(int column) const;
  std::int64_t int64(int column) const;
  double real(int column) const;
  std::string text(int column) const;
  // A boolean expression's value (PostgreSQL's t/f, SQLite's 1/0).
  bool truth(int column) const { return int64(column) != 0; }
  // An id column as the text clients see.
  std::string id(int column) const { return std::to_string(int64(column)); }

  std::optional<std::string> optional_text(int column) const;
  std::optional<std::int64_t> optional_int64(int column) const;
  std::optional<double> optional_real(int column) const;
  std::optional<std::string> optional_id(int column) const;

 private:
  const Value& at(int column) const;
  std::vector<Value> values_;
};

// The rows of one statement, all read.
class Rows {
 public:
  Rows() = default;
  explicit Rows(std::vector<Row> rows) : rows_(std::move(rows)) {}
  bool empty() const { return rows_.empty(); }
  std::size_t size() const { return rows_.size(); }
  const Row& operator[](std::size_t i) const { return rows_[i]; }
  const Row& front() const { return rows_.front(); }
  auto begin() const { return rows_.begin(); }
  auto end() const { return rows_.end(); }

 private:
  std::vector<Row> rows_;
};

// A list of record keys sent as one parameter; match it with dialect::in_ids.
struct IdList {
  std::vector<std::int64_t> ids;
};

// One transaction of one operation.
class Tx {
 public:
  virtual ~Tx() = default;

  // Runs `sql` (placeholders $1, $2 …) with these values.
  template <typename... Ts>
  Rows exec(const std::string& sql, const Ts&... values) {
    std::vector<Value> params;
    params.reserve(sizeof...(Ts));
    (params.push_back(param(values)), ...);
    return run(sql, params);
  }
  // Runs `sql` with a list of values made at run time (a statement of many rows at once).
  Rows exec_values(const std::string& sql, const std::vector<Value>& values) { return run(sql, values); }
  // The first row of the result, or nothing.
  template <typename... Ts>
  std::optional<Row> row(const std::string& sql, const Ts&... values) {
    auto r = exec(sql, values...);
    if (r.empty()) return std::nullopt;
    return r[0];
  }

  virtual Dialect dialect() const = 0;
  // The transaction also advances the data version of `account` before it commits.
  virtual void changes_account(std::int64_t account) = 0;
  // Commits the writes even though the body answers an error.
  void commit_on_error() { commit_on_error_ = true; }
  bool commits_on_error() const { return commit_on_error_; }

 protected:
  virtual Rows run(const std::string& sql, const std::vector<Value>& params) = 0;

 private:
  static Value param(const std::string& v) { return v; }
  static Value param(std::string_view v) { return std::string(v); }
  static Value param(const char* v) { return std::string(v); }
  static Value param(bool v) { return std::int64_t{v ? 1 : 0}; }
  static Value param(double v) { return v; }
  template <typename T>
  requires std::is_integral_v<T>
  static Value param(T v) { return static_cast<std::int64_t>(v); }
  static Value param(std::nullopt_t) { return {}; }
  template <typename T>
  Value param(const std::optional<T>& v) {
    if (!v) return {};
    return param(*v);
  }
  Value param(const IdList& v);

  bool commit_on_error_ = false;
};

// How a body runs.
enum class Access { read, read_one, write };
// PostgreSQL's isolation of a write (SQLite's one writer is stricter than any).
enum class Isolation { read_committed, serializable };

struct RunOptions {
  Access access = Access::read;
  std::optional<std::int64_t> account;
  Isolation isolation = Isolation::read_committed;
};

// A database the repositories run on.
class Db {
 public:
  virtual ~Db() = default;
  virtual Dialect dialect() const = 0;

  // Runs `body(Tx&) -> Result<T>` on one snapshot.
  template <typename F>
  auto read(F&& body) {
    return typed({Access::read, std::nullopt, Isolation::read_committed}, std::forward<F>(body));
  }
  // Runs `body(Tx&) -> Result<T>` whose one statement reads, without a transaction around it.
  template <typename F>
  auto read_one(F&& body) {
    return typed({Access::read_one, std::nullopt, Isolation::read_committed}, std::forward<F>(body));
  }
  // Runs `body(Tx&) -> Result<T>` in a write transaction.
  template <typename F>
  auto write(F&& body, Isolation isolation = Isolation::read_committed) {
    return typed({Access::write, std::nullopt, isolation}, std::forward<F>(body));
  }
  // The same for a write on the data of `account`: its data version advances in the same transaction, and the
  // account's writes run one after the other.
  template <typename F>
  auto write(std::int64_t account, F&& body, Isolation isolation = Isolation::read_committed) {
    return typed({Access::write, account, isolation}, std::forward<F>(body));
  }

 protected:
  // Runs `body` (true: commit; false: roll back unless the Tx commits on error), again when the database asks for
  // it. The error of a failed database, or nothing.
  virtual std::optional<StoreError> run(const RunOptions& options, const std::function<bool(Tx&)>& body) = 0;

 private:
  template <typename F>
  auto typed(const RunOptions& options, F&& body) -> std::invoke_result_t<F&, Tx&> {
    using R = std::invoke_result_t<F&, Tx&>;
    std::optional<R> out;
    auto failed = run(options, [&](Tx& tx) {
      out.reset();
      out.emplace(body(tx));
      return out->has_value();
    });
    if (failed) return R(std::unexpected(std::move(*failed)));
    return std::move(*out);
  }
};

// `sql` with its $N placeholders written as SQLite's ?N, and the `::type` cast after a placeholder dropped.
std::string numbered_for_sqlite(std::string_view sql);

}  // namespace orbela::store::sql
