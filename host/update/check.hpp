#pragma once
// The update check: ask each endpoint in order for the manifest and decide whether it offers a
// version above the running one, and which archive this platform would get.

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "update/http.hpp"
#include "update/manifest.hpp"

namespace orbela::update {

struct FoundUpdate {
  Manifest manifest;
  Download download;
};

using Fetch = std::function<std::expected<HttpResponse, std::string>(const std::string& url)>;

// None when the endpoint answers 204 or offers a version that is not above `current_version`.
std::expected<std::optional<FoundUpdate>, std::string> check_endpoints(const std::vector<std::string>& endpoints,
                                                                       const std::string& current_version,
                                                                       const Target& target, const Fetch& fetch);

}  // namespace orbela::update
