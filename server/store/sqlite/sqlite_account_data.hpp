// The SQLite implementation of AccountDataRepository.
#pragma once

#include <memory>

#include "store/sqlite/sqlite.hpp"
#include "store/account_data.hpp"

namespace orbela::store {

std::unique_ptr<AccountDataRepository> make_sqlite_account_data_repository(Database& db);

}  // namespace orbela::store
