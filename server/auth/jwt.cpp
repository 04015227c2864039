/*
 * Signs and checks compact HS256 tokens. Signing joins the encoded header and payload with a dot
 * and appends the MAC of exactly that text; verification recomputes the MAC over the same stretch
 * of the received token and reads the claims only after it matches. Both work from one HMAC state
 * that the constructor keys and later calls only copy.
 */
#include "auth/jwt.hpp"

#include <boost/json.hpp>

#include <charconv>
#include <stdexcept>

#include "auth/encoding.hpp"

namespace orbela::auth {

namespace json = boost::json;

namespace {

std::optional<json::object> decode_object(std::string_view segment) {
  auto raw = base64url_decode(segment);
  if (!raw) return std::nullopt;
  boost::system::error_code ec;
  json::value v = json::parse(*raw, ec);
  if (ec || !v.is_object()) return std::nullopt;
  return std::move(v.as_object());
}

// A missing claim, a string or a number such as 1.5 gives nullopt. An unsigned value is taken only
// when it fits a signed 64-bit integer, so the cast cannot wrap.
std::optional<std::int64_t> integer_claim(const json::object& o, std::string_view name) {
  auto* v = o.if_contains(name);
  if (!v) return std::nullopt;
  if (v->is_int64()) return v->as_int64();
  if (v->is_uint64() && v->as_uint64() <= static_cast<std::uint64_t>(INT64_MAX))
    return static_cast<std::int64_t>(v->as_uint64());
  return std::nullopt;
}

// The header of every token this service signs, encoded once. A token that carries exactly these bytes needs no
// JSON parse of its header; any other header is read and must name HS256.
const std::string& issued_header() {
  static const std::string header = base64url_encode(R"({"alg":"HS256","typ":"JWT"})");
  return header;
}

}  // namespace

TokenSigner::TokenSigner(std::string_view secret) {
  ensure_sodium();
  // HMAC accepts a key of any length, so a short secret has to be stopped here, before a signer
  // exists.
  if (secret.size() < 32) throw std::invalid_argument("the token secret must be at least 32 bytes");
  crypto_auth_hmacsha256_init(&keyed_, reinterpret_cast<const unsigned char*>(secret.data()), secret.size());
}

std::string TokenSigner::mac(std::string_view signing_input) const {
  // Finishing a MAC uses up its state, so the work is done on a copy and keyed_ stays ready for
  // the next token.
  crypto_auth_hmacsha256_state state = keyed_;
  unsigned char out[crypto_auth_hmacsha256_BYTES];
  crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(signing_input.data()),
                                signing_input.size());
  crypto_auth_hmacsha256_final(&state, out);
  // The copy is derived from the secret, so it is wiped before the stack space is reused.
  sodium_memzero(&state, sizeof state);
  return std::string(reinterpret_cast<const char*>(out), sizeof out);
}

std::string TokenSigner::sign(std::int64_t user_id, std::int64_t issued_at, std::int64_t expires_at,
                              std::string_view session) const {
  // The account id is written as a string because verify() refuses a numeric "sub".
  json::object payload{{"sub", std::to_string(user_id)}, {"iat", issued_at}, {"exp", expires_at}};
  if (!session.empty()) payload["sid"] = session;
  std::string input = issued_header() + "." + base64url_encode(json::serialize(payload));
  return input + "." + base64url_encode(mac(input));
}

std::expected<std::int64_t, TokenError> TokenSigner::verify(std::string_view token, std::int64_t now) const {
  auto first = token.find('.');
  // Without a first dot the npos is carried over, so the next test refuses "a" and "a.b" alike,
  // and also "a.b.c.d".
  auto second = first == std::string_view::npos ? first : token.find('.', first + 1);
  if (second == std::string_view::npos || token.find('.', second + 1) != std::string_view::npos) {
    return std::unexpected(TokenError::malformed);
  }
  if (token.substr(0, first) != issued_header()) {
    auto header = decode_object(token.substr(0, first));
    if (!header) return std::unexpected(TokenError::malformed);
    auto* alg = header->if_contains("alg");
    if (!alg || !alg->is_string() || alg->as_string() != "HS256") return std::unexpected(TokenError::malformed);
  }

  auto signature = base64url_decode(token.substr(second + 1));
  if (!signature) return std::unexpected(TokenError::malformed);
  std::string expected = mac(token.substr(0, second));
  // The sizes must match first, since sodium_memcmp reads the same number of bytes from both; it
  // compares in constant time.
  if (signature->size() != expected.size() ||
      sodium_memcmp(signature->data(), expected.data(), expected.size()) != 0) {
    return std::unexpected(TokenError::bad_signature);
  }

  auto payload = decode_object(token.substr(first + 1, second - first - 1));
  if (!payload) return std::unexpected(TokenError::malformed);
  auto exp = integer_claim(*payload, "exp");
  auto* sub = payload->if_contains("sub");
  if (!exp || !sub || !sub->is_string()) return std::unexpected(TokenError::malformed);
  // The expiry second itself is too late: with exp 1000 a token passes at 999 and is expired at
  // 1000.
  if (*exp <= now) return std::unexpected(TokenError::expired);
  std::string_view digits = sub->as_string();
  std::int64_t user_id = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), user_id);
  // from_chars stops at the first character that is not a digit, so the end check is what refuses
  // "12x".
  if (ec != std::errc() || end != digits.data() + digits.size() || user_id <= 0) {
    return std::unexpected(TokenError::malformed);
  }
  return user_id;
}

}  // namespace orbela::auth
