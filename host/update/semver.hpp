#pragma once
// Semantic versions (major.minor.patch[-pre-release][+build]) and their order.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace orbela::update {

struct Version {
  std::uint64_t major = 0, minor = 0, patch = 0;
  std::vector<std::string> pre_release;  // dot-separated identifiers; empty for a release
  std::vector<std::string> build;        // build metadata identifiers

  std::string text() const;
};

// Leading "v" characters are ignored ("v1.2.3" is 1.2.3).
std::expected<Version, std::string> parse_version(std::string_view text);

// Major, minor and patch numerically; then the pre-release part (a version with one is lower than
// the same version without); then the build metadata, compared the same way.
int compare(const Version& a, const Version& b);

}  // namespace orbela::update
