#pragma once
// The installed application folder (the executable and its files, in one folder of its own) and
// its replacement by a new one. The swap is one atomic exchange of two names on the same file
// system, so a crash at any point leaves either the old or the new folder in place, whole.

#include <expected>
#include <filesystem>
#include <string>

namespace orbela::update {

// The file that marks a folder as an installed application folder that updates may replace.
inline constexpr std::string_view kFolderMarker = ".orbela-app-folder";
// The executable inside the folder.
inline constexpr std::string_view kExecutableName = "orbela";
// Work folders beside the application folder start with this ("<name>" appended).
inline constexpr std::string_view kWorkPrefix = ".orbela-update-";

// The application folder that holds `executable`, when it is an installed one.
std::expected<std::filesystem::path, std::string> application_folder(const std::filesystem::path& executable);

// A new folder is acceptable when it carries the marker and an executable.
std::expected<void, std::string> check_new_folder(const std::filesystem::path& folder);

// A fresh, empty work folder beside `folder` (same file system), e.g. "<parent>/.orbela-update-orbela-Xy12ab".
std::expected<std::filesystem::path, std::string> make_work_folder(const std::filesystem::path& folder);

// Puts `replacement` (inside a work folder beside `folder`) in the place of `folder`, then removes the
// old folder and refreshes the new one's modification time. The old folder stays in place when the
// exchange fails.
std::expected<void, std::string> swap_in(const std::filesystem::path& folder, const std::filesystem::path& replacement);

// Copies `source` into a fresh work folder beside `folder`, then swaps it in. This is what runs with
// administrator rights when the user cannot write the application folder's parent.
std::expected<void, std::string> copy_and_swap_in(const std::filesystem::path& folder, const std::filesystem::path& source);

// Removes work folders that an interrupted update left beside `folder`.
void remove_leftovers(const std::filesystem::path& folder);

}  // namespace orbela::update
