// Access tokens: compact HS256 JSON Web Tokens carrying `sub` (the account id), `iat` and `exp`.
#pragma once

#include <sodium.h>

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace orbela::auth {

enum class TokenError { malformed, bad_signature, expired };

class TokenSigner {
 public:
  // The secret must be at least 32 bytes.
  explicit TokenSigner(std::string_view secret);

  // `session`, when given, is written as the "sid" claim: the refresh-token chain the token was handed out on.
  std::string sign(std::int64_t user_id, std::int64_t issued_at, std::int64_t expires_at,
                   std::string_view session = {}) const;
  // The account id of a token that is well-formed, signed with this secret and not expired at `now`.
  std::expected<std::int64_t, TokenError> verify(std::string_view token, std::int64_t now) const;

 private:
  std::string mac(std::string_view signing_input) const;

  // The HMAC state after absorbing the key; every token starts from a copy of it instead of keying afresh.
  crypto_auth_hmacsha256_state keyed_;
};

}  // namespace orbela::auth
