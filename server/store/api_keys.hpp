// The repository of assistant keys. Only the hash of a key is stored, with its first characters for display.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/store.hpp"

namespace orbela::store {

struct ApiKey {
  std::string id;
  std::string name;
  std::string prefix;
  std::string created_at;
  std::optional<std::string> last_used_at;
  std::optional<std::string> expires_at;  // a UTC timestamp from which the key is refused; none: never
};

// The owner of a key presented by an assistant.
struct ApiKeyUse {
  std::int64_t user_id = 0;
  std::string key_id;
};

class ApiKeyRepository {
 public:
  virtual ~ApiKeyRepository() = default;

  virtual Result<std::vector<ApiKey>> list_api_keys(std::int64_t user_id) = 0;
  virtual Result<ApiKey> create_api_key(std::int64_t user_id, const std::string& name, const std::string& prefix,
                                        const std::string& key_hash, const std::string& now,
                                        const std::optional<std::string>& expires_at = std::nullopt) = 0;
  // not_found when the user has no key of that id.
  virtual Result<void> delete_api_key(std::int64_t user_id, std::int64_t id) = 0;
  // The key with that hash, whose lastUsedAt becomes now; not_found for an unknown, revoked or expired key
  // (one whose expiry is not after `now`).
  virtual Result<ApiKeyUse> use_api_key(const std::string& key_hash, const std::string& now) = 0;
};

}  // namespace orbela::store
