/*
 * Turns a signed Google credential into an account identity, or into a reason string on failure.
 * GoogleVerifier::verify obtains a key set from keys(), has verify_rs256 check the signature, and
 * reads the claims only from the payload that call returns. An unknown key id causes one more pass
 * with a forced reload. The cached set and its timestamps are guarded by mutex_; keys() hands out
 * a copy of the map, so signatures are checked outside the lock.
 */
#include "auth/google.hpp"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>

#include <boost/json.hpp>
#include <filesystem>
#include <fstream>
#include <sstream>

#ifdef ORBELA_HAVE_CURL
#include <curl/curl.h>
#endif

#include "auth/encoding.hpp"

namespace orbela::auth {

namespace json = boost::json;

namespace {

// A missing member and one of another type both give nullopt. Comparing the result with a literal
// by != therefore refuses both cases in one test.
std::optional<std::string> string_member(const json::object& o, std::string_view name) {
  auto* v = o.if_contains(name);
  if (!v || !v->is_string()) return std::nullopt;
  return std::string(v->as_string());
}

// Builds a public key from the base64url modulus and exponent, both big-endian; "AQAB" decodes to
// 01 00 01, which is 65537. Undecodable or empty input and a failed OpenSSL step all give nullptr.
PublicKey rsa_key(std::string_view n_b64, std::string_view e_b64) {
  auto n = base64url_decode(n_b64), e = base64url_decode(e_b64);
  if (!n || !e || n->empty() || e->empty()) return nullptr;
  BIGNUM* bn_n = BN_bin2bn(reinterpret_cast<const unsigned char*>(n->data()), static_cast<int>(n->size()), nullptr);
  BIGNUM* bn_e = BN_bin2bn(reinterpret_cast<const unsigned char*>(e->data()), static_cast<int>(e->size()), nullptr);
  OSSL_PARAM_BLD* bld = OSSL_PARAM_BLD_new();
  OSSL_PARAM* params = nullptr;
  EVP_PKEY_CTX* ctx = nullptr;
  EVP_PKEY* key = nullptr;
  // The chain stops at the first failure and leaves later pointers null. The free functions below
  // accept null, so one cleanup path serves success and failure alike.
  if (bn_n && bn_e && bld && OSSL_PARAM_BLD_push_BN(bld, OSSL_PKEY_PARAM_RSA_N, bn_n) &&
      OSSL_PARAM_BLD_push_BN(bld, OSSL_PKEY_PARAM_RSA_E, bn_e) && (params = OSSL_PARAM_BLD_to_param(bld)) &&
      (ctx = EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr)) && EVP_PKEY_fromdata_init(ctx) > 0) {
    if (EVP_PKEY_fromdata(ctx, &key, EVP_PKEY_PUBLIC_KEY, params) <= 0) key = nullptr;
  }
  EVP_PKEY_CTX_free(ctx);
  OSSL_PARAM_free(params);
  OSSL_PARAM_BLD_free(bld);
  BN_free(bn_n);
  BN_free(bn_e);
  // The shared pointer takes ownership, and the key is freed when the last key set copy holding it
  // goes away.
  return key ? PublicKey(key, EVP_PKEY_free) : nullptr;
}

// Returns raw file clock ticks, fit only for comparing with an earlier value from here, or -1 when
// the time cannot be read.
std::int64_t file_mtime(const std::string& path) {
  std::error_code ec;
  auto t = std::filesystem::last_write_time(path, ec);
  return ec ? -1 : static_cast<std::int64_t>(t.time_since_epoch().count());
}

#ifdef ORBELA_HAVE_CURL
std::expected<std::string, std::string> fetch_url(const std::string& url) {
  CURL* curl = curl_easy_init();
  if (!curl) return std::unexpected("curl is unavailable");
  std::string body;
  // The unary plus turns the lambda into a plain function pointer, which the variadic
  // curl_easy_setopt needs. Returning less than was offered makes curl abort, which caps the body
  // at 1 MiB.
  auto write = +[](char* data, size_t size, size_t count, void* out) -> size_t {
    auto* s = static_cast<std::string*>(out);
    if (s->size() + size * count > (1u << 20)) return 0;
    s->append(data, size * count);
    return size * count;
  };
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, write);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  // Ten seconds for the whole transfer; keys() holds its mutex meanwhile, so other callers wait
  // this long at most for one fetch.
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https,http");
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  CURLcode rc = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(curl);
  if (rc != CURLE_OK) return std::unexpected(std::string("fetching the key set failed: ") + curl_easy_strerror(rc));
  // curl counts an HTTP error page as a successful transfer, so the status needs its own check.
  if (status != 200) return std::unexpected("fetching the key set answered HTTP " + std::to_string(status));
  return body;
}
#endif

