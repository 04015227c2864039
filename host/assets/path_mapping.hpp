#pragma once
// How a request on the asset scheme finds its asset and the type it is served with.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "assets/asset_table.hpp"

namespace orbela::assets {

// The request path as the lookup sees it: one trailing "/" dropped, percent-decoded (lossy UTF-8),
// "index.html" when empty, otherwise without its leading "/".
std::string normalize_request_path(std::string_view request_path);

// The first existing key among: path, path + ".html", path + "/index.html", "index.html" (each with a
// leading "/"); nullptr only when the table has no entry page.
const AssetEntry* resolve_asset(const AssetTable& table, std::string_view normalized_path);

struct ServedAsset {
  std::string key;                 // the asset that answered
  std::string_view content_type;
  std::vector<std::uint8_t> body;  // decompressed bytes
};

struct ServeError {
  enum class Kind { NotFound, Corrupt } kind;
  std::string message;
};

// Answers one request path: mapping, full decompression, content type from the bytes and the
// normalized request path. Only this request fails when its asset is corrupt.
std::expected<ServedAsset, ServeError> serve(const AssetTable& table, std::string_view request_path);

}  // namespace orbela::assets
