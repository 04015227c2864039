// The account's signed-in devices: each refresh-token chain, listed with the device that started or last renewed
// it, and signing out one of them, the caller's own chain or every chain of the account.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/error.hpp"
#include "store/sessions.hpp"
#include "store/store.hpp"

namespace orbela::app {

struct Device {
  std::string id;
  std::string created_at;  // timestamps as the store writes them
  std::string renewed_at;
  std::string user_agent;  // "" when none was sent
  bool current = false;    // the chain of the caller's own access token (its "sid" claim)
};

// The refresh-token chain named by the "sid" claim of an access token the dispatcher has already verified ("" when
// it has none).
std::string session_of(std::string_view access_token);

class DeviceOperations {
 public:
  explicit DeviceOperations(store::Store& store) : store_(store) {}

  // Records the user agent of a session just handed out (a sign-in or a renewal).
  Result<void> note(std::string_view refresh_token, std::string_view user_agent) const;
  // `access_token` is the caller's bearer token, which marks its own device.
  Result<std::vector<Device>> list(const Caller& caller, std::string_view access_token) const;
  Result<void> sign_out(const Caller& caller, std::int64_t id) const;
  // Ends the chain of a refresh token, or with `everywhere` every chain of its account. An unknown token changes
  // nothing, and is no error: the caller has no session to end either way.
  Result<void> logout(std::string_view refresh_token, bool everywhere, std::int64_t now) const;

 private:
  store::Store& store_;
};

}  // namespace orbela::app
