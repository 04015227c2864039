// Verification of Google ID tokens (RS256 JSON Web Tokens) against a JSON Web Key Set read from a file or
// fetched from a URL: signature, `aud` (our client id), `iss`, `exp`, and a verified e-mail address.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

typedef struct evp_pkey_st EVP_PKEY;

namespace orbela::auth {

struct GoogleIdentity {
  std::string sub;
  std::string email;
};

using PublicKey = std::shared_ptr<EVP_PKEY>;
// Keys by their `kid`; RSA signing keys only.
using KeySet = std::map<std::string, PublicKey>;

std::expected<KeySet, std::string> parse_jwks(std::string_view json);

// Checks a compact RS256 token against the keys and returns its decoded payload as JSON text.
std::expected<std::string, std::string> verify_rs256(std::string_view token, const KeySet& keys);

class GoogleVerifier {
 public:
  // `jwks_source`: a file path, or an http(s) URL.
  GoogleVerifier(std::string client_id, std::string jwks_source);

  const std::string& client_id() const { return client_id_; }
  // The account identity of a valid credential; otherwise a reason (for logs, never shown to the user).
  std::expected<GoogleIdentity, std::string> verify(std::string_view credential, std::int64_t now);

 private:
  std::expected<KeySet, std::string> keys(std::int64_t now, bool force);

  std::string client_id_;
  std::string source_;
  std::mutex mutex_;
  KeySet cached_;
  std::int64_t loaded_at_ = 0;
  std::int64_t file_mtime_ = -1;
};

}  // namespace orbela::auth
