#pragma once

#include "bridge/resource_table.hpp"
#include "services/host_service.hpp"

namespace orbela::services {

// An image the page holds by resource id: RGBA pixels and their size.
struct ImageResource final : bridge::Resource {
  Image image;
  explicit ImageResource(Image i) : image(std::move(i)) {}
};

// Images from RGBA data, from encoded bytes or from a file (decoded by the platform), read back as RGBA and size.
class Images final : public HostService {
 public:
  std::string_view name() const override { return "image"; }
  void attach(ServiceContext& context) override;
};

inline constexpr std::size_t kMaxImageBytes = 64u << 20;
inline constexpr std::uint32_t kMaxImageSide = 16384;

// A byte list argument: an array of whole numbers from 0 to 255.
std::expected<std::vector<std::uint8_t>, bridge::BridgeError> bytes_arg(const boost::json::object& args,
                                                                        std::string_view name);
// Checks an image's size against its data.
std::expected<void, std::string> check_image(const Image& image);

}  // namespace orbela::services
