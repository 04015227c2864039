#include "auth/email.hpp"

#include <optional>
#include <vector>

namespace orbela::auth {

namespace {

// Decodes one UTF-8 sequence at `i` and advances past it; nullopt (advancing by one byte) for a malformed one.
std::optional<char32_t> next_code_point(std::string_view s, std::size_t& i) {
  auto c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) {
    ++i;
    return c;
  }
  std::size_t extra;
  char32_t cp;
  if ((c >> 5) == 6) {
    extra = 1, cp = c & 0x1f;
  } else if ((c >> 4) == 14) {
    extra = 2, cp = c & 0x0f;
  } else if ((c >> 3) == 30) {
    extra = 3, cp = c & 0x07;
  } else {
    ++i;
    return std::nullopt;
  }
  if (i + extra >= s.size()) {
    ++i;
    return std::nullopt;
  }
  for (std::size_t k = 1; k <= extra; ++k) {
    auto cc = static_cast<unsigned char>(s[i + k]);
    if ((cc >> 6) != 2) {
      ++i;
      return std::nullopt;
    }
    cp = (cp << 6) | (cc & 0x3f);
  }
  static constexpr char32_t min_for[] = {0, 0x80, 0x800, 0x10000};
  if (cp < min_for[extra] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) {
    ++i;
    return std::nullopt;
  }
  i += extra + 1;
  return cp;
}

bool is_space(char32_t c) {
  switch (c) {
    case 0x09: case 0x0a: case 0x0b: case 0x0c: case 0x0d: case 0x20: case 0xa0: case 0x1680:
    case 0x2028: case 0x2029: case 0x202f: case 0x205f: case 0x3000: case 0xfeff:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200a;
  }
}

}  // namespace

std::string trim(std::string_view text) {
  std::size_t begin = text.size(), end = 0, i = 0;
  while (i < text.size()) {
    std::size_t start = i;
    auto cp = next_code_point(text, i);
    if (!cp || !is_space(*cp)) {
      if (begin == text.size()) begin = start;
      end = i;
    }
  }
  return begin >= end ? std::string() : std::string(text.substr(begin, end - begin));
}

bool is_valid_email(std::string_view s) {
  // Code points with their UTF-16 widths; any space or malformed byte makes the address invalid.
  std::vector<std::pair<char32_t, int>> cps;
  for (std::size_t i = 0; i < s.size();) {
    auto cp = next_code_point(s, i);
    if (!cp || is_space(*cp)) return false;
    cps.emplace_back(*cp, *cp > 0xffff ? 2 : 1);
  }
  std::size_t at = cps.size();
  for (std::size_t k = 0; k < cps.size(); ++k) {
    if (cps[k].first == U'@') {
      if (at != cps.size()) return false;  // a second "@"
      at = k;
    }
  }
  if (at == cps.size() || at == 0) return false;
  // The domain needs a "." with at least one character before it and two after it; the first such dot leaves
  // the most characters after it.
  for (std::size_t k = at + 2; k < cps.size(); ++k) {
    if (cps[k].first != U'.') continue;
    int after = 0;
    for (std::size_t j = k + 1; j < cps.size(); ++j) after += cps[j].second;
    return after >= 2;
  }
  return false;
}

std::string username_key(std::string_view username) {
  std::string key = trim(username);
  for (char& c : key) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return key;
}

std::size_t utf16_length(std::string_view text) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size();) {
    auto cp = next_code_point(text, i);
    n += cp && *cp > 0xffff ? 2 : 1;
  }
  return n;
}

}  // namespace orbela::auth
