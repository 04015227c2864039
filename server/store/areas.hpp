// The repository of roles, projects, tags and a tag's items, goals and dreams (ambitions), week reviews.
// Every method takes the signed-in user's id and touches only that user's records.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "store/store.hpp"

namespace orbela::store {

class AreaRepository {
 public:
  virtual ~AreaRepository() = default;
};

}  // namespace orbela::store
