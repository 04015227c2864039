// The whole-account repository of both databases.
#pragma once

#include <memory>

#include "store/exchange.hpp"
#include "store/sql/db.hpp"

namespace orbela::store::sql {

std::unique_ptr<ExchangeRepository> make_exchange_repository(Db& db);

}  // namespace orbela::store::sql
