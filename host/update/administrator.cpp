/*
 * Holds both ends of replacing the application folder with administrator rights. The first
 * function starts pkexec with the executable, the option and two folders, waits for it, and turns
 * the exit code into success or a message. The second expects just those two folders as its
 * arguments, checks the installed one and hands over to copy_and_swap_in. The exit code is all
 * that the waiting side evaluates; the detailed reason goes to standard error.
 */
#include "update/administrator.hpp"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "update/app_folder.hpp"

extern char** environ;

namespace orbela::update {

std::expected<void, std::string> swap_in_as_administrator(const std::filesystem::path& executable,
                                                          const std::filesystem::path& folder,
                                                          const std::filesystem::path& source) {
  std::vector<std::string> args{"pkexec", executable.string(), std::string(kReplaceFolderOption), folder.string(),
                                source.string()};
  // These pointers lead into the strings of args, so args must stay unchanged until the spawn has
  // returned. The null pointer ends the list.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawnp returns its error number directly, so the message is built from that value and
  // not from errno.
  if (const int error = ::posix_spawnp(&pid, "pkexec", nullptr, nullptr, argv.data(), environ); error != 0)
    return std::unexpected("the administrator prompt (pkexec) cannot be started: " + std::string(std::strerror(error)));
  int status = 0;
  // A signal can interrupt the wait while the child still runs; only then is it repeated.
  while (::waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return std::unexpected("waiting for the administrator prompt failed: " + std::string(std::strerror(errno)));
  if (!WIFEXITED(status)) return std::unexpected(std::string("replacing the application with administrator rights was interrupted"));
  switch (WEXITSTATUS(status)) {
    case 0: return {};
    case 126:
    case 127: return std::unexpected(std::string("administrator rights were refused; the installed version is unchanged"));
    default: return std::unexpected(std::string("replacing the application with administrator rights failed"));
  }
}

int replace_folder_main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: orbela %s FOLDER NEW-FOLDER\n", kReplaceFolderOption.data());
    return 2;
  }
  const std::filesystem::path folder = argv[0];
  // Only an installed application folder is ever replaced.
  std::error_code ec;
  // is_regular_file follows links, so a link to an installed folder would pass the marker test;
  // the second test turns it down.
  if (!std::filesystem::is_regular_file(folder / kFolderMarker, ec) || std::filesystem::is_symlink(folder, ec)) {
    std::fprintf(stderr, "orbela: %s is not an installed application folder\n", argv[0]);
    return 1;
  }
  // Leftovers go first, because remove_leftovers goes by name and would also take the work folder
  // that copy_and_swap_in makes next.
  remove_leftovers(folder);
  if (auto done = copy_and_swap_in(folder, argv[1]); !done) {
    std::fprintf(stderr, "orbela: %s\n", done.error().c_str());
    return 1;
  }
  return 0;
}

}  // namespace orbela::update
