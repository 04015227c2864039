#pragma once
// The update manifest that the endpoint serves, the platform keys this build looks up in it, and
// the endpoint address with its placeholders filled in.

#include <boost/json/value.hpp>

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "update/semver.hpp"

namespace orbela::update {

struct PlatformEntry {
  std::optional<std::string> url;
  std::optional<std::string> signature;
};

struct Manifest {
  Version version;
  std::string version_text;  // as the manifest wrote it
  std::optional<std::string> notes;
  std::optional<std::string> pub_date;  // RFC 3339
  std::optional<std::string> url;
  std::optional<std::string> signature;
  std::vector<std::pair<std::string, PlatformEntry>> platforms;
  boost::json::value raw;
};

// Reads and checks a manifest body: `version` is required and must be a semantic version;
// `pub_date`, when given, must be an RFC 3339 time; every member has its documented type.
std::expected<Manifest, std::string> parse_manifest(std::string_view body);

bool is_rfc3339(std::string_view text);

// What this build is: the os word, the processor word and the bundle type of its application folder.
struct Target {
  std::string os;
  std::string arch;
  std::string bundle_type;
  // With the bundle type first, then without it: "linux-x86_64-dir", "linux-x86_64".
  std::vector<std::string> platform_keys() const;
};

// The target this executable was built for.
Target build_target();
// "x86", "x86_64", "arm" or "aarch64" for a compiler's machine name (uname -m, GNU triplet head).
std::optional<std::string> processor_word(std::string_view machine);

struct Download {
  std::string url;
  std::string signature;  // Base64 of the minisign signature file
};

// The top-level url and signature when url is given; else the first platform key whose entry has both.
std::expected<Download, std::string> choose_download(const Manifest& manifest, const Target& target);

// Replaces "{{current_version}}", "{{target}}", "{{arch}}" and "{{bundle_type}}" wherever they occur,
// written plainly or percent-encoded.
std::string endpoint_url(std::string_view endpoint, std::string_view current_version, const Target& target);

}  // namespace orbela::update
