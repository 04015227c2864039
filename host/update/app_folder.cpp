/*
 * Finds the installed application folder and replaces it by exchanging two names. copy_and_swap_in
 * checks the source, copies it into a work folder beside the installed one, matches owner and
 * mode, and calls swap_in for the exchange. swap_in can also be called directly with a folder that
 * already lies in a work folder. Work folders share a naming pattern, by which remove_leftovers
 * finds those of an interrupted run.
 */
#include "update/app_folder.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace orbela::update {

namespace fs = std::filesystem;

namespace {

std::string errno_text(int error) { return std::strerror(error); }

}  // namespace

std::expected<fs::path, std::string> application_folder(const fs::path& executable) {
  std::error_code ec;
  // Links are resolved first, so a launcher link bin/orbela that leads to lib/orbela/orbela gives
  // the folder lib/orbela and not bin.
  const fs::path real = fs::canonical(executable, ec);
  if (ec) return std::unexpected("the running executable cannot be found: " + ec.message());
  const fs::path folder = real.parent_path();
  if (!fs::is_regular_file(folder / kFolderMarker, ec))
    return std::unexpected("this copy of the application was not installed as an application folder (" +
                           folder.string() + ")");
  return folder;
}

std::expected<void, std::string> check_new_folder(const fs::path& folder) {
  std::error_code ec;
  if (!fs::is_regular_file(folder / kFolderMarker, ec))
    return std::unexpected(std::string("the update holds no application folder"));
  const fs::path exe = folder / kExecutableName;
  // Both tests are needed: access with X_OK also succeeds for a directory that may be entered.
  if (!fs::is_regular_file(exe, ec) || ::access(exe.c_str(), X_OK) != 0)
    return std::unexpected(std::string("the update holds no executable"));
  return {};
}

std::expected<fs::path, std::string> make_work_folder(const fs::path& folder) {
  // The folder is made in the same parent because a rename cannot cross file systems. mkdtemp
  // replaces the six X characters inside this string, which then holds the real name.
  std::string pattern = (folder.parent_path() / (std::string(kWorkPrefix) + folder.filename().string() + "-XXXXXX")).string();
  if (!::mkdtemp(pattern.data()))
    return std::unexpected("cannot make a work folder beside " + folder.string() + ": " + errno_text(errno));
  return fs::path(pattern);
}

std::expected<void, std::string> swap_in(const fs::path& folder, const fs::path& replacement) {
  // Checked before the exchange, so an incomplete folder never takes the installed one's place,
  // whoever the caller is.
  if (auto ok = check_new_folder(replacement); !ok) return ok;
  // One step: both names change at once, or neither does.
  if (::renameat2(AT_FDCWD, replacement.c_str(), AT_FDCWD, folder.c_str(), RENAME_EXCHANGE) != 0)
    return std::unexpected("cannot put the new version in place: " + errno_text(errno));
  // `replacement` now names the old folder, inside its work folder: remove them both. What cannot be
  // removed now is removed at the next start.
  std::error_code ec;
  // The whole parent of the replacement is deleted, so the replacement must lie directly in a work
  // folder that holds nothing else worth keeping. The exchange is already done, so a failed
  // removal does not turn success into an error.
  fs::remove_all(replacement.parent_path(), ec);
  ::utimensat(AT_FDCWD, folder.c_str(), nullptr, 0);
  return {};
}

std::expected<void, std::string> copy_and_swap_in(const fs::path& folder, const fs::path& source) {
  if (auto ok = check_new_folder(source); !ok) return ok;
  auto work = make_work_folder(folder);
  if (!work) return std::unexpected(work.error());
  const fs::path copy = *work / folder.filename();
  std::error_code ec;
  // Symbolic links are copied as links; without that option their targets would be copied in their
  // place.
  fs::copy(source, copy, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
  if (ec) {
    fs::remove_all(*work, ec);
    return std::unexpected("cannot copy the new version beside the old one: " + ec.message());
  }
  // The copy belongs to whoever owns the folder it replaces, and is readable by everyone like it.
  struct stat old_folder {};
  // The iterator yields what is below the copy but not the copy itself, which is why the folder
  // gets its own call. lchown changes a link and not its target. The mask keeps the permission
  // bits and drops the file type.
  if (::stat(folder.c_str(), &old_folder) == 0) {
    for (auto it = fs::recursive_directory_iterator(copy, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
      ::lchown(it->path().c_str(), old_folder.st_uid, old_folder.st_gid);
    ::lchown(copy.c_str(), old_folder.st_uid, old_folder.st_gid);
    ::chmod(copy.c_str(), old_folder.st_mode & 07777);
  }
  auto swapped = swap_in(folder, copy);
  // swap_in fails only while the old folder is still in place, so the work folder holds just the
  // unused copy.
  if (!swapped) fs::remove_all(*work, ec);
  return swapped;
}

void remove_leftovers(const fs::path& folder) {
  const std::string prefix = std::string(kWorkPrefix) + folder.filename().string() + "-";
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder.parent_path(), ec)) {
    const std::string name = entry.path().filename().string();
    // The 6 is the length of the mkdtemp ending. It keeps apart folders with similar names: for
    // "orbela", the work folder ".orbela-update-orbela-x-Xy12ab" of a folder "orbela-x" has the
    // prefix too, but 8 characters after it.
    if (name.starts_with(prefix) && name.size() == prefix.size() + 6 && entry.is_directory(ec) && !entry.is_symlink(ec)) {
      std::error_code ignored;
      fs::remove_all(entry.path(), ignored);
    }
  }
}

}  // namespace orbela::update
