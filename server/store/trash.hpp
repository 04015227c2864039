// The repository of the trash: what deletes moved there, per user.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "domain/trash.hpp"
#include "store/store.hpp"

namespace orbela::store {

struct TrashItem {
  std::string kind;  // "task", "note", ...
  std::string id;    // the deleted record's id, as clients know it
  std::string title;
  std::string deleted_at;
};

class TrashRepository {
 public:
  virtual ~TrashRepository() = default;

  // Trash items, newest first.
  virtual Result<std::vector<TrashItem>> list_trash(std::int64_t user_id) = 0;
  // Brings back everything the item's delete moved. not_found when the user has no such item; conflict when a
  // live role, project or tag now holds the name of one of them (nothing changes then).
  virtual Result<void> restore(std::int64_t user_id, domain::TrashKind kind, const std::string& id) = 0;
  // Deletes the item and everything its delete moved, for good.
  virtual Result<void> purge(std::int64_t user_id, domain::TrashKind kind, const std::string& id) = 0;
  virtual Result<void> empty_trash(std::int64_t user_id) = 0;
};

}  // namespace orbela::store
