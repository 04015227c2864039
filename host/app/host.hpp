#pragma once
// The platform-neutral host: the bridge, the event channel, resources and the registered services.

#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/context.hpp"
#include "bridge/bridge.hpp"
#include "bridge/event_hub.hpp"
#include "bridge/resource_table.hpp"
#include "services/host_service.hpp"

namespace orbela::app {

class Host {
 public:
  Host(const GeneratedContext& context, services::HostPlatform& platform);
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  void add_service(std::unique_ptr<services::HostService> service);
  // The operating system opened the application with these URLs.
  void open_urls(const std::vector<std::string>& urls);
  // The page in this window went away; its callbacks are gone with it.
  void page_unloaded(std::string_view window_label) { events_.forget_window(window_label); }

  const GeneratedContext& context() const { return context_; }
  const bridge::Bridge& bridge() const { return bridge_; }
  bridge::EventHub& events() { return events_; }
  bridge::ResourceTable& resources() { return resources_; }
  // The scripts every page gets before its own: the bridge first, then those of the services.
  const std::vector<std::string_view>& page_scripts() const { return page_scripts_; }

 private:
  const GeneratedContext& context_;
  services::HostPlatform& platform_;
  bridge::Deliver deliver_;
  bridge::Bridge bridge_;
  bridge::EventHub events_;
  bridge::ResourceTable resources_;
  std::vector<std::string_view> page_scripts_;
  std::vector<std::unique_ptr<services::HostService>> services_;
};

using ServiceFactory = std::function<std::unique_ptr<services::HostService>(const GeneratedContext&)>;
using SetupStep = std::function<std::expected<void, std::string>(Host&)>;

// Collects the host services in registration order and the setup step; the backend builds the
// host from it once the application exists.
class HostBuilder {
 public:
  HostBuilder& register_service(ServiceFactory factory);
  HostBuilder& setup(SetupStep step);

  std::unique_ptr<Host> build(const GeneratedContext& context, services::HostPlatform& platform) const;
  std::expected<void, std::string> run_setup(Host& host) const;

 private:
  std::vector<ServiceFactory> factories_;
  SetupStep setup_;
};

}  // namespace orbela::app
