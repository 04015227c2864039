/*
 * Gathers the build's configuration, the interface's permissions and a borrowed asset table, which
 * must outlive the result.
 */
#include "app/context.hpp"

namespace orbela::app {

GeneratedContext build_generated_context(const assets::AssetTable& assets) {
  return GeneratedContext{config::host_config_from_build_settings(), config::PermissionSet::granted_to_interface(),
                          &assets};
}

}  // namespace orbela::app
