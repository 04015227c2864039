// The signed-in account itself.
#pragma once

#include "app/error.hpp"
#include "store/store.hpp"

namespace orbela::app {

class AccountOperations {
 public:
  explicit AccountOperations(store::Store& store) : store_(store) {}

  // A valid token for an account that no longer exists is no sign-in at all (unauthorized).
  Result<store::Account> signed_in_account(const Caller& caller) const;

 private:
  store::Store& store_;
};

}  // namespace orbela::app
