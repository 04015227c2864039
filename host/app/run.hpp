#pragma once
// Start-up: services registered, the generated context built on its own thread, then the application.

#include <cstddef>
#include <expected>
#include <functional>
#include <string>

#include "app/context.hpp"
#include "app/host.hpp"
#include "assets/asset_table.hpp"

namespace orbela::app {

inline constexpr int kStartFailureStatus = 101;
inline constexpr std::size_t kContextStackSize = 8u * 1024u * 1024u;

struct StartOutcome {
  int status;
  std::string message;  // the line for standard error; empty when there is none
};

using ContextBuilder = std::function<GeneratedContext()>;
using ApplicationRunner = std::function<std::expected<int, std::string>(GeneratedContext)>;

// Builds the context on a thread with `stack_size` bytes of stack, waits for it, then runs the
// application. Every failure ends in status 101 with its message.
StartOutcome start(const ContextBuilder& build_context, const ApplicationRunner& run_application,
                   std::size_t stack_size = kContextStackSize);

// The platform backend: builds the window and the host from `builder` and runs the event loop.
using Backend = std::function<std::expected<int, std::string>(const HostBuilder& builder, GeneratedContext context,
                                                              int argc, char** argv)>;

// The host services in their order, and the setup step that registers the updater.
HostBuilder application_builder();

// The executable's one run operation; ends the process when the event loop ends.
[[noreturn]] void run(int argc, char** argv, const assets::AssetTable& assets, const Backend& backend);

}  // namespace orbela::app
