#pragma once

#include "services/host_service.hpp"

namespace orbela::services {

// Product name, version, identifier and what the host itself is.
class AppInfo final : public HostService {
 public:
  std::string_view name() const override { return "app"; }
  void attach(ServiceContext& context) override;
};

}  // namespace orbela::services
