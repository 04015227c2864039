#include "services/images.hpp"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <fstream>
#include <limits>

namespace orbela::services {

namespace json = boost::json;
using bridge::ErrorKind;
using bridge::fail;

std::expected<std::vector<std::uint8_t>, bridge::BridgeError> bytes_arg(const json::object& args, std::string_view name) {
  const json::value* v = args.if_contains(name);
  if (!v || !v->is_array()) return fail(ErrorKind::Invalid, "missing byte list argument \"" + std::string(name) + "\"");
  const json::array& a = v->get_array();
  if (a.size() > kMaxImageBytes) return fail(ErrorKind::Invalid, "\"" + std::string(name) + "\" is too large");
  std::vector<std::uint8_t> out;
  out.reserve(a.size());
  for (const json::value& b : a) {
    std::int64_t n = -1;
    if (b.is_int64()) n = b.get_int64();
    else if (b.is_uint64() && b.get_uint64() <= 255) n = static_cast<std::int64_t>(b.get_uint64());
    else if (b.is_double() && b.get_double() == static_cast<double>(static_cast<std::int64_t>(b.get_double())))
      n = static_cast<std::int64_t>(b.get_double());
    if (n < 0 || n > 255) return fail(ErrorKind::Invalid, "\"" + std::string(name) + "\" holds bytes 0 to 255 only");
    out.push_back(static_cast<std::uint8_t>(n));
  }
  return out;
}

std::expected<void, std::string> check_image(const Image& image) {
  if (image.width == 0 || image.height == 0 || image.width > kMaxImageSide || image.height > kMaxImageSide)
    return std::unexpected("an image is 1 to " + std::to_string(kMaxImageSide) + " pixels wide and high, not " +
                           std::to_string(image.width) + " × " + std::to_string(image.height));
  if (image.rgba.size() != std::size_t{image.width} * image.height * 4)
    return std::unexpected("a " + std::to_string(image.width) + " × " + std::to_string(image.height) +
                           " image has " + std::to_string(std::size_t{image.width} * image.height * 4) +
                           " bytes of RGBA data, not " + std::to_string(image.rgba.size()));
  return {};
}

namespace {

std::expected<std::uint32_t, bridge::BridgeError> side_arg(const json::object& args, std::string_view name) {
  auto n = bridge::id_arg(args, name);
  if (!n || *n == 0 || *n > kMaxImageSide)
    return fail(ErrorKind::Invalid, "\"" + std::string(name) + "\" is a whole number from 1 to " + std::to_string(kMaxImageSide));
  return static_cast<std::uint32_t>(*n);
}

}  // namespace

void Images::attach(ServiceContext& ctx) {
  HostPlatform& platform = ctx.platform;
  bridge::ResourceTable& resources = ctx.resources;
  auto keep = [&resources](Image image) -> bridge::Result {
    if (auto ok = check_image(image); !ok) return fail(ErrorKind::Failed, ok.error());
    return json::value(resources.add(std::make_unique<ImageResource>(std::move(image))));
  };
  auto image_of = [&resources](const json::object& args) -> std::expected<const Image*, bridge::BridgeError> {
    auto rid = bridge::id_arg(args, "rid");
    if (!rid) return std::unexpected(rid.error());
    auto* r = *rid <= std::numeric_limits<std::uint32_t>::max()
                  ? resources.get_as<ImageResource>(static_cast<std::uint32_t>(*rid))
                  : nullptr;
    if (!r) return fail(ErrorKind::Invalid, "no image with id " + std::to_string(*rid));
    return &r->image;
  };

  ctx.bridge.add_sync_command("image.new", [keep](const bridge::Invocation& inv) -> bridge::Result {
    auto rgba = bytes_arg(inv.args, "rgba");
    if (!rgba) return std::unexpected(rgba.error());
    auto width = side_arg(inv.args, "width");
    if (!width) return std::unexpected(width.error());
    auto height = side_arg(inv.args, "height");
    if (!height) return std::unexpected(height.error());
    Image image{*width, *height, std::move(*rgba)};
    if (auto ok = check_image(image); !ok) return fail(ErrorKind::Invalid, ok.error());
    return keep(std::move(image));
  });
  ctx.bridge.add_sync_command("image.fromBytes", [&platform, keep](const bridge::Invocation& inv) -> bridge::Result {
    auto bytes = bytes_arg(inv.args, "bytes");
    if (!bytes) return std::unexpected(bytes.error());
    auto image = platform.decode_image(*bytes);
    if (!image) return fail(ErrorKind::Failed, "image.fromBytes: " + image.error());
    return keep(std::move(*image));
  });
  ctx.bridge.add_sync_command("image.fromPath", [&platform, keep](const bridge::Invocation& inv) -> bridge::Result {
    auto path = bridge::string_arg(inv.args, "path");
    if (!path) return std::unexpected(path.error());
    if (!path->starts_with('/') || path->find('\0') != std::string::npos)
      return fail(ErrorKind::Invalid, "image.fromPath needs an absolute path, not \"" + *path + "\"");
    std::ifstream in(*path, std::ios::binary);
    if (!in) return fail(ErrorKind::Failed, "image.fromPath: cannot read \"" + *path + "\"");
    std::vector<std::uint8_t> bytes;
    char buffer[65536];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
      bytes.insert(bytes.end(), buffer, buffer + in.gcount());
      if (bytes.size() > kMaxImageBytes) return fail(ErrorKind::Failed, "image.fromPath: \"" + *path + "\" is too large");
    }
    auto image = platform.decode_image(bytes);
    if (!image) return fail(ErrorKind::Failed, "image.fromPath: " + image.error());
    return keep(std::move(*image));
  });
  ctx.bridge.add_sync_command("image.rgba", [image_of](const bridge::Invocation& inv) -> bridge::Result {
    auto image = image_of(inv.args);
    if (!image) return std::unexpected(image.error());
    json::array out;
    out.reserve((*image)->rgba.size());
    for (std::uint8_t b : (*image)->rgba) out.push_back(b);
    return out;
  });
  ctx.bridge.add_sync_command("image.size", [image_of](const bridge::Invocation& inv) -> bridge::Result {
    auto image = image_of(inv.args);
    if (!image) return std::unexpected(image.error());
    return json::object{{"width", (*image)->width}, {"height", (*image)->height}};
  });
}

}  // namespace orbela::services
