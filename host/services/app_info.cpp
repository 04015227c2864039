/*
 * Registers the synchronous "app." commands on the bridge. Name, version and identifier come from
 * the host configuration, and the host version is asked of the platform on each call. The listener
 * commands check their arguments first, then add or remove a handler in the event hub under the
 * calling window's label.
 */
#include "services/app_info.hpp"

namespace orbela::services {

void AppInfo::attach(ServiceContext& ctx) {
  // The commands keep references to the configuration, the platform and the event hub after attach
  // has returned, so these objects must outlive the registered commands.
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
  // Application-level listeners live on the event channel: {event, handler} as with event.listen.
  bridge::EventHub& events = ctx.events;
  // Shared argument check: the first failure is returned and the hub stays untouched. Both
  // commands capture it by copy, since this local is gone once attach returns.
  auto listener = [](const bridge::Invocation& inv) -> std::expected<std::pair<std::string, std::uint64_t>, bridge::BridgeError> {
    auto event = bridge::string_arg(inv.args, "event");
    if (!event) return std::unexpected(event.error());
    if (!bridge::EventHub::is_valid_event_name(*event))
      return bridge::fail(bridge::ErrorKind::Invalid, "invalid event name \"" + *event + "\"");
    auto handler = bridge::id_arg(inv.args, "handler");
    if (!handler) return std::unexpected(handler.error());
    return std::pair{*event, *handler};
  };
  ctx.bridge.add_sync_command("app.registerListener", [&events, listener](const bridge::Invocation& inv) -> bridge::Result {
    auto l = listener(inv);
    if (!l) return std::unexpected(l.error());
    events.listen(inv.caller.window_label, l->first, l->second);
    // The page gets back the handler id it passed in.
    return l->second;
  });
  ctx.bridge.add_sync_command("app.removeListener", [&events, listener](const bridge::Invocation& inv) -> bridge::Result {
    auto l = listener(inv);
    if (!l) return std::unexpected(l.error());
    // Removal takes the same window label, event and handler as the registration.
    events.unlisten(inv.caller.window_label, l->first, l->second);
    return nullptr;
  });
  ctx.bridge.add_sync_command("app.supportsMultipleWindows",
                              [](const bridge::Invocation&) -> bridge::Result { return false; });
}

}  // namespace orbela::services
