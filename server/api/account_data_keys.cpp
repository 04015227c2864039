/*
 * Makes assistant keys from random bytes and hashes them.
 */
#include "api/account_data_keys.hpp"

#include "auth/encoding.hpp"

namespace orbela::api {

namespace {
constexpr std::string_view kKeyMark = "orb_";
// Covers the 4 characters of the mark and the first 8 random ones.
constexpr std::size_t kPrefixLength = 12;
}  // namespace

NewApiKey make_api_key() {
  NewApiKey k;
  k.key = std::string(kKeyMark) + auth::base64url_encode(auth::random_bytes(32));
  k.prefix = k.key.substr(0, kPrefixLength);
  // Hashes the whole text, mark included.
  k.hash = api_key_hash(k.key);
  return k;
}

std::string api_key_hash(std::string_view key) { return auth::to_hex(auth::sha256(key)); }

}  // namespace orbela::api
