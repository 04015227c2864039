/*
 * Each operation is a single store call limited to the caller's user_id, with the outcome passed
 * through lift. Restoring and purging name an item by kind and id together, so an id alone is not
 * enough.
 */
#include "app/account/trash.hpp"

namespace orbela::app {

Result<std::vector<store::TrashItem>> TrashOperations::list(const Caller& caller) const {
  return lift(store_.trash().list_trash(caller.user_id));
}

Result<void> TrashOperations::restore(const Caller& caller, domain::TrashKind kind, const std::string& id) const {
  return lift(store_.trash().restore(caller.user_id, kind, id));
}

Result<void> TrashOperations::purge(const Caller& caller, domain::TrashKind kind, const std::string& id) const {
  return lift(store_.trash().purge(caller.user_id, kind, id));
}

Result<void> TrashOperations::empty(const Caller& caller) const {
  return lift(store_.trash().empty_trash(caller.user_id));
}

}  // namespace orbela::app
