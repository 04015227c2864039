// A pool of threads for one kind of expensive work (password hashing) with a bound on the jobs running and
// waiting together. When the bound is reached new jobs are refused at once instead of queueing without end, so
// a burst of such work can neither starve the other workers nor grow memory without limit.
#pragma once

#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>

#include <atomic>
#include <cstddef>
#include <utility>

namespace orbela::http {

class BoundedPool {
 public:
  // `threads` at least 1; `limit` at least `threads`.
  BoundedPool(std::size_t threads, std::size_t limit);
  ~BoundedPool();
  BoundedPool(const BoundedPool&) = delete;
  BoundedPool& operator=(const BoundedPool&) = delete;

  // Runs `work` on one of the pool's threads, unless `limit` jobs are already running or waiting: then it
  // returns false and `work` is dropped unrun.
  template <typename F>
  bool try_post(F&& work) {
    if (closed_.load() || pending_.fetch_add(1) >= limit_) {
      if (!closed_.load()) pending_.fetch_sub(1);
      return false;
    }
    boost::asio::post(pool_, [this, work = std::forward<F>(work)]() mutable {
      struct Done {
        std::atomic<std::size_t>& pending;
        ~Done() { pending.fetch_sub(1); }
      } done{pending_};
      work();
    });
    return true;
  }

  // Jobs running or waiting now.
  std::size_t pending() const { return pending_.load(); }
  std::size_t limit() const { return limit_; }

  // Waits for the jobs already accepted to end; later ones are refused.
  void join();

 private:
  boost::asio::thread_pool pool_;
  std::size_t limit_;
  std::atomic<std::size_t> pending_{0};
  std::atomic<bool> closed_{false};
};

}  // namespace orbela::http
