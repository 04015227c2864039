// Failed attempts (sign-ins, sign-ups, desktop sign-in redemptions) counted per key in a fixed window: a key that
// reached the limit stays blocked until its window ends; `tally` lets a caller pace a key with its own delays. One node alone keeps the counts in memory (auth::AttemptLimiter); several nodes
// on one database share them through a table (the PostgreSQL store's counter), so that a client spreading its
// attempts over the nodes meets the same limit. Thread-safe.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace orbela::store {

// The failures of a key in its current window and the moment of the latest (0 when there are none).
struct AttemptTally {
  int failures = 0;
  std::int64_t last_failure = 0;
};

class AttemptCounter {
 public:
  virtual ~AttemptCounter() = default;
  // Seconds until the key may try again; 0 when it may try now.
  virtual std::int64_t blocked_for(const std::string& key, std::int64_t now) = 0;
  virtual AttemptTally tally(const std::string& key, std::int64_t now) = 0;
  virtual void record_failure(const std::string& key, std::int64_t now) = 0;
  virtual void clear(const std::string& key) = 0;
};

// Makes the counter of one kind of attempt (`scope`: "sign-in address", "sign-in client", "sign-up client").
using AttemptCounterFactory =
    std::function<std::unique_ptr<AttemptCounter>(const std::string& scope, int max_failures, std::int64_t window)>;

}  // namespace orbela::store
