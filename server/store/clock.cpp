/*
 * Reads the system's wall clock, which can step backwards.
 */
#include "store/clock.hpp"

#include <chrono>

namespace orbela::store {

std::int64_t now_seconds() {
  using namespace std::chrono;
  // The cast truncates: 12.9 s gives 12.
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace orbela::store
