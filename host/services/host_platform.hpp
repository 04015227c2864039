#pragma once
// What the host services need from the platform backend (GTK here; a macOS backend would be a sibling).

#include <boost/json/value.hpp>

#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <string_view>

namespace orbela::services {

class HostPlatform {
 public:
  virtual ~HostPlatform() = default;

  // Hands the URL to the desktop's default handler; `done` runs once, on the main thread.
  virtual void open_url(const std::string& url, std::function<void(std::expected<void, std::string>)> done) = 0;
  // Raises the window and gives it the input focus.
  virtual std::expected<void, std::string> focus_window(std::string_view window_label) = 0;
  // Ends this process after the event loop has wound down and starts the application anew.
  virtual void restart() = 0;
  // Hands a JSON payload to a callback registered by the page in that window (see bridge/delivery.hpp).
  virtual void deliver(std::string_view window_label, std::uint64_t callback_id, const boost::json::value& payload) = 0;
  // The version of the web view the page runs in.
  virtual std::string host_version() const = 0;
  // Runs `task` on the main thread soon; callable from any thread.
  virtual void run_on_main(std::function<void()> task) = 0;
  // The running executable's path, as it was when the process started.
  virtual std::string executable_path() const = 0;
};

}  // namespace orbela::services
