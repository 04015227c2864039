// Password hashing with argon2id. Both calls are deliberately slow (tens of milliseconds, tens of MiB): run them on
// the worker pool, never on an I/O thread.
#pragma once

#include <string>
#include <string_view>

namespace orbela::auth {

struct PasswordCost {
  unsigned long long ops;
  std::size_t mem;
  static PasswordCost interactive();  // the default for accounts
  static PasswordCost minimal();      // the lowest the algorithm allows; for tests and benchmarks
};

// An encoded "$argon2id$..." string with its own salt and parameters.
std::string hash_password(std::string_view password, PasswordCost cost = PasswordCost::interactive());
bool verify_password(std::string_view encoded, std::string_view password);

}  // namespace orbela::auth