bool is_url(std::string_view s) { return s.starts_with("https://") || s.starts_with("http://"); }

}  // namespace

std::expected<KeySet, std::string> parse_jwks(std::string_view text) {
  boost::system::error_code ec;
  json::value doc = json::parse(text, ec);
  if (ec || !doc.is_object()) return std::unexpected("the key set is not a JSON object");
  auto* keys = doc.as_object().if_contains("keys");
  if (!keys || !keys->is_array()) return std::unexpected("the key set has no \"keys\" array");
  KeySet set;
  // Entries that cannot be used are skipped rather than failing the set, so one unfamiliar key
  // does not block the others. Only a set with nothing left is an error.
  for (const auto& k : keys->as_array()) {
    if (!k.is_object()) continue;
    const auto& o = k.as_object();
    auto kty = string_member(o, "kty"), kid = string_member(o, "kid"), n = string_member(o, "n"),
         e = string_member(o, "e"), alg = string_member(o, "alg"), use = string_member(o, "use");
    if (kty != "RSA" || !n || !e) continue;
    // alg and use may be absent, but when present they must name RS256 and signing.
    if (alg && *alg != "RS256") continue;
    if (use && *use != "sig") continue;
    // A key without a kid is stored under the empty string, the same key verify_rs256 looks up for
    // a token without one. For a repeated kid the later entry wins.
    if (auto key = rsa_key(*n, *e)) set[kid.value_or("")] = std::move(key);
  }
  if (set.empty()) return std::unexpected("the key set holds no usable RSA key");
  return set;
}

std::expected<std::string, std::string> verify_rs256(std::string_view token, const KeySet& keys) {
  auto first = token.find('.');
  // Exactly two dots are required. For "a.b.c" first is 1 and second is 3; with no dot at all,
  // second takes over npos from first.
  auto second = first == std::string_view::npos ? first : token.find('.', first + 1);
  if (second == std::string_view::npos || token.find('.', second + 1) != std::string_view::npos) {
    return std::unexpected("not a compact token");
  }
  auto header_raw = base64url_decode(token.substr(0, first));
  auto payload_raw = base64url_decode(token.substr(first + 1, second - first - 1));
  auto signature = base64url_decode(token.substr(second + 1));
  if (!header_raw || !payload_raw || !signature) return std::unexpected("bad encoding");
  boost::system::error_code ec;
  json::value header = json::parse(*header_raw, ec);
  if (ec || !header.is_object()) return std::unexpected("bad header");
  // The algorithm is fixed here, so the token's header cannot select another one.
  if (string_member(header.as_object(), "alg") != "RS256") return std::unexpected("algorithm is not RS256");
  auto kid = string_member(header.as_object(), "kid").value_or("");
  auto it = keys.find(kid);
  if (it == keys.end()) {
    // A token without a kid may still use the key if the set holds just one; a kid that is given
    // must match. GoogleVerifier::verify compares this error text to decide on a reload, so the
    // two strings must stay identical.
    if (!kid.empty() || keys.size() != 1) return std::unexpected("unknown key id");
    it = keys.begin();
  }

  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  // The signature covers the encoded header and payload with the dot between them, not the decoded
  // bytes.
  std::string_view input = token.substr(0, second);
  // EVP_DigestVerify can return 0 or a negative value on failure, so only an exact 1 counts as
  // success.
  bool ok = ctx && EVP_DigestVerifyInit(ctx, nullptr, EVP_sha256(), nullptr, it->second.get()) == 1 &&
            EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char*>(signature->data()), signature->size(),
                             reinterpret_cast<const unsigned char*>(input.data()), input.size()) == 1;
  EVP_MD_CTX_free(ctx);
  if (!ok) return std::unexpected("bad signature");
  return *payload_raw;
}

GoogleVerifier::GoogleVerifier(std::string client_id, std::string jwks_source)
    : client_id_(std::move(client_id)), source_(std::move(jwks_source)) {}

