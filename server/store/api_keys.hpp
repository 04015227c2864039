// The repository of keys. Only the hash of a key is stored, with its first characters for display. A key's scope
// says what it reaches: the assistant endpoint ("assistant") or the calendars and feeds ("calendar").
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/store.hpp"

namespace orbela::store {

inline constexpr const char* kAssistantScope = "assistant";
inline constexpr const char* kCalendarScope = "calendar";

struct ApiKey {
  std::string id;
  std::string name;
  std::string prefix;
  std::string created_at;
  std::optional<std::string> last_used_at;
  std::optional<std::string> expires_at;  // a UTC timestamp from which the key is refused; none: never
  std::string scope = kAssistantScope;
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
                                        const std::optional<std::string>& expires_at = std::nullopt,
                                        const std::string& scope = kAssistantScope) = 0;
  // not_found when the user has no key of that id.
  virtual Result<void> delete_api_key(std::int64_t user_id, std::int64_t id) = 0;
  // The key of that scope with that hash, whose lastUsedAt becomes now; not_found for an unknown, revoked or
  // expired key (one whose expiry is not after `now`) and for a key of another scope. With `mark_before`, the
  // use is written only when the key was last used before that moment (or never), so that a client asking often
  // does not change the account's data with every request.
  virtual Result<ApiKeyUse> use_api_key(const std::string& key_hash, const std::string& now,
                                        const std::string& scope = kAssistantScope,
                                        const std::optional<std::string>& mark_before = std::nullopt) = 0;
};

}  // namespace orbela::store
