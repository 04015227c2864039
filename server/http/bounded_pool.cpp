/*
 * Raises the thread count to at least one and the limit to at least that count; closing precedes
 * joining, so new jobs are refused while accepted ones finish.
 */
#include "http/bounded_pool.hpp"

#include <algorithm>

namespace orbela::http {

BoundedPool::BoundedPool(std::size_t threads, std::size_t limit)
    : pool_(std::max<std::size_t>(threads, 1)), limit_(std::max({limit, threads, std::size_t{1}})) {}

BoundedPool::~BoundedPool() { join(); }

void BoundedPool::join() {
  closed_.store(true);
  pool_.join();
}

}  // namespace orbela::http
