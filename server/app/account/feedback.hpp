// Feedback an account sends about the planner.
#pragma once

#include <string>

#include "app/error.hpp"
#include "store/store.hpp"

namespace orbela::app {

class FeedbackOperations {
 public:
  explicit FeedbackOperations(store::Store& store) : store_(store) {}

  Result<void> send(const Caller& caller, const std::string& message) const;

 private:
  store::Store& store_;
};

}  // namespace orbela::app
