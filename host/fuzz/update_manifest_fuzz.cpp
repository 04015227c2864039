// The update manifest as the endpoint might serve it: read and checked, then the download chosen for this
// build and the endpoint address filled in. A manifest either reads with a usable version or is refused.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "update/manifest.hpp"

using namespace orbela::update;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view body(reinterpret_cast<const char*>(data), size);
  static const Target target{"linux", "x86_64", "dir"};
  auto manifest = parse_manifest(body);
  if (manifest) {
    if (manifest->version_text.empty()) {
      std::fprintf(stderr, "a manifest without its version text was accepted\n");
      std::abort();
    }
    if (manifest->pub_date && !is_rfc3339(*manifest->pub_date)) {
      std::fprintf(stderr, "a manifest with pub_date %s was accepted\n", manifest->pub_date->c_str());
      std::abort();
    }
    if (auto download = choose_download(*manifest, target); download && (download->url.empty() || download->signature.empty())) {
      std::fprintf(stderr, "a download without url or signature was chosen\n");
      std::abort();
    }
  }
  (void)is_rfc3339(body);
  (void)processor_word(body);
  (void)endpoint_url(body, "0.1.8", target);
  return 0;
}
