// The repository of signed-in devices: one per refresh-token chain, with what the account may see of it and the
// ways to end chains before they run out.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/store.hpp"

namespace orbela::store {

struct DeviceSession {
  std::int64_t id = 0;
  std::int64_t created_at = 0;  // Unix seconds: when the chain started
  std::int64_t renewed_at = 0;  // its last rotation (its start when it was never renewed)
  std::optional<std::string> user_agent;
  std::string chain_id;  // the chain's own id, which the access tokens handed out on it carry
};

class SessionRepository {
 public:
  virtual ~SessionRepository() = default;

  // Records on the chain of the refresh token `token_hash` the user agent it was just handed out to. Nothing
  // happens for an unknown token.
  virtual Result<void> note_device(const std::string& token_hash, const std::string& user_agent) = 0;
  // The account's chains that can still be renewed (a current token, unexpired and not revoked), oldest first.
  virtual Result<std::vector<DeviceSession>> list_sessions(std::int64_t user_id, std::int64_t now) = 0;
  // Revokes one of the account's chains; not_found when it has no live chain of that id.
  virtual Result<void> revoke_session(std::int64_t user_id, std::int64_t id, std::int64_t now) = 0;
  // Revokes the chain of the refresh token `token_hash` (any of its tokens, rotated or not), or with
  // `everywhere` every chain of that token's account. Nothing happens for an unknown token.
  virtual Result<void> revoke_by_token(const std::string& token_hash, bool everywhere, std::int64_t now) = 0;
};

}  // namespace orbela::store
