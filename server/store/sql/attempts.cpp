// Failed-attempt counters in the attempts table.
#include <atomic>
#include <cstdio>

#include "store/sql/store.hpp"

namespace orbela::store::sql {

namespace {

// Keeps one row per scope and key, so counters with different scopes share the table without
// mixing. The window is fixed: it starts at the first failure and later failures do not extend it.
// The Db is held by reference and must outlive the counter.
class DbAttemptCounter final : public AttemptCounter {
 public:
  DbAttemptCounter(Db& db, std::string scope, int max_failures, std::int64_t window)
      : db_(db), scope_(std::move(scope)), max_failures_(max_failures), window_(window) {}

  // Returns the time left in the window once failures reach the limit, otherwise 0. With window
  // 900, a start of 1000 and a limit of 5, a fifth failure seen at 1300 gives 1900 - 1300 = 600;
  // at 1900 the answer is 0.
  std::int64_t blocked_for(const std::string& key, std::int64_t now) override {
    auto r = db_.read_one([&](Tx& tx) -> Result<std::int64_t> {
      auto row = tx.row("SELECT failures, window_start FROM attempts WHERE scope = $1 AND key = $2", scope_, key);
      if (!row) return 0;
      std::int64_t ends = row->int64(1) + window_;
      if (now >= ends) return 0;
      return row->int64(0) >= max_failures_ ? ends - now : 0;
    });
    // A database that cannot answer fails the sign-in itself a moment later; the count is not what stops it.
    if (!r) log(r.error());
    return r.value_or(0);
  }

  AttemptTally tally(const std::string& key, std::int64_t now) override {
    auto r = db_.read_one([&](Tx& tx) -> Result<AttemptTally> {
      auto row = tx.row("SELECT failures, window_start, last_failure FROM attempts WHERE scope = $1 AND key = $2",
                        scope_, key);
      // An ended window reads as no failures, even while its row is still stored.
      if (!row || now >= row->int64(1) + window_) return AttemptTally{};
      return AttemptTally{static_cast<int>(row->int64(0)), row->int64(2)};
    });
    if (!r) log(r.error());
    return r.value_or(AttemptTally{});
  }

  void record_failure(const std::string& key, std::int64_t now) override {
    auto r = db_.write([&](Tx& tx) -> Result<void> {
      // One upsert counts the failure, so concurrent failures of a key are not lost between a read
      // and a write. Both CASE expressions see the row as it was before the update. With a start
      // of 1000 and window 900, a failure at 1899 adds one, while one at 1900 restarts the count
      // at 1 with a start of 1900.
      tx.exec(
          "INSERT INTO attempts (scope, key, failures, window_start, last_failure) VALUES ($1, $2, 1, $3, $3) "
          "ON CONFLICT (scope, key) DO UPDATE SET last_failure = $3, "
          "failures = CASE WHEN attempts.window_start + $4 <= $3 THEN 1 ELSE attempts.failures + 1 END, "
          "window_start = CASE WHEN attempts.window_start + $4 <= $3 THEN $3 ELSE attempts.window_start END",
          scope_, key, now, window_);
      // Now and then, the windows that ended go.
      if (++writes_ % 100 == 0) {
        // Uses the same end test as the upsert and touches only this scope.
        tx.exec("DELETE FROM attempts WHERE scope = $1 AND window_start + $2 <= $3", scope_, window_, now);
      }
      return {};
    });
    if (!r) log(r.error());
  }

  void clear(const std::string& key) override {
    auto r = db_.write([&](Tx& tx) -> Result<void> {
      tx.exec("DELETE FROM attempts WHERE scope = $1 AND key = $2", scope_, key);
      return {};
    });
    if (!r) log(r.error());
  }

 private:
  static void log(const StoreError& e) {
    std::fprintf(stderr, "orbela-server: attempt counter: %s\n", e.message.c_str());
  }

  Db& db_;
  std::string scope_;
  int max_failures_;
  std::int64_t window_;
  std::atomic<std::uint64_t> writes_{0};
};

}  // namespace

std::unique_ptr<AttemptCounter> make_attempt_counter(Db& db, std::string scope, int max_failures, std::int64_t window) {
  return std::make_unique<DbAttemptCounter>(db, std::move(scope), max_failures, window);
}

}  // namespace orbela::store::sql
