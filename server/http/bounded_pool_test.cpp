/*
 * Holds jobs at a gate so that the pool stays full while refusal is checked, then opens it to
 * check recovery and closing.
 */
#include "http/bounded_pool.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

namespace orbela::http {
namespace {

TEST(BoundedPool, RefusesWorkPastItsBoundAndTakesItAgainOnceJobsEnd) {
  BoundedPool pool(1, 2);
  std::promise<void> release;
  auto gate = release.get_future().share();
  std::atomic<int> ran{0};
  auto job = [&] {
    gate.wait();
    ++ran;
  };
  EXPECT_TRUE(pool.try_post(job));   // running
  EXPECT_TRUE(pool.try_post(job));   // waiting
  EXPECT_FALSE(pool.try_post(job));  // past the bound: refused, never run
  EXPECT_EQ(pool.pending(), 2u);

  release.set_value();
  while (pool.pending() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // The count of pending jobs drops after a job's work has returned, so once it reaches zero both
  // increments have happened.
  EXPECT_EQ(ran.load(), 2);
  EXPECT_TRUE(pool.try_post(job));
  pool.join();
  EXPECT_EQ(ran.load(), 3);
  EXPECT_FALSE(pool.try_post(job)) << "a joined pool takes nothing new";
}

}  // namespace
}  // namespace orbela::http
