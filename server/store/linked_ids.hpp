// Request fields that name other records of the user (a task's roles, project, tags): how each store walks them and
// how a missing one is reported, the same for every store. The look-up of one id is the store's own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/store.hpp"

namespace orbela::store {

// The name of one element of a list field in errors: "roleIds[1]".
inline std::string element_field(std::string_view field, std::size_t index) {
  return std::string(field) + "[" + std::to_string(index) + "]";
}

// The error for a field naming no live record of the kind (`what`: "role", "project", "tag").
inline StoreError no_such_record(const std::string& field, std::string_view what) {
  return StoreError::invalid(field, field + ": no such " + std::string(what) + ".");
}

// Every id of a list field through `one(id, field)` (a Result<std::int64_t>), in order; the first failure is the answer.
template <typename One>
Result<std::vector<std::int64_t>> linked_ids(const std::vector<std::string>& ids, std::string_view field, One&& one) {
  std::vector<std::int64_t> out;
  out.reserve(ids.size());
  for (std::size_t i = 0; i < ids.size(); ++i) {
    auto id = one(ids[i], element_field(field, i));
    if (!id) return std::unexpected(id.error());
    out.push_back(*id);
  }
  return out;
}

// An optional id field through `one(id, field)`; nothing named is no record.
template <typename One>
Result<std::optional<std::int64_t>> optional_linked_id(const std::optional<std::string>& id, const std::string& field,
                                                       One&& one) {
  if (!id) return std::optional<std::int64_t>{};
  auto found = one(*id, field);
  if (!found) return std::unexpected(found.error());
  return std::optional<std::int64_t>{*found};
}

}  // namespace orbela::store
