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
// and replaces this process with a new instance of the executable, started with `args`.
// Returns only when the new process could not be started.
std::string exec_self(GApplication* application, const std::vector<std::string>& args);

}  // namespace orbela::platform::gtk
