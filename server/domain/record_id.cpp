/*
 * Reads a client's id text into a positive key, refusing other spellings of the number.
 */
#include "domain/record_id.hpp"

#include <charconv>

namespace orbela::domain {

std::optional<std::int64_t> parseRecordId(std::string_view text) {
  // Up to 18 digits fit int64_t, so from_chars cannot overflow.
  if (text.empty() || text.size() > 18 || text.front() < '1' || text.front() > '9') return std::nullopt;
  std::int64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first non-digit, so "1x" leaves end short.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace orbela::domain
