/*
 * Lists the sessions of an account and ends them. Refresh tokens are hashed before they reach the
 * store, and that hash finds the session both when a device is noted and at logout. The caller's
 * own device is recognised by comparing each chain id with the one read from the access token.
 */
#include "app/account/devices.hpp"

#include <boost/json.hpp>

#include "auth/encoding.hpp"
#include "domain/record_id.hpp"

namespace orbela::app {

namespace {

std::string token_hash(std::string_view token) { return auth::to_hex(auth::sha256(token)); }

// What is kept of a user agent: printable ASCII, at most 256 characters.
std::string kept_user_agent(std::string_view agent) {
  std::string out;
  for (char c : agent) {
    // The limit counts kept characters, so dropped ones do not use it up. The bytes of a non-ASCII
    // character all fall outside the range below and vanish.
    if (out.size() == 256) break;
    if (c >= 0x20 && c < 0x7f) out.push_back(c);
  }
  return out;
}

}  // namespace

std::string session_of(std::string_view access_token) {
  auto first = access_token.find('.');
  // A token has the form header.payload.signature. A missing first dot is carried on as npos, so
  // the one check below covers either dot.
  auto second = first == std::string_view::npos ? first : access_token.find('.', first + 1);
  if (second == std::string_view::npos) return {};
  auto payload = auth::base64url_decode(access_token.substr(first + 1, second - first - 1));
  if (!payload) return {};
  boost::system::error_code ec;
  auto claims = boost::json::parse(*payload, ec);
  if (ec || !claims.is_object()) return {};
  const auto* sid = claims.as_object().if_contains("sid");
  if (!sid || !sid->is_string()) return {};
  return std::string(sid->as_string());
}

Result<void> DeviceOperations::note(std::string_view refresh_token, std::string_view user_agent) const {
  return lift(store_.sessions().note_device(token_hash(refresh_token), kept_user_agent(user_agent)));
}

Result<std::vector<Device>> DeviceOperations::list(const Caller& caller, std::string_view access_token) const {
  auto rows = store_.sessions().list_sessions(caller.user_id, caller.now);
  if (!rows) return fail(rows.error());
  // When the token names no chain this is empty, and the test on it below then marks no device as
  // current.
  const std::string own = session_of(access_token);
  std::vector<Device> out;
  for (const auto& r : *rows) {
    out.push_back(Device{domain::recordIdText(r.id), domain::utcTimestamp(r.created_at),
                         domain::utcTimestamp(r.renewed_at), r.user_agent.value_or(""),
                         !own.empty() && r.chain_id == own});
  }
  return out;
}

Result<void> DeviceOperations::sign_out(const Caller& caller, std::int64_t id) const {
  return lift(store_.sessions().revoke_session(caller.user_id, id, caller.now));
}

Result<void> DeviceOperations::logout(std::string_view refresh_token, bool everywhere, std::int64_t now) const {
  // An empty or overlong token is treated like an unknown one: success, with no hashing and no
  // store call.
  if (refresh_token.empty() || refresh_token.size() > 256) return {};
  return lift(store_.sessions().revoke_by_token(token_hash(refresh_token), everywhere, now));
}

}  // namespace orbela::app
