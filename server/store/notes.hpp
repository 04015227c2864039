// The repository of notes and dates (anniversaries) with their hidden years.
// Every method takes the signed-in user's id and touches only that user's records.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "store/store.hpp"

namespace orbela::store {

class NoteRepository {
 public:
  virtual ~NoteRepository() = default;
};

}  // namespace orbela::store
