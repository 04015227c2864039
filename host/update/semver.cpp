/*
 * Turns version text into numbers and identifier lists, and orders two parsed versions. The parser
 * cuts the text from the right, first the build metadata, then the pre-release part, and reads the
 * three numbers from what remains. The comparison goes the other way, from the major number down
 * to the build metadata, and the first difference decides. Parse failures come back as message
 * text in the expected value.
 */
#include "update/semver.hpp"

#include <algorithm>
#include <charconv>

namespace orbela::update {

namespace {

// False for an empty string, so the missing number in "1..3" is refused as not a number.
bool all_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::expected<std::uint64_t, std::string> number(std::string_view s, std::string_view what) {
  if (!all_digits(s)) return std::unexpected("the " + std::string(what) + " version is not a number");
  // A single "0" passes; "01" does not.
  if (s.size() > 1 && s[0] == '0') return std::unexpected("the " + std::string(what) + " version has a leading zero");
  std::uint64_t n = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  // Only digits get this far, so what fails here is a value above 18446744073709551615.
  if (ec != std::errc() || end != s.data() + s.size())
    return std::unexpected("the " + std::string(what) + " version is too large");
  return n;
}

// Splits at dots and checks each piece. With numeric_rules off, as for build metadata, "001" is
// allowed.
std::expected<std::vector<std::string>, std::string> identifiers(std::string_view s, bool numeric_rules,
                                                                 std::string_view what) {
  std::vector<std::string> out;
  for (std::size_t start = 0;;) {
    const auto dot = s.find('.', start);
    const std::string_view id = s.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    if (id.empty()) return std::unexpected("an empty " + std::string(what) + " identifier");
    for (char c : id)
      if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-'))
        return std::unexpected("a " + std::string(what) + " identifier holds \"" + std::string(1, c) + "\"");
    if (numeric_rules && all_digits(id) && id.size() > 1 && id[0] == '0')
      return std::unexpected("a numeric " + std::string(what) + " identifier has a leading zero");
    out.emplace_back(id);
    if (dot == std::string_view::npos) break;
    // After a trailing dot, start equals the size of the text; substr then gives an empty piece,
    // which the next turn refuses.
    start = dot + 1;
  }
  return out;
}

// Keeps the last digit, so "000" becomes "0" and not an empty string.
std::string_view without_leading_zeros(std::string_view s) {
  while (s.size() > 1 && s.front() == '0') s.remove_prefix(1);
  return s;
}

int compare_identifiers(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    const bool an = all_digits(a[i]), bn = all_digits(b[i]);
    if (an && bn) {
      // Digit strings compare like their numbers (build metadata may carry leading zeros).
      const std::string_view x = without_leading_zeros(a[i]), y = without_leading_zeros(b[i]);
      // Without leading zeros the longer digit string is the larger number, so "2" sorts before
      // "11" and no length can overflow an integer.
      if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
      if (const int c = x.compare(y); c != 0) return c < 0 ? -1 : 1;
    } else if (an != bn) {
      return an ? -1 : 1;  // numeric identifiers sort before alphanumeric ones
    } else if (const int c = a[i].compare(b[i]); c != 0) {
      return c < 0 ? -1 : 1;
    }
  }
  // All shared identifiers are equal, so the longer list is higher: "alpha" is below "alpha.1".
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

}  // namespace

std::string Version::text() const {
  std::string out = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
  auto join = [&out](char lead, const std::vector<std::string>& ids) {
    for (std::size_t i = 0; i < ids.size(); ++i) out += (i == 0 ? lead : '.') + ids[i];
  };
  join('-', pre_release);
  join('+', build);
  return out;
}

std::expected<Version, std::string> parse_version(std::string_view text) {
  while (!text.empty() && text.front() == 'v') text.remove_prefix(1);
  Version v;
  std::string_view core = text;
  // The "+" must be cut first: build identifiers may hold dashes, and "1.0.0+a-b" would otherwise
  // be split at the dash.
  if (const auto plus = core.find('+'); plus != std::string_view::npos) {
    auto build = identifiers(core.substr(plus + 1), false, "build");
    if (!build) return std::unexpected(build.error());
    v.build = std::move(*build);
    core = core.substr(0, plus);
  }
  // Only the first dash separates; in "1.0.0-a-b" the identifier is "a-b".
  if (const auto dash = core.find('-'); dash != std::string_view::npos) {
    auto pre = identifiers(core.substr(dash + 1), true, "pre-release");
    if (!pre) return std::unexpected(pre.error());
    v.pre_release = std::move(*pre);
    core = core.substr(0, dash);
  }
  const auto d1 = core.find('.');
  // Passes npos on when there is no first dot, since npos + 1 would wrap to 0 and search from the
  // start.
  const auto d2 = d1 == std::string_view::npos ? d1 : core.find('.', d1 + 1);
  if (d2 == std::string_view::npos || core.find('.', d2 + 1) != std::string_view::npos)
    return std::unexpected("\"" + std::string(text) + "\" is not a semantic version (major.minor.patch)");
  auto major = number(core.substr(0, d1), "major");
  auto minor = number(core.substr(d1 + 1, d2 - d1 - 1), "minor");
  auto patch = number(core.substr(d2 + 1), "patch");
  for (const auto* part : {&major, &minor, &patch})
    if (!*part) return std::unexpected("\"" + std::string(text) + "\": " + part->error());
  v.major = *major;
  v.minor = *minor;
  v.patch = *patch;
  return v;
}

int compare(const Version& a, const Version& b) {
  if (a.major != b.major) return a.major < b.major ? -1 : 1;
  if (a.minor != b.minor) return a.minor < b.minor ? -1 : 1;
  if (a.patch != b.patch) return a.patch < b.patch ? -1 : 1;
  // Decided before the lists are compared, because there an empty list would count as the lower
  // one.
  if (a.pre_release.empty() != b.pre_release.empty()) return a.pre_release.empty() ? 1 : -1;
  if (const int c = compare_identifiers(a.pre_release, b.pre_release); c != 0) return c;
  // Build metadata works the other way round: "0.1.8+build.2" is above "0.1.8".
  if (a.build.empty() != b.build.empty()) return a.build.empty() ? -1 : 1;
  return compare_identifiers(a.build, b.build);
}

}  // namespace orbela::update
