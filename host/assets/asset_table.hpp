#pragma once
// The asset table: the web build compiled into the executable, one Brotli stream per file.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace orbela::assets {

struct AssetEntry {
  std::string_view key;              // path relative to the web root, with a leading "/"
  const std::uint8_t* compressed;    // Brotli stream
  std::size_t compressed_size;
  std::size_t original_size;
};

// One script of the build with the hash a Content-Security-Policy would list for it.
struct ScriptHash {
  std::string_view key;
  std::string_view hash;  // "'sha256-<standard Base64 of the SHA-256 digest>'"
};

// A fixed table, sorted by key; lookups are exact matches.
class AssetTable {
 public:
  constexpr AssetTable(std::span<const AssetEntry> entries, std::span<const ScriptHash> script_hashes)
      : entries_(entries), script_hashes_(script_hashes) {}

  const AssetEntry* find(std::string_view key) const;
  std::span<const AssetEntry> entries() const { return entries_; }
  std::span<const ScriptHash> script_hashes() const { return script_hashes_; }

 private:
  std::span<const AssetEntry> entries_;
  std::span<const ScriptHash> script_hashes_;
};

}  // namespace orbela::assets
