#pragma once
// What the host services need from the platform backend (GTK here; a macOS backend would be a sibling).

#include <boost/json/value.hpp>

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orbela::services {

struct Point {
  double x = 0, y = 0;
};

struct Size {
  double width = 0, height = 0;
};

// A window as the platform sees it now. Positions and sizes in physical pixels.
struct WindowState {
  std::string title;
  std::string theme;  // "light" or "dark"
  Point inner_position, outer_position;
  Size inner_size, outer_size;
  double scale_factor = 1;
  bool always_on_top = false, closable = true, decorated = true, enabled = true, focused = false,
       fullscreen = false, maximizable = true, maximized = false, minimizable = true, minimized = false,
       resizable = true, visible = true;
};

// A monitor in physical pixels of the desktop's coordinate space.
struct MonitorInfo {
  std::string name;
  Point position;
  Size size;
  Point work_position;
  Size work_size;
  double scale_factor = 1;
};

struct Image {
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> rgba;  // width × height × 4 bytes, rows top to bottom
};

// A menu as the platform shows it: a tree of plain entries, rebuilt whenever the model changes.
struct MenuEntry {
  enum class Kind { Submenu, Item, Check, Separator };
  Kind kind = Kind::Item;
  std::uint32_t action = 0;  // reported back on activation
  std::string text;
  bool enabled = true;
  bool checked = false;
  std::string accelerator;  // GTK accelerator syntax ("<Primary><Shift>s"), or empty
  std::optional<Image> icon;
  std::string editing_command;  // run in the web view on activation: "Undo", "Copy", "SelectAll" …
  std::vector<MenuEntry> children;  // of a submenu
};

using MenuActivated = std::function<void(std::uint32_t action)>;

// A desktop notification as the platform shows it; `id` names it for replacing and withdrawing.
struct Notification {
  std::string id;
  std::string title;
  std::string body;
};

// The user activated (clicked) the notification with this id.
using NotificationClicked = std::function<void(const std::string& id)>;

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

  // The operations below answer a clear error naming what is missing on a platform that cannot do them.

  virtual std::expected<WindowState, std::string> window_state(std::string_view window_label) {
    return std::unexpected("the window's state cannot be read on this platform (\"" + std::string(window_label) + "\")");
  }
  // Every monitor, and the index of the primary one (none when the platform names none).
  virtual std::vector<MonitorInfo> monitors() { return {}; }
  virtual std::optional<std::size_t> primary_monitor() { return std::nullopt; }
  // The monitor showing most of the window.
  virtual std::optional<std::size_t> window_monitor(std::string_view /*window_label*/) { return std::nullopt; }
  virtual std::expected<Point, std::string> cursor_position() {
    return std::unexpected(std::string("the cursor position cannot be read on this platform"));
  }
  virtual std::expected<void, std::string> toggle_maximize(std::string_view /*window_label*/) {
    return std::unexpected(std::string("windows cannot be maximised on this platform"));
  }
  // The web view's place inside its window and its size, in physical pixels.
  virtual std::expected<std::pair<Point, Size>, std::string> webview_bounds(std::string_view /*window_label*/) {
    return std::unexpected(std::string("the web view's bounds cannot be read on this platform"));
  }
  virtual std::expected<void, std::string> toggle_devtools(std::string_view /*window_label*/) {
    return std::unexpected(std::string("this platform has no developer tools"));
  }
  // A folder of the user's: "home", "data", "config", "cache", "state", "runtime", "temp", "desktop",
  // "documents", "downloads", "music", "pictures", "public", "templates", "videos", "fonts".
  virtual std::expected<std::string, std::string> user_directory(std::string_view kind) {
    return std::unexpected("the folder \"" + std::string(kind) + "\" is not known on this platform");
  }
  // Shows the file or folder selected in the file manager; `done` runs once, on the main thread.
  virtual void reveal_item(const std::string& /*path*/, std::function<void(std::expected<void, std::string>)> done) {
    done(std::unexpected(std::string("this platform has no file manager to reveal items in")));
  }
  // PNG, JPEG, GIF, BMP, ICO … as the platform's image loaders read them.
  virtual std::expected<Image, std::string> decode_image(std::span<const std::uint8_t> /*bytes*/) {
    return std::unexpected(std::string("images cannot be decoded on this platform"));
  }
  // Shows `menu` (its children are the bar's entries) as the application's menu bar; nullopt removes it.
  virtual std::expected<void, std::string> set_menu_bar(const std::optional<MenuEntry>& /*menu*/,
                                                        MenuActivated /*activated*/) {
    return std::unexpected(std::string("this platform has no menu bar"));
  }
  // Pops up `menu` over the window, at `at` (logical pixels inside the window) or at the pointer.
  virtual std::expected<void, std::string> popup_menu(std::string_view /*window_label*/, const MenuEntry& /*menu*/,
                                                      std::optional<Point> /*at*/, MenuActivated /*activated*/) {
    return std::unexpected(std::string("menus cannot be popped up on this platform"));
  }
  // The platform can show desktop notifications now (it has a notification service to hand them to).
  virtual bool can_notify() const { return false; }
  // Shows `notification`, replacing a shown one with the same id; `clicked` runs on the main thread when the
  // user activates any notification shown this way.
  virtual std::expected<void, std::string> show_notification(const Notification& /*notification*/,
                                                             NotificationClicked /*clicked*/) {
    return std::unexpected(std::string("desktop notifications cannot be shown on this platform"));
  }
  // Takes the notification with this id away, if it is still shown.
  virtual std::expected<void, std::string> withdraw_notification(std::string_view /*id*/) {
    return std::unexpected(std::string("desktop notifications cannot be withdrawn on this platform"));
  }
};

}  // namespace orbela::services
