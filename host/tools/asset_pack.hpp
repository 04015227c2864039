#pragma once
// Build-time half of the asset table: reads a web build, compresses each file and writes the table source.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orbela::tools {

struct PackedFile {
  std::string key;                       // "/relative/path"
  std::size_t original_size = 0;
  std::vector<std::uint8_t> compressed;  // Brotli stream
  std::string script_hash;               // set for ".js" files only
};

std::vector<std::uint8_t> brotli_compress(std::span<const std::uint8_t> bytes);

// "'sha256-" + standard Base64 of the SHA-256 digest + "'".
std::string csp_script_hash(std::span<const std::uint8_t> bytes);

// Every regular file under `root`, sorted by key.
std::expected<std::vector<PackedFile>, std::string> pack_directory(const std::filesystem::path& root);

// C++ source defining `const orbela::assets::AssetTable& orbela::generated::<symbol>()`.
std::string render_table_source(std::string_view symbol, const std::vector<PackedFile>& files);

// One line per script: key, a space, its hash.
std::string render_script_hashes(const std::vector<PackedFile>& files);

}  // namespace orbela::tools
