#pragma once
// Unpacking an update archive (gzip-compressed tar holding one application folder). Every entry is
// checked before anything is written: no absolute paths, no ".." components, no links that lead
// out of the folder, no symbolic link whose target passes through another link and no entry below one,
// no device files, FIFOs or sockets, and one top-level folder for everything.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace orbela::update {

enum class EntryType { File, Directory, Symlink, Hardlink, Other };

struct ArchiveEntry {
  std::string path;
  EntryType type = EntryType::File;
  std::string link_target;  // symbolic or hard links
};

// Why the entry may not be unpacked, or nothing when it may.
std::expected<void, std::string> check_entry(const ArchiveEntry& entry);

// The top-level folder name of an entry path ("orbela" for "orbela/lib/x", "./orbela/x" too).
std::string top_level_name(std::string_view path);

// Unpacks the archive into `destination` (an existing empty directory) and returns the path of the
// one folder it holds. Nothing is written when any entry is refused.
std::expected<std::filesystem::path, std::string> unpack_archive(std::span<const std::uint8_t> archive,
                                                                 const std::filesystem::path& destination);

}  // namespace orbela::update
