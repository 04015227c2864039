#include "services/updater.hpp"

#include <gtest/gtest.h>
#include <sodium.h>

#include <string>

namespace orbela::services {
namespace {

std::string b64(std::string_view bytes) {
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);
  return out;
}

// The Base64 of a minisign public-key file, as the build setting holds it.
std::string public_key_setting(std::string_view record) {
  return b64("untrusted comment: minisign public key 0123456789ABCDEF\n" + b64(record) + "\n");
}

std::string key_record() {
  std::string r = "Ed";
  for (int i = 0; i < 8; ++i) r.push_back(static_cast<char>(0xA0 + i));
  for (int i = 0; i < 32; ++i) r.push_back(static_cast<char>(i));
  return r;
}

TEST(MinisignPublicKey, ReadsKeyIdAndKey) {
  const std::string setting = public_key_setting(key_record());
  EXPECT_EQ(setting.size(), 152u);
  auto key = parse_minisign_public_key(setting);
  ASSERT_TRUE(key) << key.error();
  EXPECT_EQ(key->key_id[0], 0xA0);
  EXPECT_EQ(key->key[31], 31);
}

TEST(MinisignPublicKey, RejectsWhatIsNotAKeyFile) {
  std::string wrong_algorithm = key_record();
  wrong_algorithm[1] = 'D';
  for (const std::string& bad : {std::string("not base64!"), b64("no comment line"),
                                 public_key_setting(key_record().substr(0, 41)), public_key_setting(wrong_algorithm),
                                 b64("untrusted comment: x\n@@@@\n")})
    EXPECT_FALSE(parse_minisign_public_key(bad)) << bad;
}

TEST(UpdaterRegistration, FailsOnAnUnusableConfiguration) {
  const std::string endpoint = "https://updates.example.org/latest/{{target}}-{{arch}}.json";
  EXPECT_TRUE(Updater::create({{endpoint}, ""}));
  EXPECT_TRUE(Updater::create({{endpoint}, public_key_setting(key_record())}));
  EXPECT_FALSE(Updater::create({{}, ""}));
  EXPECT_FALSE(Updater::create({{"http://updates.example.org/latest.json"}, ""}));
  EXPECT_FALSE(Updater::create({{endpoint}, "garbage"}));
}

}  // namespace
}  // namespace orbela::services
