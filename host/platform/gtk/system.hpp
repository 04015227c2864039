#pragma once

#include <gio/gio.h>

#include <expected>
#include <functional>
#include <string>
#include <vector>

namespace orbela::platform::gtk {

// Opens the URL with the desktop's default handler for its scheme; `done` runs on the main thread.
void launch_default_for_uri(const std::string& uri, std::function<void(std::expected<void, std::string>)> done);

// Gives up the application's name on the session bus (so the next instance becomes the primary one)
// and replaces this process with the executable at `executable` (the path this process was started
// from, where an update puts its new version), started with `args`.
// Returns only when the new process could not be started.
std::string exec_self(GApplication* application, const std::string& executable, const std::vector<std::string>& args);

// The path of the running executable, resolved now.
std::string current_executable();

// Runs `task` on the main loop; callable from any thread.
void invoke_on_main(std::function<void()> task);

}  // namespace orbela::platform::gtk
