// The SQLite store: what the service needs to open it; the rest of store/sqlite/ is its implementation.
#pragma once

#include <expected>
#include <memory>
#include <string>

#include "store/store.hpp"

namespace orbela::store {

// Opens (creating when missing) the SQLite database at `path` and brings its schema up to date.
std::expected<std::unique_ptr<Store>, std::string> open_sqlite_store(const std::string& path);

}  // namespace orbela::store
