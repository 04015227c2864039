#pragma once

#include <string>
#include <vector>

#include "bridge/bridge.hpp"
#include "bridge/event_hub.hpp"
#include "bridge/resource_table.hpp"
#include "config/host_config.hpp"
#include "services/host_platform.hpp"

namespace orbela::services {

// What a service gets when it is attached to the running host.
struct ServiceContext {
  const config::HostConfig& config;
  bridge::Bridge& bridge;
  bridge::EventHub& events;
  bridge::ResourceTable& resources;
  bridge::Deliver deliver;
  HostPlatform& platform;
  std::vector<std::string_view>& page_scripts;  // injected, in order, before the page's own scripts
};

class HostService {
 public:
  virtual ~HostService() = default;
  virtual std::string_view name() const = 0;
  // Registers the service's operations and page scripts.
  virtual void attach(ServiceContext& context) = 0;
  // The operating system opened the application with these URLs (at launch or while running).
  virtual void on_open_urls(const std::vector<std::string>& /*urls*/) {}
};

}  // namespace orbela::services
