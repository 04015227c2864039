#pragma once

#include "assets/asset_table.hpp"
#include "config/host_config.hpp"
#include "config/permissions.hpp"

namespace orbela::app {

// What the host is built from: its configuration, the operations granted to the interface and the
// embedded assets.
struct GeneratedContext {
  config::HostConfig config;
  config::PermissionSet permissions;
  const assets::AssetTable* assets;
};

GeneratedContext build_generated_context(const assets::AssetTable& assets);

}  // namespace orbela::app
