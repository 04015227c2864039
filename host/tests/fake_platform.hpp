/*
 * Lets service tests drive a real host and bridge without a desktop. The fake platform records
 * what services ask of it, answers from public fields that a test sets beforehand, and holds
 * main-thread tasks and event callbacks until the test runs them. TestHost joins it to a host, and
 * invoke passes a message through the bridge and hands back the reply.
 */
#pragma once
// A recording stand-in for the platform backend, for unit tests of the host services.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <boost/json/value.hpp>

#include "app/context.hpp"
#include "app/host.hpp"
#include "bridge/bridge.hpp"
#include "services/host_platform.hpp"

namespace orbela::testing {

// Methods not overridden here keep the behaviour of HostPlatform.
class FakePlatform : public services::HostPlatform {
 public:
  // Holds its own copies, since deliver receives views and references that need not last beyond
  // the call.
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

  // Records the URL even when set to fail, and calls done before returning, so tests need not
  // wait.
  void open_url(const std::string& url, std::function<void(std::expected<void, std::string>)> done) override {
    opened.push_back(url);
    if (open_error) done(std::unexpected(*open_error));
    else done({});
  }
  // Accepts any label, unlike window_state below, which knows only "main".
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
    // The queue is emptied before anything runs, so a task that posts another can't disturb this
    // loop. The new task waits for the next call, which lets a test step through chained work one
    // round at a time.
    auto tasks = std::move(main_tasks);
    main_tasks.clear();
    for (auto& t : tasks) t();
  }
  // Tests that need a real installation on disk must set their own path.
  std::string executable = "/nonexistent/orbela";
  std::string executable_path() const override { return executable; }

  services::WindowState window;
  std::expected<services::WindowState, std::string> window_state(std::string_view label) override {
    if (label != "main") return std::unexpected(std::string("no window"));
    return window;
  }
  std::vector<services::MonitorInfo> screens;
  std::vector<services::MonitorInfo> monitors() override { return screens; }
  // The first screen counts as primary; with no screens there is none.
  std::optional<std::size_t> primary_monitor() override {
    return screens.empty() ? std::nullopt : std::optional<std::size_t>(0);
  }

  std::map<std::string, std::string> folders;  // user_directory by kind
  std::expected<std::string, std::string> user_directory(std::string_view kind) override {
    auto it = folders.find(std::string(kind));
    if (it == folders.end()) return std::unexpected("no " + std::string(kind) + " folder");
    return it->second;
  }

  std::vector<std::string> revealed;
  std::optional<std::string> reveal_error;
  // Works like open_url: the path is recorded first, then done is called at once with success or
  // with reveal_error.
  void reveal_item(const std::string& path, std::function<void(std::expected<void, std::string>)> done) override {
    revealed.push_back(path);
    if (reveal_error) done(std::unexpected(*reveal_error));
    else done({});
  }

  // Decodes the test format "IMG" width height: an image of that size, every pixel (1, 2, 3, 255).
  std::expected<services::Image, std::string> decode_image(std::span<const std::uint8_t> bytes) override {
    // Each dimension is a single byte, so at most 255. "IMG" followed by bytes 2 and 3 gives a 2
    // by 3 image: 6 pixels, 24 bytes of rgba.
    if (bytes.size() != 5 || bytes[0] != 'I' || bytes[1] != 'M' || bytes[2] != 'G')
      return std::unexpected(std::string("not an image"));
    services::Image image{bytes[3], bytes[4], {}};
    for (std::size_t i = 0; i < std::size_t{image.width} * image.height; ++i) image.rgba.insert(image.rgba.end(), {1, 2, 3, 255});
    return image;
  }

  std::optional<services::MenuEntry> menu_bar;
  // Shared by the menu bar and popup menus, so it holds the callback of whichever was set last. A
  // test calls it to act as the user choosing an entry.
  services::MenuActivated menu_activated;
  int menu_bar_updates = 0;
  std::expected<void, std::string> set_menu_bar(const std::optional<services::MenuEntry>& menu,
                                                services::MenuActivated activated) override {
    // Counts every call, even one that sets an identical menu, so tests can detect needless
    // updates.
    ++menu_bar_updates;
    menu_bar = menu;
    menu_activated = std::move(activated);
    return {};
  }
  std::optional<services::MenuEntry> popped_up;
  std::optional<services::Point> popped_up_at;
  std::expected<void, std::string> popup_menu(std::string_view, const services::MenuEntry& menu,
                                              std::optional<services::Point> at, services::MenuActivated activated) override {
    popped_up = menu;
    popped_up_at = at;
    menu_activated = std::move(activated);
    return {};
  }

  // Only changes what can_notify reports; show_notification still records and succeeds when this
  // is false.
  bool notifications_available = true;  // can_notify
  std::vector<services::Notification> notifications;  // shown, in order
  std::vector<std::string> withdrawn;
  services::NotificationClicked notification_clicked;
  bool can_notify() const override { return notifications_available; }
  std::expected<void, std::string> show_notification(const services::Notification& n,
                                                     services::NotificationClicked clicked) override {
    notifications.push_back(n);
    // Only the latest callback is kept, so a simulated click goes to the handler passed with the
    // last notification.
    notification_clicked = std::move(clicked);
    return {};
  }
  // Notes the id but leaves the notifications list alone, which therefore remains a full history
  // of what was shown.
  std::expected<void, std::string> withdraw_notification(std::string_view id) override {
    withdrawn.emplace_back(id);
    return {};
  }
};

// The host with no assets, the fake platform and the given services: what a service's unit test needs.
struct TestHost {
  static inline const assets::AssetTable no_assets{{}, {}};
  // The order of these members matters: host is built from context and platform, so it must be
  // declared after them, and it is then also destroyed before them.
  app::GeneratedContext context = app::build_generated_context(no_assets);
  FakePlatform platform;
  app::Host host{context, platform};
  bridge::Result call(std::string_view message);
};

// Sends one message from the main window's page and returns the reply.
inline bridge::Result invoke(const app::Host& host, std::string_view message, std::string origin = "app://orbela") {
  std::optional<bridge::Result> out;
  host.bridge().handle(message, {"main", std::move(origin), true}, [&](bridge::Result r) { out = std::move(r); });
  return out.value_or(bridge::fail(bridge::ErrorKind::Failed, "no reply"));
}

inline bridge::Result TestHost::call(std::string_view message) { return invoke(host, message); }

}  // namespace orbela::testing
