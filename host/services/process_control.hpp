#pragma once

#include "services/host_service.hpp"

namespace orbela::services {

// Restart the application. Ending the process is not offered.
class ProcessControl final : public HostService {
 public:
  std::string_view name() const override { return "process"; }
  void attach(ServiceContext& context) override;
};

}  // namespace orbela::services
