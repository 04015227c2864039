// The web build served at "/": content types, caching (hashed assets for a year, index.html and sw.js never),
// the index.html fallback for page loads of paths that name no file, and confinement to the root directory
// without its hidden files.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "http/message.hpp"

namespace orbela::http {

// The file under `root` that the URL path names, or nullopt when the path is malformed, would leave the root
// (after decoding, ".." segments and symbolic links included) or names a hidden file or folder (a name that
// begins with "."). `root` must be canonical.
std::optional<std::filesystem::path> confine(const std::filesystem::path& root, std::string_view url_path);

std::string_view content_type_for(const std::filesystem::path& file);

class StaticFiles {
 public:
  // Throws std::runtime_error when `root` is not a directory.
  explicit StaticFiles(const std::filesystem::path& root);

  // Answers a GET or HEAD of a non-API path.
  Response serve(const Request& req) const;

 private:
  Response file_response(const Request& req, const std::filesystem::path& file, std::string_view url_path) const;

  std::filesystem::path root_;
};

}  // namespace orbela::http
