/*
 * Measures, trims and cuts UTF-8 text by code point, and turns raw request fields into checked
 * values or errors naming the field. The three text walkers share one strict decoder, so they
 * agree on what a character is and where malformed bytes begin. The title and Markdown checks
 * establish valid UTF-8 first, and their later steps rely on it.
 */
#include "domain/text.hpp"

namespace orbela::domain {

namespace {

// Decodes one code point at text[pos]; returns its length in bytes, 0 when malformed.
std::size_t decode(std::string_view text, std::size_t pos, char32_t& cp) {
  // The first byte is read unchecked, so pos must be below text.size(); the callers' loops ensure
  // that. After a return of 0, cp must not be used.
  const auto b0 = static_cast<unsigned char>(text[pos]);
  std::size_t len = 0;
  // The smallest code point that needs this length. It exposes overlong forms: C0 80 decodes to 0,
  // below 0x80, and is refused.
  char32_t min = 0;
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  } else if ((b0 & 0xE0) == 0xC0) {
    len = 2, cp = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3, cp = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4, cp = b0 & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (pos + len > text.size()) return 0;
  for (std::size_t i = 1; i < len; ++i) {
    const auto b = static_cast<unsigned char>(text[pos + i]);
    if ((b & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

bool isSpace(char32_t c) {
  return c == ' ' || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000 || c == 0xFEFF;
}

bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

}  // namespace

std::optional<std::size_t> utf8Length(std::string_view text) {
  std::size_t n = 0;
  for (std::size_t pos = 0; pos < text.size(); ++n) {
    char32_t cp;
    const std::size_t len = decode(text, pos, cp);
    if (len == 0) return std::nullopt;
    pos += len;
  }
  return n;
}

std::string_view trimSpace(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    char32_t cp;
    const std::size_t len = decode(text, begin, cp);
    if (len == 0 || !isSpace(cp)) break;
    begin += len;
  }
  // The end is found by walking forward, since code points vary in length. It moves only past
  // non-blanks: for "a b  " it goes to 1, then 3, and stays there. Text of blanks only leaves it
  // at begin, giving an empty view.
  std::size_t end = begin;
  for (std::size_t pos = begin; pos < text.size();) {
    char32_t cp;
    const std::size_t len = decode(text, pos, cp);
    if (len == 0) {  // malformed: keep the rest as it is
      end = text.size();
      break;
    }
    pos += len;
    if (!isSpace(cp)) end = pos;
  }
  return text.substr(begin, end - begin);
}

std::string_view utf8Prefix(std::string_view text, std::size_t maxChars) {
  std::size_t pos = 0;
  for (std::size_t n = 0; n < maxChars && pos < text.size(); ++n) {
    char32_t cp;
    const std::size_t len = decode(text, pos, cp);
    if (len == 0) break;
    pos += len;
  }
  return text.substr(0, pos);
}

Result<std::string> requireTitle(std::string_view text, std::string_view field, std::size_t maxChars, Blank blank) {
  if (!utf8Length(text)) return fail(std::string(field), "must be valid UTF-8 text");
  const std::string_view trimmed = trimSpace(text);
  if (trimmed.empty() && blank == Blank::Refuse) return fail(std::string(field), "must not be empty");
  // The limit applies after trimming, so outer blanks do not count. The dereference relies on the
  // check above: trimming valid text removes whole code points and leaves it valid.
  if (*utf8Length(trimmed) > maxChars) {
    return fail(std::string(field), "must be at most " + std::to_string(maxChars) + " characters");
  }
  return std::string(trimmed);
}

Result<std::optional<std::string>> optionalMarkdown(std::optional<std::string_view> text, std::string_view field,
                                                    std::size_t maxChars) {
  if (!text) return std::optional<std::string>{};
  const auto len = utf8Length(*text);
  if (!len) return fail(std::string(field), "must be valid UTF-8 text");
  // Length is tested before blankness, so an overlong run of blanks is an error, not null.
  if (*len > maxChars) return fail(std::string(field), "must be at most " + std::to_string(maxChars) + " characters");
  if (trimSpace(*text).empty()) return std::optional<std::string>{};
  return std::optional<std::string>{std::string(*text)};
}

Result<std::int64_t> requireRange(std::int64_t value, std::int64_t lo, std::int64_t hi, std::string_view field) {
  if (value < lo || value > hi) {
    return fail(std::string(field), "must be between " + std::to_string(lo) + " and " + std::to_string(hi));
  }
  return value;
}

Result<std::string> requireUuid(std::string_view text, std::string_view field) {
  static constexpr std::size_t kDashes[] = {8, 13, 18, 23};
  // The length test also guards the loop, which is skipped when it fails.
  bool ok = text.size() == 36;
  for (std::size_t i = 0; ok && i < text.size(); ++i) {
    const bool dash = i == kDashes[0] || i == kDashes[1] || i == kDashes[2] || i == kDashes[3];
    ok = dash ? text[i] == '-' : isHex(text[i]);
  }
  if (!ok) return fail(std::string(field), "must be a UUID (8-4-4-4-12 hexadecimal digits)");
  std::string lower(text);
  // Lower case gives each UUID a single spelling, so plain text comparison is enough.
  for (char& c : lower) {
    if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

}  // namespace orbela::domain
