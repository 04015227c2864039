#pragma once

#include <string>
#include <string_view>

namespace orbela::assets {

// Makes bytes valid UTF-8: each maximal invalid subsequence becomes U+FFFD.
std::string utf8_lossy(std::string_view bytes);

// Decodes %XX escapes, then reads the bytes as UTF-8 with invalid sequences replaced by U+FFFD.
// A "%" not followed by two hexadecimal digits is kept as it stands.
std::string percent_decode_lossy(std::string_view text);

}  // namespace orbela::assets
