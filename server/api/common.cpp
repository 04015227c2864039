/*
 * Turns store failures into thrown errors and optional text into JSON. A not_found answer uses
 * fixed text in place of the store's message; an internal error breaks out of the switch and
 * leaves as std::runtime_error, not http::Error.
 */
#include "api/common.hpp"

#include <stdexcept>

namespace orbela::api {

void fail(const store::StoreError& error) {
  switch (error.kind) {
    case store::StoreError::Kind::not_found:
      throw http::Error(http::Status::not_found, "Not found.");
    case store::StoreError::Kind::conflict:
      throw http::Error(http::Status::conflict, error.message);
    case store::StoreError::Kind::invalid:
      throw http::Error(http::Status::bad_request, error.message);
    case store::StoreError::Kind::internal:
      break;
  }
  throw std::runtime_error(error.message);
}

boost::json::value optional_string(const std::optional<std::string>& value) {
  if (!value) return nullptr;
  return boost::json::value(*value);
}

}  // namespace orbela::api
