// The asset scheme's path mapping: any request path is answered by an asset of the table (the entry page as the
// fallback) or refused, and a corrupt asset fails only its own request.
#include <brotli/encode.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "assets/path_mapping.hpp"

using namespace orbela::assets;

namespace {

// Owns the bytes behind the asset table. The vectors run in parallel: index i holds one asset's
// key, compressed stream and plain text. The entries carry pointers into streams, so nothing may
// be added once they are built.
struct Table {
  std::vector<std::string> keys;
  std::vector<std::vector<std::uint8_t>> streams;
  std::vector<AssetEntry> entries;
  std::vector<std::string> texts;

  void add(std::string key, std::string text, bool corrupt = false) {
    // BrotliEncoderCompress reads size as the buffer's capacity and overwrites it with the length
    // written, hence the resize afterwards.
    std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(text.size()) + 16);
    std::size_t size = out.size();
    BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                          reinterpret_cast<const std::uint8_t*>(text.data()), &size, out.data());
    out.resize(size);
    // Half a stream cannot be decoded to its end, while the full text is still kept, so the entry
    // goes on announcing the original size.
    if (corrupt) out.resize(size / 2);
    keys.push_back(std::move(key));
    streams.push_back(std::move(out));
    texts.push_back(std::move(text));
  }

  Table() {
    // Sorted by key, as the generator writes them.
    add("/about.html", "<p>about</p>");
    add("/assets/app-1a2b.js", "console.log('app')");
    add("/assets/broken.css", "body{color:red}", true);
    add("/caf\xc3\xa9.txt", "caf\xc3\xa9");
    add("/docs/index.html", "<p>docs</p>");
    add("/index.html", "<!doctype html><title>Orbela</title>\xff");
    add("/manifest.json", "{}");
    // A separate pass after the last add(): growing keys moves its strings, and a short string's
    // characters move with it, so views taken earlier could dangle.
    for (std::size_t i = 0; i < keys.size(); ++i) {
      entries.push_back({keys[i], streams[i].data(), streams[i].size(), texts[i].size()});
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Built on the first input and kept for the whole run; it comes before the table, which is made
  // from its entries.
  static Table fixture;
  static const AssetTable table(fixture.entries, {});
  std::string_view path(reinterpret_cast<const char*>(data), size);
  auto served = serve(table, path);
  if (served) {
    // An answer has to name a key that the table really holds and carry a content type, whatever
    // path was asked for.
    if (!table.find(served->key) || served->content_type.empty()) {
      std::fprintf(stderr, "%s answered by %s (%.*s)\n", std::string(path).c_str(), served->key.c_str(),
                   static_cast<int>(served->content_type.size()), served->content_type.data());
      std::abort();
    }
  } else if (served.error().kind == ServeError::Kind::NotFound) {
    // Other error kinds are accepted, as for the truncated stylesheet; only NotFound contradicts
    // the fallback to /index.html.
    std::fprintf(stderr, "%s found nothing although the table has an entry page\n", std::string(path).c_str());
    std::abort();
  }
  return 0;
}
