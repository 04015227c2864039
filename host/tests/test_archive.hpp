#pragma once
// Builds gzip-compressed tar archives in memory for the update tests, including the kinds of entry
// an update must refuse.

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstdint>
#include <string>
#include <vector>

namespace orbela::testing {

struct TarEntry {
  std::string path;
  char kind = 'f';  // f file, d folder, l symbolic link, h hard link, c character device, p FIFO
  std::string content;  // file content, or link target
  int mode = 0644;
};

inline std::vector<std::uint8_t> make_tar_gz(const std::vector<TarEntry>& entries) {
  std::vector<std::uint8_t> out(1 << 20);
  std::size_t used = 0;
  struct archive* a = archive_write_new();
  archive_write_add_filter_gzip(a);
  archive_write_set_format_pax_restricted(a);
  archive_write_open_memory(a, out.data(), out.size(), &used);
  for (const TarEntry& e : entries) {
    struct archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, e.path.c_str());
    archive_entry_set_perm(entry, e.mode);
    switch (e.kind) {
      case 'd': archive_entry_set_filetype(entry, AE_IFDIR); break;
      case 'l':
        archive_entry_set_filetype(entry, AE_IFLNK);
        archive_entry_set_symlink(entry, e.content.c_str());
        break;
      case 'h':
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_hardlink(entry, e.content.c_str());
        break;
      case 'c':
        archive_entry_set_filetype(entry, AE_IFCHR);
        archive_entry_set_rdev(entry, makedev(1, 3));
        break;
      case 'p': archive_entry_set_filetype(entry, AE_IFIFO); break;
      default:
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_size(entry, static_cast<la_int64_t>(e.content.size()));
    }
    archive_write_header(a, entry);
    if (e.kind == 'f') archive_write_data(a, e.content.data(), e.content.size());
    archive_entry_free(entry);
  }
  archive_write_close(a);
  archive_write_free(a);
  out.resize(used);
  return out;
}

// A minimal application folder "orbela/" that an update may install, plus `extra` entries.
inline std::vector<TarEntry> app_folder_entries(std::string version, std::vector<TarEntry> extra = {}) {
  std::vector<TarEntry> entries{{"orbela/", 'd', "", 0755},
                                {"orbela/.orbela-app-folder", 'f', "app.orbela.desktop\n"},
                                {"orbela/orbela", 'f', "#!/bin/sh\necho " + version + "\n", 0755},
                                {"orbela/icons/", 'd', "", 0755},
                                {"orbela/icons/orbela.svg", 'f', "<svg/>"},
                                {"orbela/orbela-link", 'l', "icons/orbela.svg"}};
  entries.insert(entries.end(), extra.begin(), extra.end());
  return entries;
}

}  // namespace orbela::testing
