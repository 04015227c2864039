// Keys: how a key is made and how it is recognised. A key is a random secret shown once to its owner; the service
// keeps only its SHA-256 (hex) and its first characters. A key is either an assistant key (the assistant endpoint
// only) or a calendar key (the calendars and feeds only). Whoever is handed a key hashes it with api_key_hash and
// asks the store for that hash within its scope (ApiKeyRepository::use_api_key).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/error.hpp"
#include "store/api_keys.hpp"
#include "store/store.hpp"

namespace orbela::app {

struct NewApiKey {
  std::string key;     // the whole key: "orb_" and 43 URL-safe characters (32 random bytes)
  std::string prefix;  // its first characters, for display
  std::string hash;    // what is stored
};

NewApiKey make_api_key();
std::string api_key_hash(std::string_view key);

// A key as its create gives it: the stored key and, once, the whole secret.
struct CreatedApiKey {
  store::ApiKey key;
  std::string secret;
};

class ApiKeyOperations {
 public:
  explicit ApiKeyOperations(store::Store& store) : store_(store) {}

  Result<std::vector<store::ApiKey>> list(const Caller& caller) const;
  // `expires_at` is an ISO 8601 date-time with a zone ("2027-02-01T00:00:00Z", "...+02:00"), later than now;
  // none: the key never expires. `scope`: "assistant" (none) or "calendar"; anything else is invalid "scope".
  Result<CreatedApiKey> create(const Caller& caller, const std::string& name,
                               const std::optional<std::string>& expires_at = std::nullopt,
                               const std::optional<std::string>& scope = std::nullopt) const;
  Result<void> revoke(const Caller& caller, std::int64_t id) const;
  // The account an assistant key belongs to, marking the key as used at `now`; unauthorized for an unknown,
  // revoked or expired key and for a calendar key.
  Result<std::int64_t> owner_of(std::string_view key, std::int64_t now) const;
  // The same for a calendar key (unauthorized for an assistant key). Calendar clients ask often: a use is
  // written at most once a minute, so that asking changes nothing of the account's data.
  Result<std::int64_t> calendar_owner_of(std::string_view key, std::int64_t now) const;

 private:
  store::Store& store_;
};

}  // namespace orbela::app
