/*
 * Filters URLs handed over by the system down to the configured schemes, remembers the last
 * accepted set and announces it. A page can either listen for the event or ask for the set later,
 * so URLs that arrive before it listens are not lost to it.
 */
#include "services/deep_link.hpp"

#include <boost/json/value_from.hpp>

#include <algorithm>

namespace orbela::services {

namespace {
bool iequals(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}
}  // namespace

std::vector<std::string> DeepLinkReceiver::accepted(const std::vector<std::string>& urls) const {
  std::vector<std::string> out;
  for (const std::string& url : urls) {
    const auto colon = url.find(':');
    // No colon, or one at position 0, means there is no scheme to compare.
    if (colon == std::string::npos || colon == 0) continue;
    const std::string_view scheme(url.data(), colon);
    if (std::any_of(schemes_.begin(), schemes_.end(), [&](const std::string& s) { return iequals(s, scheme); }))
      out.push_back(url);
  }
  return out;
}

void DeepLinkReceiver::attach(ServiceContext& ctx) {
  events_ = &ctx.events;
  ctx.bridge.add_sync_command("deepLink.getCurrent", [this](const bridge::Invocation&) -> bridge::Result {
    if (current_.empty()) return nullptr;
    return boost::json::value_from(current_);
  });
}

void DeepLinkReceiver::on_open_urls(const std::vector<std::string>& urls) {
  auto mine = accepted(urls);
  // A batch with nothing accepted leaves the earlier URLs in place and emits nothing.
  if (mine.empty()) return;
  current_ = std::move(mine);
  // Before attach there is no event hub, so the URLs are only stored.
  if (events_) events_->emit(kNewUrlEvent, boost::json::value_from(current_));
}

}  // namespace orbela::services
