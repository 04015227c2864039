// Counts failed attempts per key (an address, a client) in a fixed window, in this process's memory: the counter
// of a service that runs as one node (store/attempts.hpp). Thread-safe.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

#include "store/attempts.hpp"

namespace orbela::auth {

class AttemptLimiter final : public store::AttemptCounter {
 public:
  AttemptLimiter(int max_failures, std::int64_t window_seconds);

  // Seconds until the key may try again; 0 when it may try now.
  std::int64_t blocked_for(const std::string& key, std::int64_t now) override;
  store::AttemptTally tally(const std::string& key, std::int64_t now) override;
  void record_failure(const std::string& key, std::int64_t now) override;
  void clear(const std::string& key) override;

 private:
  struct Entry {
    int failures = 0;
    std::int64_t window_start = 0;
    std::int64_t last_failure = 0;
  };
  void prune(std::int64_t now);

  int max_failures_;
  std::int64_t window_;
  std::mutex mutex_;
  std::unordered_map<std::string, Entry> entries_;
};

}  // namespace orbela::auth
