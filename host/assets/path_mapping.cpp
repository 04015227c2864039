/*
 * Answers a request path in four steps: normalize it, find the first matching table key,
 * decompress that entry, and choose a content type. A failed lookup or decompression comes back as
 * a ServeError value that names the path or key.
 */
#include "assets/path_mapping.hpp"

#include "assets/brotli.hpp"
#include "assets/content_type.hpp"
#include "assets/text.hpp"

namespace orbela::assets {

std::string normalize_request_path(std::string_view request_path) {
  // The slash goes before decoding, so an encoded "%2F" at the end survives as part of the name.
  if (request_path.ends_with('/')) request_path.remove_suffix(1);
  std::string path = percent_decode_lossy(request_path);
  if (path.empty()) return "index.html";
  if (path.front() == '/') path.erase(0, 1);
  return path;
}

const AssetEntry* resolve_asset(const AssetTable& table, std::string_view path) {
  const std::string base = "/" + std::string(path);
  for (const std::string& key : {base, base + ".html", base + "/index.html", std::string("/index.html")})
    if (const AssetEntry* entry = table.find(key)) return entry;
  return nullptr;
}

std::expected<ServedAsset, ServeError> serve(const AssetTable& table, std::string_view request_path) {
  const std::string path = normalize_request_path(request_path);
  const AssetEntry* entry = resolve_asset(table, path);
  if (!entry) return std::unexpected(ServeError{ServeError::Kind::NotFound, "asset not found: " + path});

  auto bytes = brotli_decompress({entry->compressed, entry->compressed_size});
  if (!bytes)
    return std::unexpected(ServeError{ServeError::Kind::Corrupt,
                                      "asset " + std::string(entry->key) + " could not be read: " + bytes.error()});

  ServedAsset served{std::string(entry->key), {}, std::move(*bytes)};
  if (served.key.ends_with(".html")) {
    const std::string text = utf8_lossy({reinterpret_cast<const char*>(served.body.data()), served.body.size()});
    served.body.assign(text.begin(), text.end());
  }
  // The requested path is used here, not the key that answered; when the entry page stands in for
  // a missing script, its bytes are recognised as HTML and win over ".js".
  served.content_type = content_type_for(path, served.body);
  return served;
}

}  // namespace orbela::assets
