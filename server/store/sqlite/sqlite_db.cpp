/*
 * Runs repository bodies on SQLite and turns its exceptions into store errors. SqliteDb::run picks
 * a connection or transaction by the requested access, wraps it in a SqliteTx and calls the body
 * with it. The body's statements then come back through SqliteTx::run, which binds the values and
 * copies out the rows. An error the body itself returns is not reported from here: its bool only
 * decides whether a write commits.
 */
#include "store/sqlite/sqlite_db.hpp"

#include <cstdio>

namespace orbela::store {

namespace {

// Borrows both the connection and the transaction, so it must not outlive the call to the body.
// tx_ is null for read_one, where changes_account then does nothing.
class SqliteTx final : public sql::Tx {
 public:
  SqliteTx(Connection& conn, Transaction* tx) : conn_(conn), tx_(tx) {}
  sql::Dialect dialect() const override { return sql::Dialect::sqlite; }
  void changes_account(std::int64_t account) override {
    if (tx_) tx_->changes_account(account);
  }

 protected:
  sql::Rows run(const std::string& text, const std::vector<sql::Value>& params) override {
    auto st = conn_.prepare_numbered(text);
    for (std::size_t i = 0; i < params.size(); ++i) {
      // SQLite counts parameters from 1, so params[0] binds to $1.
      const int index = static_cast<int>(i + 1);
      std::visit(
          [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
              st.bind(index, std::nullopt);
            } else {
              st.bind(index, v);
            }
          },
          params[i]);
    }
    // All rows are copied before returning, since the statement they come from ends with this
    // function.
    std::vector<sql::Row> rows;
    while (st.step()) {
      const int n = st.column_count();
      std::vector<sql::Value> values;
      values.reserve(static_cast<std::size_t>(n));
      for (int c = 0; c < n; ++c) {
        // SQLite types each value, not each column, so the kind is asked anew for every cell.
        switch (st.kind(c)) {
          case Statement::Kind::null:
            values.emplace_back();
            break;
          case Statement::Kind::integer:
            values.emplace_back(st.int64(c));
            break;
          case Statement::Kind::real:
            values.emplace_back(st.real(c));
            break;
          case Statement::Kind::text:
            values.emplace_back(st.text(c));
            break;
        }
      }
      rows.emplace_back(std::move(values));
    }
    return sql::Rows(std::move(rows));
  }

 private:
  Connection& conn_;
  Transaction* tx_;
};

}  // namespace

std::optional<StoreError> SqliteDb::run(const sql::RunOptions& options, const std::function<bool(sql::Tx&)>& body) {
  try {
    switch (options.access) {
      case sql::Access::read_one: {
        // No transaction spans the body, so this suits a single statement: two could see different
        // states.
        SqliteTx tx(db_.connection(), nullptr);
        body(tx);
        return std::nullopt;
      }
      case sql::Access::read: {
        Transaction t(db_, Transaction::Kind::read);
        SqliteTx tx(t.connection(), &t);
        body(tx);
        return std::nullopt;
      }
      case sql::Access::write: {
        std::optional<Transaction> t;
        // With no account named up front, the body can still name one through changes_account.
        if (options.account) {
          t.emplace(db_, *options.account);
        } else {
          t.emplace(db_, Transaction::Kind::write);
        }
        SqliteTx tx(t->connection(), &*t);
        // When neither holds, t is destroyed uncommitted and the writes roll back.
        if (body(tx) || tx.commits_on_error()) t->commit();
        return std::nullopt;
      }
    }
    return StoreError::internal("unknown access");
  } catch (const SqliteError& e) {
    // The constraint's details go to the log; the caller gets a fixed sentence without table or
    // column names.
    if (!e.is_constraint()) return StoreError::internal(e.what());
    std::fprintf(stderr, "orbela-server: constraint failed: %s\n", e.what());
    return StoreError::conflict("The change conflicts with what is already stored.");
  } catch (const sql::DataError& e) {
    return StoreError::internal(e.what());
  }
}

}  // namespace orbela::store
