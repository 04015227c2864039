/*
 * Reads minisign public keys and signatures and verifies a message against them with libsodium.
 * Both inputs are Base64 of a whole file, whose lines next_line takes off one by one and whose
 * records are Base64 again. verify_minisign then checks two signatures with the same key: one for
 * the message, and a global one over the first signature and the trusted comment. Success needs
 * both.
 */
#include "update/minisign.hpp"

#include <sodium.h>

#include <algorithm>
#include <vector>

namespace orbela::update {

namespace {

// Cuts the first line off text and leaves the rest there, so the calls must follow the order of
// the file. At the end of the text it returns an empty line, which the callers' checks refuse. A
// carriage return at the line's end is dropped.
std::string_view next_line(std::string_view& text) {
  const auto end = text.find('\n');
  std::string_view line = text.substr(0, end);
  text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

std::string hex(const KeyId& id) {
  // minisign prints key ids as the little-endian 64-bit number in upper-case hexadecimal.
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string out;
  // Goes from the last byte to the first: an id stored as 01 02 03 04 05 06 07 08 prints as
  // 0807060504030201.
  for (auto it = id.rbegin(); it != id.rend(); ++it) {
    out.push_back(digits[*it >> 4]);
    out.push_back(digits[*it & 15]);
  }
  return out;
}

bool sodium_ready() {
  // sodium_init gives 1 when the library was already initialised, so only a negative result is a
  // failure.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

}  // namespace

std::expected<std::string, std::string> base64_decode(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.remove_suffix(1);
  if (!sodium_ready()) return std::unexpected(std::string("libsodium could not be initialised"));
  // Four characters give three bytes, and the extra three leave room for an incomplete last group.
  // A 56-character record gets 45 bytes for its 42, and the resize below cuts the surplus.
  std::string out(text.size() / 4 * 3 + 3, '\0');
  std::size_t len = 0;
  const char* end = nullptr;
  // end must reach the end of the text, so valid Base64 followed by other characters is refused as
  // well.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), nullptr,
                        &len, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size())
    return std::unexpected(std::string("invalid Base64 text"));
  out.resize(len);
  return out;
}

std::expected<MinisignPublicKey, std::string> parse_minisign_public_key(std::string_view base64_file) {
  auto file = base64_decode(base64_file);
  if (!file) return std::unexpected("the update public key is not Base64: " + file.error());
  std::string_view text = *file;
  if (!next_line(text).starts_with("untrusted comment:"))
    return std::unexpected(std::string("the update public key is not a minisign public-key file"));
  auto record = base64_decode(next_line(text));
  // The 42 bytes are two letters, eight of key id and 32 of key. The size is tested first, so the
  // indexing and the copies below stay inside the record.
  if (!record || record->size() != 42 || (*record)[0] != 'E' || (*record)[1] != 'd')
    return std::unexpected(std::string("the update public key holds no Ed25519 key record"));
  MinisignPublicKey key;
  std::copy(record->begin() + 2, record->begin() + 10, key.key_id.begin());
  std::copy(record->begin() + 10, record->end(), key.key.begin());
  return key;
}

std::expected<MinisignSignature, std::string> parse_minisign_signature(std::string_view base64_file) {
  auto file = base64_decode(base64_file);
  if (!file) return std::unexpected("the signature is not Base64: " + file.error());
  std::string_view text = *file;
  if (!next_line(text).starts_with("untrusted comment:"))
    return std::unexpected(std::string("the signature is not a minisign signature file"));
  auto record = base64_decode(next_line(text));
  // The 74 bytes are two letters, eight of key id and 64 of signature. A second letter d means the
  // message itself was signed, D its hash.
  if (!record || record->size() != 74 || (*record)[0] != 'E' || ((*record)[1] != 'd' && (*record)[1] != 'D'))
    return std::unexpected(std::string("the signature holds no Ed25519 signature record"));
  MinisignSignature sig;
  sig.prehashed = (*record)[1] == 'D';
  std::copy(record->begin() + 2, record->begin() + 10, sig.key_id.begin());
  std::copy(record->begin() + 10, record->end(), sig.signature.begin());
  constexpr std::string_view trusted = "trusted comment: ";
  const std::string_view comment = next_line(text);
  if (!comment.starts_with(trusted)) return std::unexpected(std::string("the signature has no trusted comment"));
  // The prefix goes, with its closing space, because the global signature covers only the text
  // after it.
  sig.trusted_comment = comment.substr(trusted.size());
  auto global = base64_decode(next_line(text));
  if (!global || global->size() != 64) return std::unexpected(std::string("the signature has no global signature"));
  std::copy(global->begin(), global->end(), sig.global_signature.begin());
  return sig;
}

std::expected<void, std::string> verify_minisign(const MinisignPublicKey& key, const MinisignSignature& sig,
                                                 std::span<const std::uint8_t> message) {
  if (!sodium_ready()) return std::unexpected(std::string("libsodium could not be initialised"));
  if (sig.key_id != key.key_id)
    return std::unexpected("the archive was signed with another key (" + hex(sig.key_id) + ", expected " +
                           hex(key.key_id) + ")");
  int status;
  if (sig.prehashed) {
    // In this form the signature covers the 64-byte hash, so the hash takes the place of the
    // message in the check.
    std::array<unsigned char, crypto_generichash_BYTES_MAX> hash{};
    crypto_generichash(hash.data(), hash.size(), message.data(), message.size(), nullptr, 0);
    status = crypto_sign_verify_detached(sig.signature.data(), hash.data(), hash.size(), key.key.data());
  } else {
    status = crypto_sign_verify_detached(sig.signature.data(), message.data(), message.size(), key.key.data());
  }
  if (status != 0) return std::unexpected(std::string("the archive's signature does not match its content"));
  // The signed bytes are the 64 of the signature followed directly by the comment; in another
  // order the check would fail.
  std::vector<unsigned char> global(sig.signature.begin(), sig.signature.end());
  global.insert(global.end(), sig.trusted_comment.begin(), sig.trusted_comment.end());
  if (crypto_sign_verify_detached(sig.global_signature.data(), global.data(), global.size(), key.key.data()) != 0)
    return std::unexpected(std::string("the signature's trusted comment does not match its global signature"));
  return {};
}

}  // namespace orbela::update
