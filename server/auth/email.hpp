// The account-name rules shared with the sign-up screen: trimming, the e-mail shape, the comparison key and the
// password minimum. Lengths are counted the way the browser counts them (UTF-16 code units), so that the service
// never refuses what the screen accepted.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orbela::auth {

inline constexpr std::size_t kMinPasswordLength = 8;

// Removes leading and trailing white space (ASCII and Unicode spaces, line and paragraph separators, BOM).
std::string trim(std::string_view text);

// After trimming: one or more characters other than white space and "@", then "@", then one or more such
// characters, then ".", then two or more such characters, and nothing else. Invalid UTF-8 is refused.
bool is_valid_email(std::string_view trimmed);

// The key two addresses are compared by: trimmed, with ASCII letters lower-cased.
std::string username_key(std::string_view username);

// Length in UTF-16 code units; invalid UTF-8 bytes count one each.
std::size_t utf16_length(std::string_view text);

}  // namespace orbela::auth
