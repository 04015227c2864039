/*
 * Hands addresses and file paths from the page to the platform and answers when the platform
 * reports back. The address is passed on without a check here; the path must be absolute and
 * exist. If asked to, it also adds the script that intercepts link clicks to the page's scripts.
 */
#include "services/opener.hpp"

#include <filesystem>

#include "bridge/page_scripts.hpp"

namespace orbela::services {

void UrlOpener::attach(ServiceContext& ctx) {
  HostPlatform& platform = ctx.platform;
  ctx.bridge.add_command("opener.openUrl", [&platform](const bridge::Invocation& inv, bridge::Reply reply) {
    auto url = bridge::string_arg(inv.args, "url");
    if (!url) return reply(std::unexpected(url.error()));
    // The callback takes its own copy of reply, since it may run after this handler has returned.
    platform.open_url(*url, [reply](std::expected<void, std::string> done) {
      if (done) reply(nullptr);
      else reply(bridge::fail(bridge::ErrorKind::Failed, done.error()));
    });
  });
  ctx.bridge.add_command("opener.revealItemInDir", [&platform](const bridge::Invocation& inv, bridge::Reply reply) {
    auto path = bridge::string_arg(inv.args, "path");
    if (!path) return reply(std::unexpected(path.error()));
    if (!path->starts_with('/') || path->find('\0') != std::string::npos)
      return reply(bridge::fail(bridge::ErrorKind::Invalid, "reveal needs an absolute path, not \"" + *path + "\""));
    std::error_code ec;
    // Looks at the path itself without following a link, so a symbolic link whose target is gone
    // can still be revealed.
    if (!std::filesystem::exists(std::filesystem::symlink_status(*path, ec)))
      return reply(bridge::fail(bridge::ErrorKind::Failed, "cannot reveal \"" + *path + "\": there is no such file"));
    platform.reveal_item(*path, [reply, p = *path](std::expected<void, std::string> done) {
      if (done) reply(nullptr);
      else reply(bridge::fail(bridge::ErrorKind::Failed, "cannot reveal \"" + p + "\": " + done.error()));
    });
  });
  if (intercept_link_clicks_) ctx.page_scripts.push_back(bridge::link_interception_script);
}

}  // namespace orbela::services
