#pragma once
// A recording stand-in for the platform backend, for unit tests of the host services.

#include <optional>
#include <string>
#include <vector>

#include <boost/json/value.hpp>

#include "app/host.hpp"
#include "bridge/bridge.hpp"
#include "services/host_platform.hpp"

namespace orbela::testing {

class FakePlatform : public services::HostPlatform {
 public:
  struct Delivery {
    std::string window;
    std::uint64_t callback;
    boost::json::value payload;
  };

  std::vector<std::string> opened;
  std::optional<std::string> open_error;  // makes open_url fail with this message
  std::vector<std::string> focused;
  int restarts = 0;
  std::vector<Delivery> delivered;

  void open_url(const std::string& url, std::function<void(std::expected<void, std::string>)> done) override {
    opened.push_back(url);
    if (open_error) done(std::unexpected(*open_error));
    else done({});
  }
  std::expected<void, std::string> focus_window(std::string_view label) override {
    focused.emplace_back(label);
    return {};
  }
  void restart() override { ++restarts; }
  void deliver(std::string_view window, std::uint64_t callback, const boost::json::value& payload) override {
    delivered.push_back({std::string(window), callback, payload});
  }
  std::string host_version() const override { return "2.50.0"; }
  std::vector<std::function<void()>> main_tasks;  // run by run_main_tasks
  void run_on_main(std::function<void()> task) override { main_tasks.push_back(std::move(task)); }
  void run_main_tasks() {
    auto tasks = std::move(main_tasks);
    main_tasks.clear();
    for (auto& t : tasks) t();
  }
  std::string executable = "/nonexistent/orbela";
  std::string executable_path() const override { return executable; }
};

// Sends one message from the main window's page and returns the reply.
inline bridge::Result invoke(const app::Host& host, std::string_view message, std::string origin = "app://orbela") {
  std::optional<bridge::Result> out;
  host.bridge().handle(message, {"main", std::move(origin), true}, [&](bridge::Result r) { out = std::move(r); });
  return out.value_or(bridge::fail(bridge::ErrorKind::Failed, "no reply"));
}

}  // namespace orbela::testing
