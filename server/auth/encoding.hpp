// Byte helpers shared by tokens and key handling: URL-safe unpadded Base64, SHA-256, hex and random bytes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orbela::auth {

// Initialises libsodium once; every function here calls it.
void ensure_sodium();

std::string base64url_encode(std::string_view bytes);
// Strict: URL-safe alphabet, no padding, nothing else.
std::optional<std::string> base64url_decode(std::string_view text);

std::string sha256(std::string_view bytes);  // 32 raw bytes
std::string to_hex(std::string_view bytes);
std::string random_bytes(std::size_t count);

}  // namespace orbela::auth
