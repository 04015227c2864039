#include "app/account/api_keys.hpp"

#include "auth/encoding.hpp"
#include "domain/records.hpp"

namespace orbela::app {

namespace {
constexpr std::string_view kKeyMark = "orb_";
constexpr std::size_t kPrefixLength = 12;
}  // namespace

NewApiKey make_api_key() {
  NewApiKey k;
  k.key = std::string(kKeyMark) + auth::base64url_encode(auth::random_bytes(32));
  k.prefix = k.key.substr(0, kPrefixLength);
  k.hash = api_key_hash(k.key);
  return k;
}

std::string api_key_hash(std::string_view key) { return auth::to_hex(auth::sha256(key)); }

Result<std::vector<store::ApiKey>> ApiKeyOperations::list(const Caller& caller) const {
  return lift(store_.api_keys().list_api_keys(caller.user_id));
}

Result<CreatedApiKey> ApiKeyOperations::create(const Caller& caller, const std::string& name) const {
  auto checked = domain::validateApiKeyName(name);
  if (!checked) return fail(checked.error());
  auto key = make_api_key();
  auto stored = store_.api_keys().create_api_key(caller.user_id, *checked, key.prefix, key.hash, stamp(caller));
  if (!stored) return fail(stored.error());
  return CreatedApiKey{std::move(*stored), std::move(key.key)};
}

Result<void> ApiKeyOperations::revoke(const Caller& caller, std::int64_t id) const {
  return lift(store_.api_keys().delete_api_key(caller.user_id, id));
}

Result<std::int64_t> ApiKeyOperations::owner_of(std::string_view key, std::int64_t now) const {
  auto use = store_.api_keys().use_api_key(api_key_hash(key), domain::utcTimestamp(now));
  if (!use) {
    if (use.error().kind == store::StoreError::Kind::not_found) {
      return fail(Error{Error::Kind::unauthorized, "", "The key is not known or was revoked."});
    }
    return fail(use.error());
  }
  return use->user_id;
}

}  // namespace orbela::app
