#include "services/process_control.hpp"

namespace orbela::services {

void ProcessControl::attach(ServiceContext& ctx) {
  HostPlatform& platform = ctx.platform;
  ctx.bridge.add_command("process.restart", [&platform](const bridge::Invocation&, bridge::Reply reply) {
    // Answer first: the page learns that the restart is under way before the process ends.
    reply(nullptr);
    platform.restart();
  });
}

}  // namespace orbela::services
