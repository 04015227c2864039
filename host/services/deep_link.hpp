#pragma once

#include <string>
#include <vector>

#include "services/host_service.hpp"

namespace orbela::services {

inline constexpr std::string_view kNewUrlEvent = "deep-link:new-url";

// Receives the application's own URLs from the operating system: keeps the last set as the current
// URLs and emits it to the pages as the "new URL" event.
class DeepLinkReceiver final : public HostService {
 public:
  explicit DeepLinkReceiver(std::vector<std::string> schemes) : schemes_(std::move(schemes)) {}
  std::string_view name() const override { return "deep-link"; }
  void attach(ServiceContext& context) override;
  void on_open_urls(const std::vector<std::string>& urls) override;

  // The URLs among `urls` on one of the configured schemes (compared without regard to case).
  std::vector<std::string> accepted(const std::vector<std::string>& urls) const;
  const std::vector<std::string>& current() const { return current_; }

 private:
  std::vector<std::string> schemes_;
  std::vector<std::string> current_;
  bridge::EventHub* events_ = nullptr;
};

}  // namespace orbela::services