std::expected<KeySet, std::string> GoogleVerifier::keys(std::int64_t now, bool force) {
  std::lock_guard lock(mutex_);
  if (is_url(source_)) {
    // Google rotates its keys daily; refetch hourly, or at once for an unknown key (at most once a minute).
    bool fresh = !cached_.empty() && now - loaded_at_ < 3600;
    // With a set loaded at 1000, a forced call at 1030 gets the cache and one at 1060 refetches;
    // unforced calls use the cache through 4599.
    if (fresh && !(force && now - loaded_at_ >= 60)) return cached_;
#ifdef ORBELA_HAVE_CURL
    auto body = fetch_url(source_);
    // If a fetch or parse fails, an earlier set stays in use. loaded_at_ is not advanced, so its
    // age still counts from the last good load.
    if (!body) return cached_.empty() ? std::unexpected(body.error()) : std::expected<KeySet, std::string>(cached_);
    auto set = parse_jwks(*body);
    if (!set) return cached_.empty() ? std::unexpected(set.error()) : std::expected<KeySet, std::string>(cached_);
    cached_ = std::move(*set);
    loaded_at_ = now;
    return cached_;
#else
    return std::unexpected("this build cannot fetch a key set from a URL; give a file path");
#endif
  }
  // The time is taken before reading. If the file is replaced during the read, the older time is
  // stored and the next call sees a difference and reloads.
  std::int64_t mtime = file_mtime(source_);
  if (!cached_.empty() && mtime == file_mtime_) return cached_;
  std::ifstream in(source_, std::ios::binary);
  if (!in) return std::unexpected("cannot read the key set file " + source_);
  std::stringstream ss;
  ss << in.rdbuf();
  auto set = parse_jwks(ss.str());
  // Unlike the URL path, a changed file that does not parse is an error even with keys cached.
  // file_mtime_ keeps its old value, so the next call reads the file again.
  if (!set) return std::unexpected(set.error());
  cached_ = std::move(*set);
  file_mtime_ = mtime;
  loaded_at_ = now;
  return cached_;
}

std::expected<GoogleIdentity, std::string> GoogleVerifier::verify(std::string_view credential, std::int64_t now) {
  auto set = keys(now, false);
  if (!set) return std::unexpected(set.error());
  auto payload = verify_rs256(credential, *set);
  // The signing key may be newer than the cache. For a file source the second call reloads only if
  // the modification time changed.
  if (!payload && payload.error() == "unknown key id") {
    set = keys(now, true);
    if (!set) return std::unexpected(set.error());
    payload = verify_rs256(credential, *set);
  }
  if (!payload) return std::unexpected(payload.error());

  boost::system::error_code ec;
  json::value v = json::parse(*payload, ec);
  if (ec || !v.is_object()) return std::unexpected("bad payload");
  const auto& claims = v.as_object();

  auto iss = string_member(claims, "iss");
  if (iss != "accounts.google.com" && iss != "https://accounts.google.com") return std::unexpected("wrong issuer");

  // aud may be one string or an array; in an array one matching entry is enough, and entries that
  // are not strings are ignored.
  bool audience_ok = false;
  if (auto* aud = claims.if_contains("aud")) {
    if (aud->is_string()) audience_ok = aud->as_string() == client_id_;
    if (aud->is_array()) {
      for (const auto& a : aud->as_array()) audience_ok = audience_ok || (a.is_string() && a.as_string() == client_id_);
    }
  }
  if (!audience_ok) return std::unexpected("wrong audience");

  auto* exp = claims.if_contains("exp");
  if (!exp || !exp->is_number()) return std::unexpected("no expiry");
  boost::system::error_code nec;
  auto exp_value = exp->to_number<double>(nec);
  // The expiry second itself is already too late: exp 1000 passes at 999 and fails at 1000.
  if (nec || exp_value <= static_cast<double>(now)) return std::unexpected("expired");

  auto sub = string_member(claims, "sub");
  auto email = string_member(claims, "email");
  if (!sub || sub->empty()) return std::unexpected("no subject");
  if (!email || email->empty()) return std::unexpected("no e-mail address");
  auto* verified = claims.if_contains("email_verified");
  // The flag is accepted as a JSON true or as the string "true"; an absent flag counts as
  // unverified.
  bool is_verified = verified && ((verified->is_bool() && verified->as_bool()) ||
                                  (verified->is_string() && verified->as_string() == "true"));
  if (!is_verified) return std::unexpected("e-mail address not verified");
  return GoogleIdentity{*sub, *email};
}

}  // namespace orbela::auth
