/*
 * Failures of the planning rules and of the store are turned into the application error here,
 * which is how the fail and lift overloads accept either one.
 */
#include "app/error.hpp"

namespace orbela::app {

Error from_domain(const domain::DomainError& error) { return Error::invalid(error.field, domain::sentence(error)); }

Error from_store(const store::StoreError& error) {
  using K = store::StoreError::Kind;
  switch (error.kind) {
    case K::not_found:
      return {Error::Kind::not_found, "", error.message};
    case K::conflict:
      return {Error::Kind::conflict, "", error.message};
    case K::invalid:
      return {Error::Kind::invalid, error.field, error.message};
    case K::unavailable:
      return {Error::Kind::unavailable, "", "The service is briefly unavailable. Try again in a moment.",
              kUnavailableRetryAfter};
    // Leaves the switch for the final return, so a value outside the enumerators ends as internal
    // too.
    case K::internal:
      break;
  }
  return Error::internal(error.message);
}

}  // namespace orbela::app
