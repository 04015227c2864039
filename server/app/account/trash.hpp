// The operations on the trash: what deletes moved there, brought back or deleted for good.
#pragma once

#include <string>
#include <vector>

#include "app/error.hpp"
#include "domain/trash.hpp"
#include "store/trash.hpp"
#include "store/store.hpp"

namespace orbela::app {

class TrashOperations {
 public:
  explicit TrashOperations(store::Store& store) : store_(store) {}

  Result<std::vector<store::TrashItem>> list(const Caller& caller) const;
  // Conflict when a live record now holds the name of one of the records it would bring back.
  Result<void> restore(const Caller& caller, domain::TrashKind kind, const std::string& id) const;
  Result<void> purge(const Caller& caller, domain::TrashKind kind, const std::string& id) const;
  Result<void> empty(const Caller& caller) const;

 private:
  store::Store& store_;
};

}  // namespace orbela::app
