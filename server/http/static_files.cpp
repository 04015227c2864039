/*
 * Answers GET and HEAD requests with files from one directory tree. serve() has confine() turn the
 * URL path into a real path inside the root, then file_response() adds the caching headers and
 * decides between a 304, bare headers and the full content. A path that matches no file may get
 * the root's index.html instead, so that client-side routes load the app. The root is made
 * canonical once in the constructor, and confine() relies on that when it compares paths.
 */
#include "http/static_files.hpp"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

namespace orbela::http {

namespace fs = std::filesystem;

// Decodes first and checks afterwards, so "%2e%2e" is refused just like "..". "/a//./b" gives a/b
// under the root, and "/" gives the root itself. The file need not exist: weakly_canonical accepts
// a missing tail, and the caller tests what is there.
std::optional<fs::path> confine(const fs::path& root, std::string_view url_path) {
  auto decoded = percent_decode(url_path);
  if (!decoded || decoded->empty() || decoded->front() != '/') return std::nullopt;
  // Windows treats a backslash as a separator, which the split on "/" below would miss.
  if (decoded->find('\\') != std::string::npos) return std::nullopt;
  fs::path relative;
  std::string_view rest(*decoded);
  while (!rest.empty()) {
    // rest begins with "/" on every pass: the check above ensures it for the first, and the cut at
    // the next slash for the others.
    rest.remove_prefix(1);  // the "/"
    auto slash = rest.find('/');
    std::string_view segment = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    if (segment.empty() || segment == ".") continue;
    // ".." leaves the root; any other name that begins with a dot is a hidden file (".git", ".env"), never served.
    if (segment.starts_with('.')) return std::nullopt;
    relative /= std::string(segment);
  }
  std::error_code ec;
  fs::path candidate = fs::weakly_canonical(root / relative, ec);
  if (ec) return std::nullopt;
  // Symbolic links are resolved by the canonical form: the result must still lie inside the root.
  auto [r, c] = std::mismatch(root.begin(), root.end(), candidate.begin(), candidate.end());
  // Compared by whole components: for the root /srv/web, the path /srv/website/x differs at
  // "website" and is refused, though a plain string prefix would match. The root must be
  // canonical, or files inside it would fail here.
  if (r != root.end()) return std::nullopt;
  // A link inside the root may still lead to a hidden file.
  for (; c != candidate.end(); ++c) {
    if (c->string().starts_with('.')) return std::nullopt;
  }
  return candidate;
}

// Only the last extension counts, in any case: "LOGO.PNG" is image/png and "app.js.map" is JSON.
// An unknown or absent one gives application/octet-stream. The views point at string literals, so
// they stay valid.
std::string_view content_type_for(const fs::path& file) {
  static const std::map<std::string, std::string_view, std::less<>> types = {
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json; charset=utf-8"},
      {".map", "application/json; charset=utf-8"},
      {".webmanifest", "application/manifest+json"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".gif", "image/gif"},
      {".webp", "image/webp"},
      {".avif", "image/avif"},
      {".ico", "image/x-icon"},
      {".woff", "font/woff"},
      {".woff2", "font/woff2"},
      {".ttf", "font/ttf"},
      {".otf", "font/otf"},
      {".txt", "text/plain; charset=utf-8"},
      {".xml", "application/xml"},
      {".wasm", "application/wasm"},
      {".pdf", "application/pdf"},
  };
  std::string ext = file.extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  auto it = types.find(ext);
  return it == types.end() ? std::string_view("application/octet-stream") : it->second;
}

// Throws if the root is missing or is not a directory, so a constructed object has a canonical
// root_.
StaticFiles::StaticFiles(const fs::path& root) {
  std::error_code ec;
  root_ = fs::canonical(root, ec);
  if (ec || !fs::is_directory(root_)) throw std::runtime_error("the web root " + root.string() + " is not a directory");
}

// url_path only selects the cache policy and may differ from the file's own name: serve() passes
// "/index.html" when it falls back to the app. The ETag joins size and modification time, so it is
// found without reading the file.
Response StaticFiles::file_response(const Request& req, const fs::path& file, std::string_view url_path) const {
  std::error_code ec;
  auto size = fs::file_size(file, ec);
  auto mtime = fs::last_write_time(file, ec);
  std::string etag = "\"" + std::to_string(size) + "-" +
                     std::to_string(mtime.time_since_epoch().count()) + "\"";

  std::string name = file.filename().string();
  std::string_view cache;
  if (url_path.starts_with("/assets/")) {
    // 31536000 seconds are 365 days. A changed file has to get a new name, since browsers will not
    // ask for the old one again in that time.
    cache = "public, max-age=31536000, immutable";  // file names carry a content hash
  } else {
    cache = "no-cache";  // index.html, sw.js and the rest: revalidate every time
  }

  Response res{Status::ok, 11};
  res.set(bhttp::field::cache_control, cache);
  res.set(bhttp::field::etag, etag);
  res.set("X-Content-Type-Options", "nosniff");
  // Only a header equal to the whole tag, quotes included, gives a 304. The headers set above go
  // out with it, so the client keeps its cache policy and tag.
  if (req[bhttp::field::if_none_match] == etag) {
    res.result(Status::not_modified);
    return res;
  }
  res.set(bhttp::field::content_type, content_type_for(file));
  // The size comes from the file system and the file is not opened; the session keeps this length
  // when it writes the answer.
  if (req.method() == Verb::head) {
    res.content_length(size);
    return res;
  }
  // The file can vanish or be unreadable even though serve() has just found it; that is a 404 as
  // well.
  std::ifstream in(file, std::ios::binary);
  if (!in) return error_response(Status::not_found, "Not found.");
  std::ostringstream body;
  body << in.rdbuf();
  res.body() = std::move(body).str();
  return res;
}

Response StaticFiles::serve(const Request& req) const {
  if (req.method() != Verb::get && req.method() != Verb::head) {
    Response res = error_response(Status::method_not_allowed, "Method not allowed.");
    res.set(bhttp::field::allow, "GET, HEAD");
    return res;
  }
  std::string_view path = target_path(req.target());
  auto file = confine(root_, path);
  if (!file) return error_response(Status::not_found, "Not found.");
  std::error_code ec;
  // A directory stands for the index.html in it; without one, the request goes on to the fallback
  // below.
  if (fs::is_directory(*file, ec)) *file /= "index.html";
  if (fs::is_regular_file(*file, ec)) return file_response(req, *file, path);

  // A page load of a client-side route ("/week", "/app-signin") gets the app; a missing asset stays missing.
  std::string_view last = path.substr(path.rfind('/') + 1);
  bool names_a_file = last.find('.') != std::string_view::npos;
  bool wants_page = req[bhttp::field::accept].find("text/html") != std::string_view::npos;
  // "/week" has no dot and gets the app. "/logo.png" asked for by an image tag is a 404, but
  // "/v1.2" opened as a page gets the app because Accept names text/html. Under /assets/ a missing
  // file is always a 404, so a script request is not answered with HTML.
  if ((!names_a_file || wants_page) && !path.starts_with("/assets/")) {
    fs::path index = root_ / "index.html";
    if (fs::is_regular_file(index, ec)) return file_response(req, index, "/index.html");
  }
  return error_response(Status::not_found, "Not found.");
}

}  // namespace orbela::http
