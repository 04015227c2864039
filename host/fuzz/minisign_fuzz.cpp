// minisign public keys and signatures from any text: parsed or refused, and no signature but the real one ever
// holds for the signed message under the real key. The first byte picks what the rest is read as.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "update/minisign.hpp"

using namespace orbela::update;

namespace {

std::string fixture(const char* name) {
  std::ifstream in(std::string(ORBELA_FIXTURES) + "/minisign/" + name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string b64(const std::string& raw) {
  static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  for (; i + 2 < raw.size(); i += 3) {
    unsigned v = (static_cast<unsigned char>(raw[i]) << 16) | (static_cast<unsigned char>(raw[i + 1]) << 8) |
                 static_cast<unsigned char>(raw[i + 2]);
    out += {alphabet[v >> 18], alphabet[(v >> 12) & 63], alphabet[(v >> 6) & 63], alphabet[v & 63]};
  }
  if (i + 1 == raw.size()) {
    unsigned v = static_cast<unsigned char>(raw[i]) << 16;
    out += {alphabet[v >> 18], alphabet[(v >> 12) & 63], '=', '='};
  } else if (i + 2 == raw.size()) {
    unsigned v = (static_cast<unsigned char>(raw[i]) << 16) | (static_cast<unsigned char>(raw[i + 1]) << 8);
    out += {alphabet[v >> 18], alphabet[(v >> 12) & 63], alphabet[(v >> 6) & 63], '='};
  }
  return out;
}

struct Fixture {
  MinisignPublicKey key;
  std::string message = fixture("message.bin");
  std::vector<std::string> genuine = {fixture("legacy.minisig"), fixture("prehashed.minisig")};

  Fixture() {
    auto parsed = parse_minisign_public_key(b64(fixture("a.pub")));
    if (!parsed) {
      std::fprintf(stderr, "the fixture key does not parse: %s\n", parsed.error().c_str());
      std::abort();
    }
    key = *parsed;
  }
};

std::span<const std::uint8_t> bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Fixture f;
  if (size < 1) return 0;
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (data[0] % 4) {
    case 0:  // a public-key setting
      (void)parse_minisign_public_key(text);
      break;
    case 1:  // Base64 of a public-key file
      (void)parse_minisign_public_key(b64(text));
      break;
    case 2:  // a signature file: it may hold only when it is one of the genuine ones
    case 3: {
      auto sig = parse_minisign_signature(b64(text));
      if (!sig) break;
      bool genuine = false;
      for (const auto& g : f.genuine) genuine = genuine || g == text;
      if (verify_minisign(f.key, *sig, bytes(f.message)) && !genuine) {
        // Another file with the same signatures may differ only in its untrusted comment or line endings.
        auto real_legacy = parse_minisign_signature(b64(f.genuine[0]));
        auto real_prehashed = parse_minisign_signature(b64(f.genuine[1]));
        auto same = [&](const std::expected<MinisignSignature, std::string>& r) {
          return r && r->signature == sig->signature && r->global_signature == sig->global_signature &&
                 r->trusted_comment == sig->trusted_comment && r->prehashed == sig->prehashed;
        };
        if (!same(real_legacy) && !same(real_prehashed)) {
          std::fprintf(stderr, "a forged signature holds:\n%s\n", text.c_str());
          std::abort();
        }
      }
      // Any signature over another message fails.
      if (verify_minisign(f.key, *sig, bytes(f.message + "x"))) {
        std::fprintf(stderr, "a signature holds for a changed message\n");
        std::abort();
      }
      break;
    }
  }
  (void)base64_decode(text);
  return 0;
}
