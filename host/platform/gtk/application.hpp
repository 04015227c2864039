#pragma once

#include <expected>
#include <string>

#include "app/context.hpp"
#include "app/host.hpp"

namespace orbela::platform::gtk {

// Builds the GTK application (single instance per bundle identifier, or its own instance with
// --automation), the host from `builder`, the main window and the setup step, then runs the event loop.
std::expected<int, std::string> run_application(const app::HostBuilder& builder, app::GeneratedContext context,
                                                int argc, char** argv);

}  // namespace orbela::platform::gtk
