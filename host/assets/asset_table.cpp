/*
 * Finds an asset by binary search over the sorted entries; a key that is absent gives nullptr, not
 * its neighbour.
 */
#include "assets/asset_table.hpp"

#include <algorithm>

namespace orbela::assets {

const AssetEntry* AssetTable::find(std::string_view key) const {
  auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                             [](const AssetEntry& e, std::string_view k) { return e.key < k; });
  if (it == entries_.end() || it->key != key) return nullptr;
  return &*it;
}

}  // namespace orbela::assets
