#pragma once
// Replacing an application folder that the user cannot write: the executable runs itself through
// polkit's pkexec (the system's administrator prompt) with the option below.

#include <expected>
#include <filesystem>
#include <string>

namespace orbela::update {

inline constexpr std::string_view kReplaceFolderOption = "--replace-app-folder";

// Runs `pkexec <executable> --replace-app-folder <folder> <source>` and waits for it. A refusal at
// the prompt is an error; the old folder then stays.
std::expected<void, std::string> swap_in_as_administrator(const std::filesystem::path& executable,
                                                          const std::filesystem::path& folder,
                                                          const std::filesystem::path& source);

// The other end: what the executable does when started with the option (arguments after it).
int replace_folder_main(int argc, char** argv);

}  // namespace orbela::update
