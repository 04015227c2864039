#include "store/postgres/pg_db.hpp"

namespace orbela::store {

namespace {

class PgTx final : public sql::Tx {
 public:
  explicit PgTx(pg::Tx& tx) : tx_(tx) {}
  sql::Dialect dialect() const override { return sql::Dialect::postgres; }
  void changes_account(std::int64_t account) override { tx_.changes_account(account); }

 protected:
  sql::Rows run(const std::string& text, const std::vector<sql::Value>& params) override {
    std::vector<pg::detail::Nullable> values;
    values.reserve(params.size());
    for (const auto& p : params) {
      std::visit(
          [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
              values.push_back({});
            } else if constexpr (std::is_same_v<T, std::string>) {
              values.push_back({v});
            } else {
              values.push_back({pqxx::to_string(v)});
            }
          },
          p);
    }
    auto result = tx_.raw().exec_prepared(tx_.connection().statement(text), pqxx::prepare::make_dynamic_params(values));
    std::vector<sql::Row> rows;
    rows.reserve(result.size());
    const auto columns = result.columns();
    for (const auto& r : result) {
      std::vector<sql::Value> out;
      out.reserve(columns);
      for (pqxx::row::size_type c = 0; c < columns; ++c) {
        const auto f = r[c];
        if (f.is_null()) {
          out.emplace_back();
        } else {
          out.emplace_back(std::string(f.c_str(), f.size()));
        }
      }
      rows.emplace_back(std::move(out));
    }
    return sql::Rows(std::move(rows));
  }

 private:
  pg::Tx& tx_;
};

}  // namespace

std::optional<StoreError> PgDb::run(const sql::RunOptions& options, const std::function<bool(sql::Tx&)>& body) {
  bool declined = false;
  const auto wrapped = [&](pg::Tx& raw) -> Result<void> {
    declined = false;
    PgTx tx(raw);
    try {
      if (body(tx)) return {};
    } catch (const sql::DataError& e) {
      return std::unexpected(StoreError::internal(e.what()));
    }
    declined = true;
    if (tx.commits_on_error()) raw.commit_on_error();
    return std::unexpected(StoreError::internal("declined"));
  };
  const auto isolation =
      options.isolation == sql::Isolation::serializable ? pg::Isolation::serializable : pg::Isolation::read_committed;
  Result<void> r;
  switch (options.access) {
    case sql::Access::read:
      r = pg::read(pool_, wrapped);
      break;
    case sql::Access::read_one:
      r = pg::read_one(pool_, wrapped);
      break;
    case sql::Access::write:
      r = options.account ? pg::write(pool_, *options.account, wrapped, isolation)
                          : pg::write(pool_, wrapped, isolation);
      break;
  }
  if (r || declined) return std::nullopt;
  return r.error();
}

}  // namespace orbela::store
