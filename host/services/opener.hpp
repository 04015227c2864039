#pragma once

#include "services/host_service.hpp"

namespace orbela::services {

// Opens web, mail and telephone addresses with the desktop's default handler (the permission set
// limits the addresses), shows files in the file manager, and optionally sends qualifying link clicks there instead of the web view.
class UrlOpener final : public HostService {
 public:
  explicit UrlOpener(bool intercept_link_clicks) : intercept_link_clicks_(intercept_link_clicks) {}
  std::string_view name() const override { return "opener"; }
  void attach(ServiceContext& context) override;

 private:
  bool intercept_link_clicks_;
};

}  // namespace orbela::services
