/*
 * Wires the bridge, event hub and resource table into one host and attaches services to them.
 * HostBuilder only stores factories and a setup step; build creates the host and adds the services
 * in registration order, and run_setup is a separate later call on that host. The host keeps
 * references to the context and the platform, so both must outlive it.
 */
#include "app/host.hpp"

#include "bridge/page_scripts.hpp"

namespace orbela::app {

Host::Host(const GeneratedContext& context, services::HostPlatform& platform)
    : context_(context),
      platform_(platform),
      deliver_([&platform](std::string_view label, std::uint64_t id, const boost::json::value& payload) {
        platform.deliver(label, id, payload);
      }),
      bridge_(context.permissions, context.config.trusted_origins()),
      events_(deliver_) {
  // Added before any service is attached, which keeps the bridge script first in the list.
  page_scripts_.push_back(bridge::host_bridge_script);
  events_.register_commands(bridge_);
  resources_.register_commands(bridge_);
}

void Host::add_service(std::unique_ptr<services::HostService> service) {
  services::ServiceContext ctx{context_.config, bridge_,  events_,      resources_,
                               deliver_,        platform_, page_scripts_};
  // Attached before it is stored, so a service whose attach throws never receives URLs.
  service->attach(ctx);
  services_.push_back(std::move(service));
}

void Host::open_urls(const std::vector<std::string>& urls) {
  for (auto& service : services_) service->on_open_urls(urls);
}

HostBuilder& HostBuilder::register_service(ServiceFactory factory) {
  factories_.push_back(std::move(factory));
  return *this;
}

HostBuilder& HostBuilder::setup(SetupStep step) {
  setup_ = std::move(step);
  return *this;
}

std::unique_ptr<Host> HostBuilder::build(const GeneratedContext& context, services::HostPlatform& platform) const {
  auto host = std::make_unique<Host>(context, platform);
  for (const auto& factory : factories_) host->add_service(factory(context));
  return host;
}

std::expected<void, std::string> HostBuilder::run_setup(Host& host) const {
  // A missing step counts as success; calling an empty std::function would throw.
  if (!setup_) return {};
  return setup_(host);
}

}  // namespace orbela::app
