#pragma once

#include "services/host_service.hpp"

namespace orbela::services {

// The one window change the interface may make: bring its window to the front with focus.
class WindowControl final : public HostService {
 public:
  std::string_view name() const override { return "window"; }
  void attach(ServiceContext& context) override;
};

}  // namespace orbela::services
