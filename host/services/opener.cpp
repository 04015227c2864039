/*
 * Connects the page to the platform's URL handler through one bridge command and, when asked to,
 * queues the script that intercepts link clicks.
 */
#include "services/opener.hpp"

#include "bridge/page_scripts.hpp"

namespace orbela::services {

void UrlOpener::attach(ServiceContext& ctx) {
  HostPlatform& platform = ctx.platform;
  ctx.bridge.add_command("opener.openUrl", [&platform](const bridge::Invocation& inv, bridge::Reply reply) {
    auto url = bridge::string_arg(inv.args, "url");
    if (!url) return reply(std::unexpected(url.error()));
    // The lambda holds its own copy of `reply`, since `done` may run after this handler has
    // returned.
    platform.open_url(*url, [reply](std::expected<void, std::string> done) {
      if (done) reply(nullptr);
      else reply(bridge::fail(bridge::ErrorKind::Failed, done.error()));
    });
  });
  if (intercept_link_clicks_) ctx.page_scripts.push_back(bridge::link_interception_script);
}

}  // namespace orbela::services
