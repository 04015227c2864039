#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "assets/asset_table.hpp"

namespace orbela::platform::gtk {

// Serves the asset table on `scheme://host/...`, registered as a secure, CORS-enabled scheme.
// The table must outlive the web context.
void register_asset_scheme(WebKitWebContext* context, const std::string& scheme, const std::string& host,
                           const assets::AssetTable& table);

}  // namespace orbela::platform::gtk
