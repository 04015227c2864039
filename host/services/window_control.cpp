/*
 * Registers a synchronous command that focuses the calling window; the label comes from the
 * caller's identity, not from arguments in the message.
 */
#include "services/window_control.hpp"

namespace orbela::services {

void WindowControl::attach(ServiceContext& ctx) {
  HostPlatform& platform = ctx.platform;
  ctx.bridge.add_sync_command("window.setFocus", [&platform](const bridge::Invocation& inv) -> bridge::Result {
    if (auto done = platform.focus_window(inv.caller.window_label); !done)
      return bridge::fail(bridge::ErrorKind::Failed, done.error());
    return nullptr;
  });
}

}  // namespace orbela::services
