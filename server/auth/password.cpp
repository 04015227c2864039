/*
 * Wraps libsodium's argon2id string functions: hashing yields a string that carries its own salt
 * and cost, so verifying needs just that string and the password.
 */
#include "auth/password.hpp"

#include <sodium.h>

#include <stdexcept>

#include "auth/encoding.hpp"

namespace orbela::auth {

PasswordCost PasswordCost::interactive() {
  return {crypto_pwhash_argon2id_OPSLIMIT_INTERACTIVE, crypto_pwhash_argon2id_MEMLIMIT_INTERACTIVE};
}

PasswordCost PasswordCost::minimal() {
  return {crypto_pwhash_argon2id_OPSLIMIT_MIN, crypto_pwhash_argon2id_MEMLIMIT_MIN};
}

std::string hash_password(std::string_view password, PasswordCost cost) {
  ensure_sodium();
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str_alg(out, password.data(), password.size(), cost.ops, cost.mem,
                            crypto_pwhash_ALG_ARGON2ID13) != 0) {
    throw std::runtime_error("password hashing ran out of memory");
  }
  return out;
}

bool verify_password(std::string_view encoded, std::string_view password) {
  ensure_sodium();
  std::string text(encoded);  // NUL-terminated for libsodium
  // The prefix must stand at position 0. libsodium's verify also accepts argon2i strings, so
  // without this test they would pass as account hashes.
  if (text.rfind("$argon2id$", 0) != 0) return false;
  return crypto_pwhash_str_verify(text.c_str(), password.data(), password.size()) == 0;
}

}  // namespace orbela::auth
