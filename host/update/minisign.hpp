#pragma once
// minisign public keys and signatures (Ed25519 through libsodium): legacy signatures over the
// message itself ("Ed") and pre-hashed ones over its BLAKE2b-512 hash ("ED"), each with a global
// signature over the signature and its trusted comment.

#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace orbela::update {

using KeyId = std::array<std::uint8_t, 8>;

struct MinisignPublicKey {
  KeyId key_id{};
  std::array<std::uint8_t, 32> key{};
};

struct MinisignSignature {
  bool prehashed = false;
  KeyId key_id{};
  std::array<std::uint8_t, 64> signature{};
  std::string trusted_comment;
  std::array<std::uint8_t, 64> global_signature{};
};

// The Base64 text of a minisign public-key file (a comment line, then the Base64 key record).
std::expected<MinisignPublicKey, std::string> parse_minisign_public_key(std::string_view base64_file);

// The Base64 text of a minisign signature file (untrusted comment, signature, trusted comment,
// global signature).
std::expected<MinisignSignature, std::string> parse_minisign_signature(std::string_view base64_file);

// Checks `message` against the signature: the key id must be the key's, both signatures must hold.
std::expected<void, std::string> verify_minisign(const MinisignPublicKey& key, const MinisignSignature& signature,
                                                 std::span<const std::uint8_t> message);

std::expected<std::string, std::string> base64_decode(std::string_view text);

}  // namespace orbela::update
