// The repository of the trash, onboarding, assistant keys and feedback.
// Every method takes the signed-in user's id and touches only that user's records.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "store/store.hpp"

namespace orbela::store {

class AccountDataRepository {
 public:
  virtual ~AccountDataRepository() = default;
};

}  // namespace orbela::store
