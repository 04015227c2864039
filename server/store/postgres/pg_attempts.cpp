// Failed-attempt counters in the attempts table, so that every node on the database counts the same attempts.
// Each step is one statement: the increment is an upsert that takes the row's lock, so attempts arriving on two
// nodes at once are both counted.
#include <atomic>

#include "store/postgres/open.hpp"
#include "store/postgres/pg_store.hpp"

namespace orbela::store {

namespace {

class PgAttemptCounter final : public AttemptCounter {
 public:
  PgAttemptCounter(pg::Pool& pool, std::string scope, int max_failures, std::int64_t window)
      : pool_(pool), scope_(std::move(scope)), max_failures_(max_failures), window_(window) {}

  std::int64_t blocked_for(const std::string& key, std::int64_t now) override {
    auto r = pg::read_one(pool_, [&](pg::Tx& tx) -> Result<std::int64_t> {
      auto row = tx.row("SELECT failures, window_start FROM attempts WHERE scope = $1 AND key = $2", scope_, key);
      if (!row) return 0;
      std::int64_t ends = (*row)[1].as<std::int64_t>() + window_;
      if (now >= ends) return 0;
      return (*row)[0].as<std::int64_t>() >= max_failures_ ? ends - now : 0;
    });
    // A database that cannot answer fails the sign-in itself a moment later; the count is not what stops it.
    if (!r) log(r.error());
    return r.value_or(0);
  }

  void record_failure(const std::string& key, std::int64_t now) override {
    auto r = pg::write(pool_, [&](pg::Tx& tx) -> Result<void> {
      tx.exec(
          "INSERT INTO attempts (scope, key, failures, window_start) VALUES ($1, $2, 1, $3) "
          "ON CONFLICT (scope, key) DO UPDATE SET "
          "failures = CASE WHEN attempts.window_start + $4 <= $3 THEN 1 ELSE attempts.failures + 1 END, "
          "window_start = CASE WHEN attempts.window_start + $4 <= $3 THEN $3 ELSE attempts.window_start END",
          scope_, key, now, window_);
      // Now and then, the windows that ended go.
      if (++writes_ % 100 == 0) {
        tx.exec("DELETE FROM attempts WHERE scope = $1 AND window_start + $2 <= $3", scope_, window_, now);
      }
      return {};
    });
    if (!r) log(r.error());
  }

  void clear(const std::string& key) override {
    auto r = pg::write(pool_, [&](pg::Tx& tx) -> Result<void> {
      tx.exec("DELETE FROM attempts WHERE scope = $1 AND key = $2", scope_, key);
      return {};
    });
    if (!r) log(r.error());
  }

 private:
  static void log(const StoreError& e) {
    std::fprintf(stderr, "orbela-server: attempt counter: %s\n", e.message.c_str());
  }

  pg::Pool& pool_;
  std::string scope_;
  int max_failures_;
  std::int64_t window_;
  std::atomic<std::uint64_t> writes_{0};
};

}  // namespace

AttemptCounterFactory postgres_attempt_counters(Store& store) {
  auto* pg_store = dynamic_cast<PostgresStore*>(&store);
  if (!pg_store) return {};
  return [pool = &pg_store->pool()](const std::string& scope, int max_failures, std::int64_t window) {
    return std::unique_ptr<AttemptCounter>(std::make_unique<PgAttemptCounter>(*pool, scope, max_failures, window));
  };
}

}  // namespace orbela::store
