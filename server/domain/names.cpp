/*
 * Turns a name into a key that is the same for spellings differing in case, outer space or
 * composed accents. nameKey trims the text, decodes it to code points, folds them, joins letters
 * with the combining marks that follow and encodes the result again. Folding comes before
 * composing, so pairs are looked up with folded letters. requireName validates and trims first,
 * then derives the key from the trimmed text, so both fields of Name agree.
 */
#include "domain/names.hpp"

#include <algorithm>
#include <vector>

#include "domain/text.hpp"
#include "domain/unicode_tables.hpp"

namespace orbela::domain {

namespace {

// Decodes valid UTF-8; a malformed byte is passed on as a code point of its own value so nothing is lost.
std::vector<char32_t> decodeAll(std::string_view s) {
  std::vector<char32_t> out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    // The high bits of the lead byte give the sequence length; 0 marks a byte that cannot start a
    // sequence.
    std::size_t len = b0 < 0x80 ? 1 : (b0 & 0xE0) == 0xC0 ? 2 : (b0 & 0xF0) == 0xE0 ? 3 : (b0 & 0xF8) == 0xF0 ? 4 : 0;
    bool ok = len > 0 && i + len <= s.size();
    char32_t cp = len == 1 ? b0 : len == 2 ? (b0 & 0x1F) : len == 3 ? (b0 & 0x0F) : (b0 & 0x07);
    for (std::size_t k = 1; ok && k < len; ++k) {
      const auto b = static_cast<unsigned char>(s[i + k]);
      ok = (b & 0xC0) == 0x80;
      // A continuation byte adds six bits: D0 A1 starts as 0x10, then 0x10 << 6 | 0x21 gives
      // 0x421.
      cp = (cp << 6) | (b & 0x3F);
    }
    if (!ok) {
      out.push_back(b0);
      // Moves on by a single byte, so a valid character right after the bad byte is still decoded.
      ++i;
    } else {
      out.push_back(cp);
      i += len;
    }
  }
  return out;
}

void encode(char32_t cp, std::string& out) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

void fold(char32_t cp, std::vector<char32_t>& out) {
  using unicode::kFoldCount;
  using unicode::kFolds;
  const auto* end = kFolds + kFoldCount;
  // The binary search needs kFolds sorted by from; a code point without an entry folds to itself.
  const auto* it = std::lower_bound(kFolds, end, cp, [](const unicode::FoldEntry& e, char32_t c) { return e.from < c; });
  if (it != end && it->from == cp) {
    // One code point can fold to several, as ß does to ss, hence the output vector.
    out.insert(out.end(), it->to, it->to + it->length);
  } else {
    out.push_back(cp);
  }
}

char32_t compose(char32_t base, char32_t mark) {
  using unicode::kCompositionCount;
  using unicode::kCompositions;
  const auto* end = kCompositions + kCompositionCount;
  // Needs the table sorted by base, then mark. The result is 0 when the pair has no composed form,
  // which nameKey reads as no match.
  const auto* it = std::lower_bound(kCompositions, end, std::pair{base, mark},
                                    [](const unicode::CompositionEntry& e, const std::pair<char32_t, char32_t>& k) {
                                      return e.base < k.first || (e.base == k.first && e.mark < k.second);
                                    });
  return it != end && it->base == base && it->mark == mark ? it->composed : 0;
}

}  // namespace

std::string nameKey(std::string_view name) {
  const std::vector<char32_t> cps = decodeAll(trimSpace(name));
  std::vector<char32_t> folded;
  folded.reserve(cps.size());
  for (char32_t cp : cps) fold(cp, folded);
  // A letter followed by combining marks becomes the precomposed letter where one exists.
  std::vector<char32_t> composed;
  composed.reserve(folded.size());
  for (char32_t cp : folded) {
    if (!composed.empty() && cp >= 0x0300 && cp <= 0x036F) {
      if (char32_t c = compose(composed.back(), cp)) {
        // Replacing the last letter lets a second mark combine with the result of the first.
        composed.back() = c;
        continue;
      }
    }
    composed.push_back(cp);
  }
  std::string out;
  out.reserve(name.size());
  for (char32_t cp : composed) encode(cp, out);
  return out;
}

Result<Name> requireName(std::string_view text, std::string_view field) {
  auto trimmed = requireTitle(text, field, kMaxTitle);
  if (!trimmed) return std::unexpected(trimmed.error());
  Name n{std::move(*trimmed), {}};
  n.key = nameKey(n.text);
  return n;
}

}  // namespace orbela::domain
