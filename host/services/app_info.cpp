/*
 * Answers the page's questions about the application through synchronous bridge commands. Names
 * and version come from the configuration, the host version is asked of the platform on each call,
 * and the last two answers are constants.
 */
#include "services/app_info.hpp"

namespace orbela::services {

void AppInfo::attach(ServiceContext& ctx) {
  // The handlers capture these references rather than ctx, so the configuration and the platform
  // must live as long as the commands can be called.
  const config::HostConfig& config = ctx.config;
  HostPlatform& platform = ctx.platform;
  ctx.bridge.add_sync_command("app.getName", [&config](const bridge::Invocation&) -> bridge::Result {
    return boost::json::value(config.product_name);
  });
  ctx.bridge.add_sync_command("app.getVersion", [&config](const bridge::Invocation&) -> bridge::Result {
    return boost::json::value(config.version);
  });
  ctx.bridge.add_sync_command("app.getIdentifier", [&config](const bridge::Invocation&) -> bridge::Result {
    return boost::json::value(config.identifier);
  });
  ctx.bridge.add_sync_command("app.getHostVersion", [&platform](const bridge::Invocation&) -> bridge::Result {
    return boost::json::value(platform.host_version());
  });
  // This build is a plain executable installed into a prefix, not a platform bundle.
  ctx.bridge.add_sync_command("app.getBundleType",
                              [](const bridge::Invocation&) -> bridge::Result { return nullptr; });
  ctx.bridge.add_sync_command("app.supportsMultipleWindows",
                              [](const bridge::Invocation&) -> bridge::Result { return false; });
}

}  // namespace orbela::services
