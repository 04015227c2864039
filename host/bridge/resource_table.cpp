/*
 * Owns native objects under numeric ids, so that closing an id destroys its object.
 */
#include "bridge/resource_table.hpp"

#include <limits>

namespace orbela::bridge {

std::uint32_t ResourceTable::add(std::unique_ptr<Resource> resource) {
  // Numbers count up from 1 and closed ones are not put back, so a stale id finds nothing.
  const std::uint32_t rid = next_rid_++;
  resources_.emplace(rid, std::move(resource));
  return rid;
}

// The table keeps ownership; the pointer is valid only until that id is closed.
Resource* ResourceTable::get(std::uint32_t rid) const {
  auto it = resources_.find(rid);
  return it == resources_.end() ? nullptr : it->second.get();
}

bool ResourceTable::close(std::uint32_t rid) { return resources_.erase(rid) > 0; }

void ResourceTable::register_commands(Bridge& bridge) {
  bridge.add_sync_command("resources.close", [this](const Invocation& inv) -> Result {
    auto rid = id_arg(inv.args, "rid");
    if (!rid) return std::unexpected(rid.error());
    // The range test must precede the cast, or 4294967297 would close resource 1.
    if (*rid > std::numeric_limits<std::uint32_t>::max() || !close(static_cast<std::uint32_t>(*rid)))
      return fail(ErrorKind::Failed, "no resource with id " + std::to_string(*rid));
    return nullptr;
  });
}

}  // namespace orbela::bridge
