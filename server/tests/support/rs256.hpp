// Test support: an RSA key pair made on the spot, its JSON Web Key Set, and RS256-signed tokens, so tests can act
// as the Google identity provider. Header-only; links with OpenSSL::Crypto and Boost.JSON.
#pragma once

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

#include <boost/json.hpp>

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace orbela::testing {

// The buffer is sized for padded base64 plus one byte, because EVP_EncodeBlock also writes a
// terminating NUL. One input byte needs 4 * ((1 + 2) / 3) + 1 = 5, so "A" becomes "QQ==" and
// leaves here as "QQ".
inline std::string b64url(std::string_view bytes) {
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(n));
  while (!out.empty() && out.back() == '=') out.pop_back();
  for (char& c : out) c = c == '+' ? '-' : c == '/' ? '_' : c;
  return out;
}

inline std::string b64url_decode(std::string_view text) {
  std::string std64(text);
  for (char& c : std64) c = c == '-' ? '+' : c == '_' ? '/' : c;
  // Restores the padding that b64url strips, since EVP_DecodeBlock needs whole groups of four: 2
  // characters get 2 signs, 3 get 1, 4 get none.
  std::size_t pad = (4 - std64.size() % 4) % 4;
  std64.append(pad, '=');
  std::string out(std64.size(), '\0');
  int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(std64.data()), static_cast<int>(std64.size()));
  // EVP_DecodeBlock counts padding as zero bytes, so the pad is taken off again: "QQ==" reports 3,
  // minus 2 leaves the single byte "A". Input it rejects gives an empty string.
  out.resize(n < 0 ? 0 : static_cast<std::size_t>(n) - pad);
  return out;
}

// The decoded middle segment of a compact JSON Web Token.
inline boost::json::value jwt_payload(const std::string& token) {
  // In "aa.bbbb.cc" the dots are at 2 and 7, so the payload is the 4 characters from index 3. The
  // signature is not checked.
  auto a = token.find('.'), b = token.find('.', a + 1);
  return boost::json::parse(b64url_decode(std::string_view(token).substr(a + 1, b - a - 1)));
}

// Hashes to 32 raw bytes, not hex, which encode to 43 characters once the padding is gone.
inline std::string sha256_b64url(std::string_view text) {
  unsigned char digest[32];
  unsigned int len = 0;
  EVP_Digest(text.data(), text.size(), digest, &len, EVP_sha256(), nullptr);
  return b64url(std::string_view(reinterpret_cast<const char*>(digest), len));
}

class TestKeyPair {
 public:
  explicit TestKeyPair(std::string kid) : kid_(std::move(kid)), key_(EVP_RSA_gen(2048), EVP_PKEY_free) {
    if (!key_) throw std::runtime_error("RSA key generation failed");
  }

  const std::string& kid() const { return kid_; }

  // Publishes only the modulus and public exponent; the private part stays in key_.
  boost::json::object jwk() const {
    return {{"kty", "RSA"}, {"kid", kid_}, {"alg", "RS256"}, {"use", "sig"},
            {"n", b64url(bignum(OSSL_PKEY_PARAM_RSA_N))}, {"e", b64url(bignum(OSSL_PKEY_PARAM_RSA_E))}};
  }

  std::string jwks() const { return boost::json::serialize(boost::json::object{{"keys", boost::json::array{jwk()}}}); }

  // A compact RS256 token with this key's kid (unless the header says otherwise).
  std::string sign(const boost::json::object& claims, boost::json::object header = {}) const {
    // Values supplied by the caller win, so a test can send a misleading alg or kid. The signature
    // is still made with RSA and SHA-256 by this key.
    if (!header.contains("alg")) header["alg"] = "RS256";
    if (!header.contains("kid")) header["kid"] = kid_;
    header["typ"] = "JWT";
    std::string input = b64url(boost::json::serialize(header)) + "." + b64url(boost::json::serialize(claims));
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    std::size_t len = 0;
    // The null output buffer makes this call report only the space needed, 256 bytes for a
    // 2048-bit key. The call below does the signing.
    if (EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key_.get()) != 1 ||
        EVP_DigestSign(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char*>(input.data()), input.size()) != 1) {
      throw std::runtime_error("signing failed");
    }
    std::string sig(len, '\0');
    EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(sig.data()), &len,
                   reinterpret_cast<const unsigned char*>(input.data()), input.size());
    sig.resize(len);
    return input + "." + b64url(sig);
  }

 private:
  // Returns the number as minimal big-endian bytes, the form a JWK expects before base64url. An
  // exponent of 65537 is 01 00 01, encoded as "AQAB".
  std::string bignum(const char* name) const {
    // Must start null so that OpenSSL allocates the number, which this method then frees.
    BIGNUM* bn = nullptr;
    EVP_PKEY_get_bn_param(key_.get(), name, &bn);
    std::string out(static_cast<std::size_t>(BN_num_bytes(bn)), '\0');
    BN_bn2bin(bn, reinterpret_cast<unsigned char*>(out.data()));
    BN_free(bn);
    return out;
  }

  std::string kid_;
  // Copies of a TestKeyPair share one key, freed with the last of them.
  std::shared_ptr<EVP_PKEY> key_;
};

// The claims of a valid Google ID token for `client_id`, expiring an hour after `now`.
inline boost::json::object google_claims(const std::string& client_id, const std::string& sub, const std::string& email,
                                         std::int64_t now) {
  // Times are in seconds: now = 1000 gives exp = 4600. Tests can alter the returned object before
  // passing it to sign.
  return {{"iss", "https://accounts.google.com"}, {"aud", client_id}, {"sub", sub},   {"email", email},
          {"email_verified", true},              {"iat", now},       {"exp", now + 3600}};
}

}  // namespace orbela::testing
