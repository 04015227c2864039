// Assistant keys: how a key is made and how it is recognised. A key is a random secret shown once to its owner;
// the service keeps only its SHA-256 (hex) and its first characters. The assistant endpoint hashes the key it is
// given with api_key_hash and asks the store for that hash (AccountDataRepository::use_api_key).
#pragma once

#include <string>
#include <string_view>

namespace orbela::api {

struct NewApiKey {
  std::string key;     // the whole key: "orb_" and 43 URL-safe characters (32 random bytes)
  std::string prefix;  // its first characters, for display
  std::string hash;    // what is stored
};

NewApiKey make_api_key();
std::string api_key_hash(std::string_view key);

}  // namespace orbela::api
