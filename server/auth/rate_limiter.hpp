// Counts failed attempts per key (an address, a client) in a fixed window; a key that reached the limit stays
// blocked until its window ends. Thread-safe.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace orbela::auth {

class AttemptLimiter {
 public:
  AttemptLimiter(int max_failures, std::int64_t window_seconds);

  // Seconds until the key may try again; 0 when it may try now.
  std::int64_t blocked_for(const std::string& key, std::int64_t now);
  void record_failure(const std::string& key, std::int64_t now);
  void clear(const std::string& key);

 private:
  struct Entry {
    int failures = 0;
    std::int64_t window_start = 0;
  };
  void prune(std::int64_t now);

  int max_failures_;
  std::int64_t window_;
  std::mutex mutex_;
  std::unordered_map<std::string, Entry> entries_;
};

}  // namespace orbela::auth
