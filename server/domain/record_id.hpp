// Record ids as clients see them: the decimal text of a positive INTEGER key, without sign or leading zeros.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orbela::domain {

// The key an id names, or nothing when the text is not such an id (and so names no record).
std::optional<std::int64_t> parseRecordId(std::string_view text);
// The id clients see for a key.
inline std::string recordIdText(std::int64_t key) { return std::to_string(key); }

}  // namespace orbela::domain
