#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace orbela::assets {

// Decompresses a whole Brotli stream into a new buffer, reading the input in pieces of 4096 bytes.
// A stream that ends early fails with "Unexpected EOF"; a malformed one with the decoder's error.
std::expected<std::vector<std::uint8_t>, std::string> brotli_decompress(std::span<const std::uint8_t> compressed);

}  // namespace orbela::assets
