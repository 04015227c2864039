// The PostgreSQL implementation of AreaRepository.
#pragma once

#include <memory>

#include "store/areas.hpp"
#include "store/postgres/pg.hpp"

namespace orbela::store {

std::unique_ptr<AreaRepository> make_pg_area_repository(pg::Pool& pool);

}  // namespace orbela::store
