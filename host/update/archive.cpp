#include "update/archive.hpp"

#include <archive.h>
#include <archive_entry.h>

#include <memory>
#include <set>
#include <vector>

namespace orbela::update {

namespace {

// The path's components, with "." and empty ones left out.
std::vector<std::string_view> components(std::string_view path) {
  // "./orbela//lib/" gives "orbela" and "lib". The results are views into the given path, so they
  // must not outlive its text.
  std::vector<std::string_view> out;
  // The bound includes path.size() because a trailing slash puts start there. substr then gives an
  // empty part, which is dropped, and the loop ends.
  for (std::size_t start = 0; start <= path.size();) {
    const auto slash = path.find('/', start);
    const std::string_view part = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (!part.empty() && part != ".") out.push_back(part);
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return out;
}

bool has_dot_dot(std::string_view path) {
  // Whole components are compared, so a file name such as "a..b" is accepted while "orbela/lib/.."
  // is not.
  for (auto part : components(path))
    if (part == "..") return true;
  return false;
}

using ArchivePtr = std::unique_ptr<struct archive, int (*)(struct archive*)>;

ArchivePtr open_reader(std::span<const std::uint8_t> bytes) {
  // Each reader starts at the first entry and moves only forward, so every pass opens its own. It
  // reads from the caller's memory, and the pointer's deleter frees it on every return. A null
  // pointer tells the caller that opening failed.
  ArchivePtr a(archive_read_new(), archive_read_free);
  archive_read_support_filter_gzip(a.get());
  archive_read_support_format_tar(a.get());
  if (archive_read_open_memory(a.get(), bytes.data(), bytes.size()) != ARCHIVE_OK) return ArchivePtr(nullptr, archive_read_free);
  return a;
}

ArchiveEntry describe(struct archive_entry* e) {
  ArchiveEntry out;
  const char* path = archive_entry_pathname(e);
  // A missing name becomes an empty path, which check_entry refuses.
  out.path = path ? path : "";
  // Hard links are recognised before the file type is looked at. An entry of this kind can also
  // report itself as a regular file, and its target would then go unchecked.
  if (const char* hard = archive_entry_hardlink(e)) {
    out.type = EntryType::Hardlink;
    out.link_target = hard;
    return out;
  }
  switch (archive_entry_filetype(e)) {
    case AE_IFREG: out.type = EntryType::File; break;
    case AE_IFDIR: out.type = EntryType::Directory; break;
    case AE_IFLNK:
      out.type = EntryType::Symlink;
      // Without a target, link_target stays empty and check_entry refuses the link.
      if (const char* target = archive_entry_symlink(e)) out.link_target = target;
      break;
    default: out.type = EntryType::Other; break;
  }
  return out;
}

std::string joined(const std::vector<std::string_view>& parts, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) {
    if (i) out += '/';
    out += parts[i];
  }
  return out;
}

// Checked once every entry is known: no entry is placed below a symbolic link of the archive, and no
// symbolic link's target passes through another one (the last step may name one). Every link is then
// followed on disk exactly as it resolves lexically, which check_entry keeps inside the folder; a chain
// such as "l2" -> "." with "passwd" -> "l2/l2/../../etc/passwd" would otherwise climb out one link at a time.
std::expected<void, std::string> check_links(const std::vector<ArchiveEntry>& entries) {
  std::set<std::string> links;
  for (const ArchiveEntry& e : entries)
    if (e.type == EntryType::Symlink) {
      const auto parts = components(e.path);
      links.insert(joined(parts, parts.size()));
    }
  if (links.empty()) return {};
  for (const ArchiveEntry& e : entries) {
    const auto parts = components(e.path);
    for (std::size_t n = 1; n < parts.size(); ++n)
      if (links.contains(joined(parts, n)))
        return std::unexpected("the entry \"" + e.path + "\" lies below the symbolic link \"" + joined(parts, n) + "\"");
    if (e.type != EntryType::Symlink) continue;
    std::vector<std::string_view> at(parts.begin(), parts.end() - 1);  // the link's own folder
    const auto steps = components(e.link_target);
    for (std::size_t i = 0; i < steps.size(); ++i) {
      if (steps[i] == "..") {
        if (at.size() <= 1) return std::unexpected("the symbolic link \"" + e.path + "\" points outside the folder");
        at.pop_back();
        continue;
      }
      at.push_back(steps[i]);
      if (i + 1 < steps.size() && links.contains(joined(at, at.size())))
        return std::unexpected("the symbolic link \"" + e.path + "\" passes through the symbolic link \"" +
                               joined(at, at.size()) + "\"");
    }
  }
  return {};
}

// libarchive's message for its last failure; it has none for some failures (a null pointer, not a text).
std::string error_text(struct archive* a) {
  const char* text = archive_error_string(a);
  return text ? text : "no reason given";
}

}  // namespace

std::string top_level_name(std::string_view path) {
  const auto parts = components(path);
  return parts.empty() ? std::string() : std::string(parts.front());
}

std::expected<void, std::string> check_entry(const ArchiveEntry& entry) {
  const std::string name = "\"" + entry.path + "\"";
  // The second test catches paths such as "./", which are not empty but name nothing.
  if (entry.path.empty() || components(entry.path).empty()) return std::unexpected("an entry without a name");
  if (entry.path.front() == '/') return std::unexpected("the entry " + name + " has an absolute path");
  if (has_dot_dot(entry.path)) return std::unexpected("the entry " + name + " climbs out with \"..\"");
  if (entry.type == EntryType::Other) return std::unexpected("the entry " + name + " is a device file, FIFO or socket");
  if (entry.type == EntryType::Hardlink) {
    // A hard link's target is a path from the top of the archive, not from the link's folder. It
    // is therefore held to the same rules as an entry path and must share the link's top-level
    // name.
    if (entry.link_target.empty() || entry.link_target.front() == '/' || has_dot_dot(entry.link_target))
      return std::unexpected("the hard link " + name + " points outside the folder");
    if (top_level_name(entry.link_target) != top_level_name(entry.path))
      return std::unexpected("the hard link " + name + " points outside the folder");
  }
  if (entry.type == EntryType::Symlink) {
    if (entry.link_target.empty() || entry.link_target.front() == '/')
      return std::unexpected("the symbolic link " + name + " points outside the folder");
    // Resolve the target against the link's own folder; it must stay inside the top-level folder.
    auto depth = static_cast<long>(components(entry.path).size()) - 1;  // folders above the link
    // level counts the folders down to the current position, with 1 for the top-level folder. The
    // link "orbela/lib/current" has three components and starts at 2: the target "../icons/a.png"
    // goes through 1, 2 and 3 and is accepted, while "../../outside" reaches 0 and is refused.
    long level = depth;
    for (auto part : components(entry.link_target)) {
      // The test follows every step, so a target that leaves the folder and comes back, such as
      // "../../orbela/x" from "orbela/lib", is refused too.
      level += part == ".." ? -1 : 1;
      if (level < 1) return std::unexpected("the symbolic link " + name + " points outside the folder");
    }
    // A target with no step at all (".") names the link's own folder, which must be inside as well.
    if (level < 1) return std::unexpected("the symbolic link " + name + " points outside the folder");
  }
  return {};
}

std::expected<std::filesystem::path, std::string> unpack_archive(std::span<const std::uint8_t> bytes,
                                                                 const std::filesystem::path& destination) {
  // First pass: read every entry and refuse the archive before anything is written.
  std::string top;
  {
    ArchivePtr a = open_reader(bytes);
    if (!a) return std::unexpected(std::string("the update archive cannot be read"));
    struct archive_entry* e = nullptr;
    int status;
    std::vector<ArchiveEntry> entries;
    while ((status = archive_read_next_header(a.get(), &e)) == ARCHIVE_OK) {
      const ArchiveEntry& entry = entries.emplace_back(describe(e));
      if (auto ok = check_entry(entry); !ok) return std::unexpected("the update archive is refused: " + ok.error());
      const std::string name = top_level_name(entry.path);
      if (top.empty()) top = name;
      if (name != top || (components(entry.path).size() == 1 && entry.type != EntryType::Directory))
        return std::unexpected(std::string("the update archive must hold one folder and nothing beside it"));
    }
    if (status != ARCHIVE_EOF) return std::unexpected(std::string("the update archive is damaged: ") + error_text(a.get()));
    if (entries.empty()) return std::unexpected(std::string("the update archive is empty"));
    if (auto ok = check_links(entries); !ok) return std::unexpected("the update archive is refused: " + ok.error());
  }

  // Second pass: write, with libarchive's own guards on as well. Entries are named below the
  // destination's real path, so the symbolic-link guard meets no link of the destination itself.
  std::error_code ec;
  const std::filesystem::path root = std::filesystem::canonical(destination, ec);
  if (ec) return std::unexpected("the unpacking folder is unusable: " + ec.message());
  ArchivePtr a = open_reader(bytes);
  ArchivePtr disk(archive_write_disk_new(), archive_write_free);
  archive_write_disk_set_options(disk.get(), ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_SECURE_SYMLINKS |
                                                 ARCHIVE_EXTRACT_SECURE_NODOTDOT);
  struct archive_entry* e = nullptr;
  int status;
  while ((status = archive_read_next_header(a.get(), &e)) == ARCHIVE_OK) {
    const std::string inside = (root / archive_entry_pathname(e)).string();
    archive_entry_set_pathname(e, inside.c_str());
    if (const char* hard = archive_entry_hardlink(e)) {
      const std::string target = (root / hard).string();
      archive_entry_set_hardlink(e, target.c_str());
    }
    if (archive_write_header(disk.get(), e) != ARCHIVE_OK)
      return std::unexpected(std::string("unpacking the update failed: ") + error_text(disk.get()));
    const void* block;
    std::size_t size;
    la_int64_t offset;
    int r;
    while ((r = archive_read_data_block(a.get(), &block, &size, &offset)) == ARCHIVE_OK)
      if (archive_write_data_block(disk.get(), block, size, offset) != ARCHIVE_OK)
        return std::unexpected(std::string("unpacking the update failed: ") + error_text(disk.get()));
    if (r != ARCHIVE_EOF) return std::unexpected(std::string("the update archive is damaged: ") + error_text(a.get()));
    if (archive_write_finish_entry(disk.get()) != ARCHIVE_OK)
      return std::unexpected(std::string("unpacking the update failed: ") + error_text(disk.get()));
  }
  if (status != ARCHIVE_EOF) return std::unexpected(std::string("the update archive is damaged: ") + error_text(a.get()));
  if (archive_write_close(disk.get()) != ARCHIVE_OK)
    return std::unexpected(std::string("unpacking the update failed: ") + error_text(disk.get()));
  return root / top;
}

}  // namespace orbela::update
