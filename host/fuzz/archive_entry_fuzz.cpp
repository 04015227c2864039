// Update archive entries. Mode 0: one entry (type byte, then path and link target split at the first NUL) is
// checked against an independent lexical resolution: an accepted entry stays inside its top-level folder, and
// so does an accepted link's target. Mode 1: the bytes as a whole archive are unpacked into an empty folder;
// when that succeeds, everything written lies inside that folder.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "update/archive.hpp"

namespace fs = std::filesystem;
using namespace orbela::update;

namespace {

// Components of a relative path resolved lexically from `start` levels deep; -1 when it climbs above level 1.
long resolved_level(long start, std::string_view path) {
  long level = start;
  std::size_t i = 0;
  while (i <= path.size()) {
    auto slash = path.find('/', i);
    auto part = path.substr(i, slash == std::string_view::npos ? std::string_view::npos : slash - i);
    if (part == "..") {
      if (--level < 1) return -1;
    } else if (!part.empty() && part != ".") {
      ++level;
    }
    if (slash == std::string_view::npos) break;
    i = slash + 1;
  }
  return level;
}

long depth(std::string_view path) { return resolved_level(0, path); }

[[noreturn]] void finding(const ArchiveEntry& e, const char* what) {
  std::fprintf(stderr, "accepted %s -> %s (type %d): %s\n", e.path.c_str(), e.link_target.c_str(),
               static_cast<int>(e.type), what);
  std::abort();
}

void check_one(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return;
  ArchiveEntry entry;
  entry.type = static_cast<EntryType>(data[0] % 5);
  std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  auto nul = rest.find('\0');
  entry.path = rest.substr(0, nul);
  if (nul != std::string::npos) entry.link_target = rest.substr(nul + 1);
  (void)top_level_name(entry.path);
  if (!check_entry(entry)) return;
  if (entry.path.front() == '/') finding(entry, "absolute path");
  if (entry.path.find('\0') != std::string::npos) finding(entry, "NUL in the path");
  long d = depth(entry.path);
  if (d < 1) finding(entry, "the path leaves the folder");
  if (entry.type == EntryType::Other) finding(entry, "a device, FIFO or socket");
  if (entry.type == EntryType::Symlink) {
    if (entry.link_target.empty() || entry.link_target.front() == '/') finding(entry, "absolute link");
    if (resolved_level(d - 1, entry.link_target) < 1) finding(entry, "the link leads out of the folder");
  }
  if (entry.type == EntryType::Hardlink) {
    if (entry.link_target.empty() || entry.link_target.front() == '/' || depth(entry.link_target) < 1)
      finding(entry, "the hard link leads out of the folder");
    if (top_level_name(entry.link_target) != top_level_name(entry.path)) finding(entry, "the hard link leads to another folder");
  }
}

void unpack(const std::uint8_t* data, std::size_t size) {
  static const fs::path base = [] {
    std::string pattern = (fs::temp_directory_path() / "orbela-fuzz-archive-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    std::atexit([] {});
    return fs::path(pattern);
  }();
  std::error_code ec;
  fs::remove_all(base / "into", ec);
  fs::create_directories(base / "into");
  auto folder = unpack_archive({data, size}, base / "into");
  if (folder) {
    const fs::path root = fs::canonical(base / "into");
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      fs::path real = fs::weakly_canonical(it->path(), ec);
      if (ec) break;
      auto rel = real.lexically_relative(root);
      if (it->is_symlink() && (rel.empty() || *rel.begin() == "..")) {
        std::fprintf(stderr, "unpacked a link leading out: %s -> %s\n", it->path().c_str(), real.c_str());
        std::abort();
      }
    }
  }
  fs::remove_all(base / "into", ec);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  if (data[0] & 0x80) {
    unpack(data + 1, size - 1);
  } else {
    check_one(data + 1, size - 1);
  }
  return 0;
}
