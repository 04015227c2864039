/*
 * Keeps a failure count and a window start per key; a lapsed window reads as no failures.
 */
#include "auth/rate_limiter.hpp"

namespace orbela::auth {

AttemptLimiter::AttemptLimiter(int max_failures, std::int64_t window_seconds)
    : max_failures_(max_failures), window_(window_seconds) {}

std::int64_t AttemptLimiter::blocked_for(const std::string& key, std::int64_t now) {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(key);
  if (it == entries_.end()) return 0;
  std::int64_t ends = it->second.window_start + window_;
  if (now >= ends) {
    entries_.erase(it);
    return 0;
  }
  // With a window of 900 starting at 1000, a key at its limit gets 600 at time 1300.
  return it->second.failures >= max_failures_ ? ends - now : 0;
}

store::AttemptTally AttemptLimiter::tally(const std::string& key, std::int64_t now) {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(key);
  if (it == entries_.end() || now >= it->second.window_start + window_) return {};
  return {it->second.failures, it->second.last_failure};
}

void AttemptLimiter::record_failure(const std::string& key, std::int64_t now) {
  std::lock_guard lock(mutex_);
  if (entries_.size() > 10000) prune(now);
  auto& e = entries_[key];
  // A new entry has zero failures, so it starts its window here; later failures do not extend it.
  if (e.failures == 0 || now >= e.window_start + window_) e = Entry{0, now, now};
  ++e.failures;
  e.last_failure = now;
}

void AttemptLimiter::clear(const std::string& key) {
  std::lock_guard lock(mutex_);
  entries_.erase(key);
}

// Takes no lock itself: the caller must hold mutex_, which is not recursive.
void AttemptLimiter::prune(std::int64_t now) {
  std::erase_if(entries_, [&](const auto& kv) { return now >= kv.second.window_start + window_; });
}

}  // namespace orbela::auth
