/*
 * Makes keys, stores them by hash and finds the account behind a presented one. Creation checks
 * the name, the scope and the expiry before a key is generated, so a refused request stores
 * nothing. The store gets the prefix and the hash, while the raw key goes back to the caller in
 * the result. A later lookup hashes what was presented and has the store match it within a scope
 * at the given time; both lookups share one helper.
 */
#include "app/account/api_keys.hpp"

#include "auth/encoding.hpp"
#include "domain/date.hpp"
#include "domain/records.hpp"

namespace orbela::app {

namespace {
constexpr std::string_view kKeyMark = "orb_";
constexpr std::size_t kPrefixLength = 12;

// Reads exactly `count` decimal digits starting at `at`: "07" gives 7. A string that ends too
// early, a sign or any other character gives -1, which the callers refuse together with values out
// of range.
int digits(std::string_view s, std::size_t at, std::size_t count) {
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (i >= s.size() || s[i] < '0' || s[i] > '9') return -1;
    value = value * 10 + (s[i] - '0');
  }
  return value;
}

// An ISO 8601 date-time with seconds optional, fractions ignored and a zone required ("Z" or "+HH:MM"), as Unix
// seconds.
std::optional<std::int64_t> parse_moment(std::string_view s) {
  // 17 is the length of the shortest accepted form, "2027-02-01T00:00Z", so the fixed positions
  // read here and below exist. The dashes of the date are left to parseDateKey.
  if (s.size() < 17 || s[10] != 'T' || s[13] != ':') return std::nullopt;
  auto day = domain::parseDateKey(s.substr(0, 10));
  int hour = digits(s, 11, 2);
  int minute = digits(s, 14, 2);
  if (!day || hour < 0 || hour > 23 || minute < 0 || minute > 59) return std::nullopt;
  std::size_t at = 16;
  int second = 0;
  if (at < s.size() && s[at] == ':') {
    second = digits(s, at + 1, 2);
    if (second < 0 || second > 59) return std::nullopt;
    // Skips the colon and the two digits, which the call to digits has just shown to be there.
    at += 3;
    if (at < s.size() && s[at] == '.') {
      ++at;
      std::size_t start = at;
      while (at < s.size() && s[at] >= '0' && s[at] <= '9') ++at;
      // A dot needs at least one digit after it. The digits are then dropped: 10:00:00.9 counts as
      // 10:00:00.
      if (at == start) return std::nullopt;
    }
  }
  std::int64_t offset = 0;
  // The whole rest must be the zone. An empty rest, or a zone followed by more text, ends in the
  // refusal below.
  std::string_view zone = s.substr(at);
  if (zone == "Z") {
    offset = 0;
  } else if (zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') && zone[3] == ':') {
    int zh = digits(zone, 1, 2);
    int zm = digits(zone, 4, 2);
    if (zh < 0 || zh > 23 || zm < 0 || zm > 59) return std::nullopt;
    offset = (zone[0] == '+' ? 1 : -1) * (zh * 3600 + zm * 60);
  } else {
    return std::nullopt;
  }
  const std::int64_t days = domain::daysBetween(domain::utcDateOf(0), *day);
  // The offset is subtracted to get from local time to UTC: 02:00+02:00 is 7200 - 7200, the same
  // second as 00:00Z.
  return days * 86400 + hour * 3600 + minute * 60 + second - offset;
}

}  // namespace

NewApiKey make_api_key() {
  NewApiKey k;
  k.key = std::string(kKeyMark) + auth::base64url_encode(auth::random_bytes(32));
  // The mark takes 4 of the 12 characters, which leaves 8 random ones to tell keys apart by.
  k.prefix = k.key.substr(0, kPrefixLength);
  k.hash = api_key_hash(k.key);
  return k;
}

std::string api_key_hash(std::string_view key) { return auth::to_hex(auth::sha256(key)); }

Result<std::vector<store::ApiKey>> ApiKeyOperations::list(const Caller& caller) const {
  return lift(store_.api_keys().list_api_keys(caller.user_id));
}

Result<CreatedApiKey> ApiKeyOperations::create(const Caller& caller, const std::string& name,
                                               const std::optional<std::string>& expires_at,
                                               const std::optional<std::string>& scope) const {
  auto checked = domain::validateApiKeyName(name);
  if (!checked) return fail(checked.error());
  const std::string kind = scope.value_or(store::kAssistantScope);
  if (kind != store::kAssistantScope && kind != store::kCalendarScope) {
    return fail(Error::invalid("scope", "scope must be \"assistant\" or \"calendar\"."));
  }
  std::optional<std::string> expiry;
  if (expires_at) {
    auto moment = parse_moment(*expires_at);
    if (!moment) return fail(Error::invalid("expiresAt", "expiresAt must be a date and time with a time zone."));
    // An expiry equal to now is refused too, as the key would have no time left.
    if (*moment <= caller.now) return fail(Error::invalid("expiresAt", "expiresAt must be in the future."));
    expiry = domain::utcTimestamp(*moment);
  }
  auto key = make_api_key();
  auto stored =
      store_.api_keys().create_api_key(caller.user_id, *checked, key.prefix, key.hash, stamp(caller), expiry, kind);
  if (!stored) return fail(stored.error());
  return CreatedApiKey{std::move(*stored), std::move(key.key)};
}

Result<void> ApiKeyOperations::revoke(const Caller& caller, std::int64_t id) const {
  return lift(store_.api_keys().delete_api_key(caller.user_id, id));
}

namespace {
Result<std::int64_t> owner_in_scope(store::Store& store, std::string_view key, std::int64_t now,
                                    const std::string& scope, const std::optional<std::string>& mark_before) {
  // The presented key is hashed the same way as at its creation, so the store never needs the raw
  // key to find its row.
  auto use = store.api_keys().use_api_key(api_key_hash(key), domain::utcTimestamp(now), scope, mark_before);
  if (!use) {
    // One answer covers each reason for which the store finds no key, so the caller does not learn
    // which one it was. Other store errors pass through as they are.
    if (use.error().kind == store::StoreError::Kind::not_found) {
      return fail(Error{Error::Kind::unauthorized, "", "The key is not known, was revoked or has expired."});
    }
    return fail(use.error());
  }
  return use->user_id;
}
}  // namespace

Result<std::int64_t> ApiKeyOperations::owner_of(std::string_view key, std::int64_t now) const {
  return owner_in_scope(store_, key, now, store::kAssistantScope, std::nullopt);
}

Result<std::int64_t> ApiKeyOperations::calendar_owner_of(std::string_view key, std::int64_t now) const {
  // The bound handed to the store lies one minute back: for a now of 1000 it is second 940.
  return owner_in_scope(store_, key, now, store::kCalendarScope, domain::utcTimestamp(now - 60));
}

}  // namespace orbela::app
