// The SQLite implementation of AreaRepository.
#pragma once

#include <memory>

#include "store/sqlite/sqlite.hpp"
#include "store/areas.hpp"

namespace orbela::store {

std::unique_ptr<AreaRepository> make_sqlite_area_repository(Database& db);

}  // namespace orbela::store
