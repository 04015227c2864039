#pragma once
// What the host is configured with. Everything here is fixed at build time.

#include <optional>
#include <string>
#include <vector>

namespace orbela::config {

struct WindowConfig {
  std::string label = "main";
  std::string title = "Orbela";
  int width = 1200;   // inner size, logical pixels
  int height = 800;
};

struct UpdaterConfig {
  std::vector<std::string> endpoints;  // HTTPS URLs with {{target}}, {{arch}}, ... placeholders
  std::string pubkey;                  // Base64 of a minisign public-key file; empty: updates are off
  std::optional<std::string> ca_file;  // test builds only: the one CA trusted for the update host
};

struct HostConfig {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::string asset_scheme = "app";
  std::string asset_host = "orbela";
  std::optional<std::string> dev_server_url;  // development builds only
  std::vector<std::string> deep_link_schemes = {"orbela"};
  UpdaterConfig updater;
  WindowConfig main_window;

  std::string asset_origin() const { return asset_scheme + "://" + asset_host; }
  // The address the main window opens: the entry page, or the development server.
  std::string start_url() const;
  // The origins whose pages may use the bridge.
  std::vector<std::string> trusted_origins() const;
};

HostConfig host_config_from_build_settings();

// "scheme://host[:port]" of an absolute URL, lower-cased scheme and host; empty when the URL has no authority.
std::string origin_of(std::string_view url);

}  // namespace orbela::config
