// Static-file confinement: any URL path maps to a file inside the web root or to nothing. The root holds a
// link that leads out of it and a secret lies beside it; neither may ever be reached.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "http/static_files.hpp"

namespace fs = std::filesystem;
namespace http = orbela::http;
namespace bhttp = boost::beast::http;

namespace {

// A temporary tree with the web root one level below its base, so the secret is a real file just
// outside the root. The files are closed at the end of their statements and so are fully written
// before serving starts.
struct Site {
  fs::path base;
  fs::path root;
  std::unique_ptr<http::StaticFiles> files;

  Site() {
    std::string pattern = (fs::temp_directory_path() / "orbela-fuzz-static-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    base = pattern;
    fs::create_directories(base / "web" / "assets");
    fs::create_directories(base / "web" / "docs");
    std::ofstream(base / "secret.txt") << "SECRET-OUTSIDE-THE-ROOT";
    std::ofstream(base / "web" / "index.html") << "<!doctype html><title>index</title>";
    std::ofstream(base / "web" / "assets" / "app-1234abcd.js") << "console.log(1)";
    std::ofstream(base / "web" / "docs" / "guide.html") << "<p>guide</p>";
    std::ofstream(base / "web" / "sw.js") << "self";
    // Both links have names inside the root but lead out: leak.txt straight to the secret, and
    // "up" to the base, so up/secret.txt reaches it as well.
    fs::create_symlink(base / "secret.txt", base / "web" / "leak.txt");
    fs::create_directory_symlink(base, base / "web" / "up");
    // inside() compares against resolved paths, so the root must be resolved too; the temporary
    // directory may itself lie behind a link.
    root = fs::canonical(base / "web");
    files = std::make_unique<http::StaticFiles>(root);
  }
  ~Site() {
    std::error_code ec;
    // remove_all deletes links without following them, so "up" does not lead it round in a circle.
    fs::remove_all(base, ec);
  }
};

// Resolves links first, then compares whole path components. A plain text prefix would accept
// /t/web2/x for the root /t/web; here "web2" differs from "web". The root itself counts as inside,
// and a path that cannot be resolved counts as outside.
bool inside(const fs::path& root, const fs::path& file) {
  std::error_code ec;
  fs::path real = fs::weakly_canonical(file, ec);
  if (ec) return false;
  auto r = root.begin();
  auto f = real.begin();
  for (; r != root.end(); ++r, ++f) {
    if (f == real.end() || *r != *f) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Built on the first input and reused for later ones.
  static Site site;
  std::string_view path(reinterpret_cast<const char*>(data), size);
  if (auto file = http::confine(site.root, path); file && !inside(site.root, *file)) {
    std::fprintf(stderr, "%.*s mapped outside the root: %s\n", static_cast<int>(size), path.data(), file->c_str());
    std::abort();
  }
  // The whole answer, for targets a request line can carry.
  if (path.empty() || path.front() != '/' || path.find_first_of(std::string_view(" \r\n\0", 4)) != std::string_view::npos) return 0;
  http::Request req{bhttp::verb::get, path, 11};
  req.set(bhttp::field::accept, "text/html");
  http::Response res;
  try {
    res = site.files->serve(req);
  } catch (const http::Error&) {
    return 0;
  }
  // Looks for the secret's text in the body, which catches a leak whichever path led to it.
  if (res.result_int() >= 500 || res.body().find("SECRET-OUTSIDE-THE-ROOT") != std::string::npos) {
    std::fprintf(stderr, "GET %.*s -> %u %s\n", static_cast<int>(size), path.data(), res.result_int(), res.body().c_str());
    std::abort();
  }
  return 0;
}
