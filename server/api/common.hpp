// Small pieces every resource file uses: mapping store errors to answers and JSON for shared records.
#pragma once

#include <boost/json/value.hpp>

#include "http/message.hpp"
#include "store/store.hpp"

namespace orbela::api {

// Throws the answer for a store error: 404, 409, or (logged) 500.
[[noreturn]] void fail(const store::StoreError& error);

// Unwraps a store result or throws its answer.
template <typename T>
T unwrap(store::Result<T> result) {
  if (!result) fail(result.error());
  if constexpr (!std::is_void_v<T>) return std::move(*result);
}

boost::json::value optional_string(const std::optional<std::string>& value);

}  // namespace orbela::api
