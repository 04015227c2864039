// Names of roles, projects and tags are unique per user among live records, compared trimmed and without
// regard to case. The comparison key folds the case of Latin (with its accented letters), Greek and Cyrillic,
// and writes a letter followed by a combining accent the same way as the precomposed letter, so that
// "Работа", " РАБОТА " and "Città" / "CITTÀ" (composed or not) each give one key.
#pragma once

#include <string>
#include <string_view>

#include "domain/error.hpp"

namespace orbela::domain {

// The comparison key of a name (UTF-8 in, UTF-8 out). Store it beside the name under a unique index.
std::string nameKey(std::string_view name);

struct Name {
  std::string text;  // trimmed, as the user wrote it
  std::string key;   // nameKey(text)
};
// A name as written by a client: valid UTF-8, trimmed, not empty, at most kMaxTitle characters.
Result<Name> requireName(std::string_view text, std::string_view field);

}  // namespace orbela::domain
