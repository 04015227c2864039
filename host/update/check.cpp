/*
 * Walks the endpoints until one gives a readable manifest or a 204, then compares versions and
 * picks the download. Failures on the way are reported only when no endpoint yields a manifest.
 */
#include "update/check.hpp"

namespace orbela::update {

std::expected<std::optional<FoundUpdate>, std::string> check_endpoints(const std::vector<std::string>& endpoints,
                                                                       const std::string& current_version,
                                                                       const Target& target, const Fetch& fetch) {
  auto current = parse_version(current_version);
  if (!current) return std::unexpected("the running version is invalid: " + current.error());
  std::optional<std::string> remembered;
  std::optional<Manifest> manifest;
  for (const std::string& endpoint : endpoints) {
    auto answer = fetch(endpoint_url(endpoint, current_version, target));
    if (!answer) {
      remembered = answer.error();
      continue;
    }
    if (answer->status == 204) return std::nullopt;
    // A status outside 2xx moves on without being remembered: a fetch error followed by a 404
    // still reports the fetch error.
    if (answer->status < 200 || answer->status >= 300) continue;
    auto parsed = parse_manifest(std::string_view(reinterpret_cast<const char*>(answer->body.data()), answer->body.size()));
    if (parsed) {
      manifest = std::move(*parsed);
      break;
    }
    remembered = parsed.error();
  }
  if (!manifest) {
    if (remembered) return std::unexpected(*remembered);
    return std::unexpected(std::string("Could not fetch a valid release JSON from the remote"));
  }
  if (compare(manifest->version, *current) <= 0) return std::nullopt;
  // Reached only for a higher version, so a manifest without this platform is no error while the
  // program is up to date.
  auto download = choose_download(*manifest, target);
  if (!download) return std::unexpected(download.error());
  return FoundUpdate{std::move(*manifest), std::move(*download)};
}

}  // namespace orbela::update
