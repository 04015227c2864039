/*
 * Fills the host configuration from build settings and derives the start address and the trusted
 * origins from it. A development server address affects both: it replaces the start address, but
 * its origin is added beside the asset origin.
 */
#include "config/host_config.hpp"

#include <algorithm>
#include <cstdlib>

#include "config/build_settings.hpp"

namespace orbela::config {

std::string HostConfig::start_url() const {
  if (dev_server_url) return *dev_server_url;
  // The root path is answered with the entry page, and the interface's router sees "/".
  return asset_origin() + "/";
}

std::vector<std::string> HostConfig::trusted_origins() const {
  std::vector<std::string> origins{asset_origin()};
  if (dev_server_url) origins.push_back(origin_of(*dev_server_url));
  return origins;
}

HostConfig host_config_from_build_settings() {
  HostConfig c;
  c.product_name = build::product_name;
  c.version = build::version();
  c.identifier = build::bundle_identifier;
  c.main_window.title = c.product_name;
  c.updater.endpoints = {"https://" + std::string(build::update_host) + "/latest/{{target}}-{{arch}}.json"};
  c.updater.pubkey = build::update_public_key;
  // With the flag off, the environment is not consulted. With it on, each variable replaces its
  // setting only when present and non-empty.
  if constexpr (build::update_test_settings) {
    if (const char* endpoint = std::getenv("ORBELA_TEST_UPDATE_ENDPOINT"); endpoint && *endpoint) c.updater.endpoints = {endpoint};
    if (const char* key = std::getenv("ORBELA_TEST_UPDATE_PUBKEY"); key && *key) c.updater.pubkey = key;
    if (const char* ca = std::getenv("ORBELA_TEST_UPDATE_CA"); ca && *ca) c.updater.ca_file = ca;
  }
  if (build::use_dev_server) c.dev_server_url = std::string(build::dev_server_url);
  return c;
}

std::string origin_of(std::string_view url) {
  const auto colon = url.find(':');
  // "about:blank" stops here, since "bl" follows its colon instead of "//".
  if (colon == std::string_view::npos || url.substr(colon + 1, 2) != "//") return {};
  std::string scheme(url.substr(0, colon));
  std::string_view rest = url.substr(colon + 3);
  // Without a path, query or fragment, end is npos and the whole rest is taken. Cutting here first
  // keeps an "@" in the path out of the next step.
  const auto end = rest.find_first_of("/?#");
  std::string authority(rest.substr(0, end));
  if (const auto at = authority.rfind('@'); at != std::string::npos) authority.erase(0, at + 1);
  if (authority.empty()) return {};
  auto lower = [](std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
  };
  return lower(scheme) + "://" + lower(authority);
}

}  // namespace orbela::config
