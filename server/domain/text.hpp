// Checks on text fields: limits, trimming, UTF-8, client-chosen UUIDs and number ranges. Every failure names
// the field so the API can answer 400 with it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "domain/error.hpp"

namespace orbela::domain {

// Limits, in Unicode code points.
inline constexpr std::size_t kMaxTitle = 500;         // task texts, names of roles, projects, tags, titles
inline constexpr std::size_t kMaxMarkdown = 100'000;  // descriptions, notes, week reviews, WOOP answers
inline constexpr std::size_t kMaxShortText = 100;     // icon names, colours, locales
inline constexpr std::size_t kMaxKeyName = 80;        // assistant key names
inline constexpr std::size_t kMaxFeedback = 2000;     // feedback messages
inline constexpr std::size_t kMaxIdList = 200;        // roleIds, tagIds, project ids of a reorder

// Number of code points, or nothing when the text is not valid UTF-8.
std::optional<std::size_t> utf8Length(std::string_view text);
// Trims Unicode white space (ASCII blanks, no-break space, the U+2000 spaces, ideographic space...) at both ends.
std::string_view trimSpace(std::string_view text);
// The first maxChars code points of valid UTF-8 text.
std::string_view utf8Prefix(std::string_view text, std::size_t maxChars);

enum class Blank { Refuse, Allow };

// A title or name: valid UTF-8, trimmed, at most maxChars; an empty result is refused unless allowed.
Result<std::string> requireTitle(std::string_view text, std::string_view field, std::size_t maxChars = kMaxTitle,
                                 Blank blank = Blank::Refuse);
// A long Markdown text: valid UTF-8 and at most maxChars. Kept as written (not trimmed), except that a text
// of blanks only is stored as null, like an empty one.
Result<std::optional<std::string>> optionalMarkdown(std::optional<std::string_view> text, std::string_view field,
                                                    std::size_t maxChars = kMaxMarkdown);

// An integer within [lo, hi].
Result<std::int64_t> requireRange(std::int64_t value, std::int64_t lo, std::int64_t hi, std::string_view field);

// A UUID in its 8-4-4-4-12 hexadecimal form, returned in lower case.
Result<std::string> requireUuid(std::string_view text, std::string_view field);

}  // namespace orbela::domain
