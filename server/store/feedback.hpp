// The repository of the feedback accounts send.
#pragma once

#include <cstdint>
#include <string>

#include "store/store.hpp"

namespace orbela::store {

class FeedbackRepository {
 public:
  virtual ~FeedbackRepository() = default;

  virtual Result<void> add_feedback(std::int64_t user_id, const std::string& message, const std::string& now) = 0;
};

}  // namespace orbela::store
