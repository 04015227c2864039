#pragma once

#include <boost/json/value.hpp>

#include "services/host_service.hpp"

namespace orbela::services {

// The window's read side (title, geometry, monitors, state), the one change the interface may make
// (bring its window to the front with focus), the host's maximise and developer-tools toggles, and the
// web view's bounds.
class WindowControl final : public HostService {
 public:
  std::string_view name() const override { return "window"; }
  void attach(ServiceContext& context) override;
};

boost::json::value monitor_json(const MonitorInfo& monitor);

// The index of the monitor containing the point (physical pixels), if any.
std::optional<std::size_t> monitor_at(const std::vector<MonitorInfo>& monitors, Point point);

}  // namespace orbela::services
