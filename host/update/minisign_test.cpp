/*
 * Tests the parsing and checking of minisign keys and signatures with two kinds of input: fixture
 * files read from disk, and files built in memory from a fresh libsodium key pair. The check
 * helper takes the whole path, parsing the key, then the signature, then verifying the message.
 * Settings are Base64 twice over: the key and signature lines are Base64 inside a text, and that
 * whole text is encoded again.
 */
#include "update/minisign.hpp"

#include <gtest/gtest.h>
#include <sodium.h>

#include <fstream>
#include <sstream>
#include <string>

namespace orbela::update {
namespace {

std::string b64(std::string_view bytes) {
  // The length macro counts the terminating NUL that sodium_bin2base64 writes: 42 bytes need 56
  // characters plus one.
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  // Drops that NUL, which would otherwise count as part of the std::string and end up inside the
  // setting.
  out.resize(out.size() - 1);
  return out;
}

// Binary mode keeps the signed bytes exact. A file that cannot be opened gives an empty string, so
// the failure shows in the assertions that follow.
std::string fixture(std::string_view name) {
  std::ifstream in(std::string(ORBELA_FIXTURES) + "/minisign/" + std::string(name), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The span borrows from the string, which must outlive it.
std::span<const std::uint8_t> bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// A key pair made here, and minisign files written the way the minisign tool writes them.
struct TestKey {
  unsigned char pk[crypto_sign_PUBLICKEYBYTES];
  unsigned char sk[crypto_sign_SECRETKEYBYTES];
  std::string id;
  // The id is read as a C string, so a literal holding a zero byte would be cut short there. Keys
  // made without an argument share one id but get different key pairs.
  explicit TestKey(std::string key_id = "\x11\x22\x33\x44\x55\x66\x77\x88") : id(std::move(key_id)) {
    crypto_sign_keypair(pk, sk);
  }
  std::string public_setting() const {
    // The inner record is 2 algorithm bytes, 8 id bytes and 32 key bytes, 42 in all.
    return b64("untrusted comment: minisign public key\n" + b64("Ed" + id + std::string(reinterpret_cast<const char*>(pk), 32)) + "\n");
  }
  std::string sign(std::string_view message, bool prehashed, std::string comment = "timestamp:1") const {
    std::string signed_bytes(message);
    if (prehashed) {
      unsigned char hash[64];
      crypto_generichash(hash, 64, reinterpret_cast<const unsigned char*>(message.data()), message.size(), nullptr, 0);
      // From here the signature covers the 64 hash bytes instead of the message itself.
      signed_bytes.assign(reinterpret_cast<char*>(hash), 64);
    }
    unsigned char sig[64];
    crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(signed_bytes.data()), signed_bytes.size(), sk);
    const std::string sig_text(reinterpret_cast<char*>(sig), 64);
    // The global signature covers the raw 64 signature bytes followed by the comment text alone,
    // without its "trusted comment: " label, the algorithm or the key id.
    const std::string global_input = sig_text + comment;
    unsigned char global[64];
    crypto_sign_detached(global, nullptr, reinterpret_cast<const unsigned char*>(global_input.data()), global_input.size(), sk);
    return b64("untrusted comment: signature\n" + b64(std::string(prehashed ? "ED" : "Ed") + id + sig_text) +
               "\ntrusted comment: " + comment + "\n" + b64(std::string(reinterpret_cast<char*>(global), 64)) + "\n");
  }
};

std::expected<void, std::string> check(const std::string& key_setting, const std::string& signature_setting,
                                       const std::string& message) {
  auto key = parse_minisign_public_key(key_setting);
  if (!key) return std::unexpected(key.error());
  auto sig = parse_minisign_signature(signature_setting);
  if (!sig) return std::unexpected(sig.error());
  return verify_minisign(*key, *sig, bytes(message));
}

TEST(Minisign, AcceptsSignaturesOfTheMinisignTool) {
  const std::string key = b64(fixture("a.pub"));
  EXPECT_EQ(key.size(), 152u);
  const std::string message = fixture("message.bin");
  for (std::string_view file : {"prehashed.minisig", "legacy.minisig"}) {
    auto sig = parse_minisign_signature(b64(fixture(file)));
    ASSERT_TRUE(sig) << sig.error();
    EXPECT_EQ(sig->prehashed, file == "prehashed.minisig");
    EXPECT_TRUE(check(key, b64(fixture(file)), message)) << file;
    // One appended space must be enough to break either kind of signature.
    EXPECT_FALSE(check(key, b64(fixture(file)), message + " ")) << file;
  }
}

TEST(Minisign, RefusesWhatTheKeyDidNotSign) {
  const TestKey key;
  const std::string message = "archive bytes";
  for (bool prehashed : {true, false}) {
    SCOPED_TRACE(prehashed ? "pre-hashed" : "legacy");
    EXPECT_TRUE(check(key.public_setting(), key.sign(message, prehashed), message));
    // Another key with another id.
    const TestKey other("\x01\x02\x03\x04\x05\x06\x07\x08");
    auto e = check(key.public_setting(), other.sign(message, prehashed), message);
    ASSERT_FALSE(e);
    // The message prints an id with its last byte first: 11 22 ... 88 reads 8877665544332211.
    EXPECT_EQ(e.error(), "the archive was signed with another key (0807060504030201, expected 8877665544332211)");
    // Another key posing under the right id.
    const TestKey impostor;
    // The ids agree here, so the refusal has to come from the signature check.
    EXPECT_FALSE(check(key.public_setting(), impostor.sign(message, prehashed), message));
    // A changed byte of the archive.
    std::string tampered = message;
    // Flips the lowest bit of the fourth byte, turning the "h" of "archive" into "i".
    tampered[3] ^= 1;
    EXPECT_FALSE(check(key.public_setting(), key.sign(message, prehashed), tampered));
  }
  // A trusted comment changed after signing breaks the global signature.
  auto sig = parse_minisign_signature(key.sign(message, true, "timestamp:1"));
  auto pub = parse_minisign_public_key(key.public_setting());
  ASSERT_TRUE(sig && pub);
  // The signature over the message still holds, so only the global one can cause the refusal.
  sig->trusted_comment = "timestamp:2";
  EXPECT_FALSE(verify_minisign(*pub, *sig, bytes(message)));
}

TEST(Minisign, RefusesMalformedSignatureFiles) {
  const std::string good = b64(fixture("prehashed.minisig"));
  auto decoded = base64_decode(good);
  ASSERT_TRUE(decoded);
  std::string wrong_algorithm = *decoded;
  // In Base64 a record starting "ED" begins with "RU"; "RX" decodes to a second letter other than
  // "D" or "d", so the algorithm is unknown while the length stays the same. The +1 steps over the
  // newline.
  wrong_algorithm.replace(wrong_algorithm.find("\nRU") + 1, 2, "RX");
  for (const std::string& bad : {std::string(), std::string("not base64!"), b64("no comment line\nabc\n"),
                                 b64(decoded->substr(0, decoded->find("trusted comment"))), b64(wrong_algorithm)})
    EXPECT_FALSE(parse_minisign_signature(bad)) << bad;
}

// The Base64 of a minisign public-key file, as the build setting holds it.
std::string public_key_setting(std::string_view record) {
  return b64("untrusted comment: minisign public key 0123456789ABCDEF\n" + b64(record) + "\n");
}

std::string key_record() {
  std::string r = "Ed";
  // The id bytes run from A0 to A7 and the key bytes from 0 to 31, so a field read at the wrong
  // offset shows a wrong value.
  for (int i = 0; i < 8; ++i) r.push_back(static_cast<char>(0xA0 + i));
  for (int i = 0; i < 32; ++i) r.push_back(static_cast<char>(i));
  return r;
}

TEST(MinisignPublicKey, ReadsKeyIdAndKey) {
  const std::string setting = public_key_setting(key_record());
  // The text is 56 bytes of comment line, 56 of Base64 and a newline; 113 bytes encode to 38
  // groups of four, which is 152.
  EXPECT_EQ(setting.size(), 152u);
  auto key = parse_minisign_public_key(setting);
  ASSERT_TRUE(key) << key.error();
  EXPECT_EQ(key->key_id[0], 0xA0);
  EXPECT_EQ(key->key[31], 31);
}

TEST(MinisignPublicKey, RejectsWhatIsNotAKeyFile) {
  std::string wrong_algorithm = key_record();
  // "ED" marks a pre-hashed signature and is no key algorithm; the record keeps its 42 bytes.
  wrong_algorithm[1] = 'D';
  // The third case is a record one byte short, 41 of 42; the last has a key line of characters
  // outside the Base64 alphabet.
  for (const std::string& bad : {std::string("not base64!"), b64("no comment line"),
                                 public_key_setting(key_record().substr(0, 41)), public_key_setting(wrong_algorithm),
                                 b64("untrusted comment: x\n@@@@\n")})
    EXPECT_FALSE(parse_minisign_public_key(bad)) << bad;
}

}  // namespace
}  // namespace orbela::update
