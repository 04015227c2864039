// The generated table against the files it was made from, with an SHA-256 implementation of its own.
#include <gtest/gtest.h>
#include <sodium.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "assets/asset_table.hpp"
#include "assets/brotli.hpp"
#include "tools/asset_pack.hpp"

namespace orbela::generated {
const orbela::assets::AssetTable& fixture_web();
}

namespace orbela::assets {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes exact, with no newline translation, as hashes and sizes are
// compared. A file that cannot be opened reads as empty.
std::vector<std::uint8_t> read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string independent_hash(const std::vector<std::uint8_t>& bytes) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, bytes.data(), bytes.size());
  // The macro's length includes the terminating zero, which the conversion to std::string below
  // relies on.
  char b64[sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, sodium_base64_VARIANT_ORIGINAL)];
  sodium_bin2base64(b64, sizeof b64, digest, sizeof digest, sodium_base64_VARIANT_ORIGINAL);
  return "'sha256-" + std::string(b64) + "'";
}

const fs::path kRoot = ORBELA_FIXTURE_WEB;

TEST(ScriptHashes, OneEntryPerScriptMatchingAnIndependentSha256) {
  const AssetTable& table = generated::fixture_web();
  std::set<std::string> scripts;
  for (const auto& f : fs::recursive_directory_iterator(kRoot))
    if (f.is_regular_file() && f.path().extension() == ".js")
      scripts.insert("/" + fs::relative(f.path(), kRoot).generic_string());
  // Without this, an empty fixture folder would compare two empty sets and pass.
  ASSERT_FALSE(scripts.empty());

  std::set<std::string> listed;
  for (const ScriptHash& h : table.script_hashes()) {
    listed.insert(std::string(h.key));
    // The 8 characters of "'sha256-", 44 of base64 for 32 bytes, and the closing quote make 53.
    EXPECT_EQ(h.hash.size(), 53u);
    // The leading "/" has to go: joining a path that starts at the root would discard kRoot.
    EXPECT_EQ(h.hash, independent_hash(read_file(kRoot / std::string(h.key).substr(1)))) << h.key;
  }
  // Equal sets rule out both a script without a hash and a hash without a script.
  EXPECT_EQ(listed, scripts);
}

TEST(ScriptHashes, ChangingOneByteChangesTheEntry) {
  auto bytes = read_file(kRoot / "assets/index-Ab12_x-9.js");
  const std::string before = tools::csp_script_hash(bytes);
  // Flipping the lowest bit gives a different byte whatever its value was.
  bytes[0] ^= 0x01;
  EXPECT_NE(tools::csp_script_hash(bytes), before);
  EXPECT_EQ(tools::csp_script_hash(bytes), independent_hash(bytes));
}

TEST(GeneratedTable, HoldsEveryFileCompressedAndSortedByKey) {
  const AssetTable& table = generated::fixture_web();
  std::size_t files = 0;
  for (const auto& f : fs::recursive_directory_iterator(kRoot)) {
    if (!f.is_regular_file()) continue;
    ++files;
    const std::string key = "/" + fs::relative(f.path(), kRoot).generic_string();
    const AssetEntry* entry = table.find(key);
    ASSERT_NE(entry, nullptr) << key;
    auto bytes = brotli_decompress({entry->compressed, entry->compressed_size});
    ASSERT_TRUE(bytes) << key;
    EXPECT_EQ(*bytes, read_file(f.path())) << key;
    EXPECT_EQ(entry->original_size, bytes->size());
  }
  // The loop has shown that every file has an entry; the equal count then leaves no room for an
  // entry without a file.
  EXPECT_EQ(table.entries().size(), files);
  // Strictly less also excludes duplicate keys.
  for (std::size_t i = 1; i < table.entries().size(); ++i)
    EXPECT_LT(table.entries()[i - 1].key, table.entries()[i].key);
}

}  // namespace
}  // namespace orbela::assets
