#pragma once
// The window, web view, folder, image, file-manager and menu operations, done with GTK, GDK, GIO and WebKit.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <map>
#include <set>
#include <string>

#include "services/host_platform.hpp"

namespace orbela::platform::gtk {

services::WindowState read_window(GtkWindow* window);
std::vector<services::MonitorInfo> list_monitors();
std::optional<std::size_t> primary_monitor_index();
std::optional<std::size_t> monitor_index_of(GtkWindow* window);
std::expected<services::Point, std::string> pointer_position();
void toggle_maximized(GtkWindow* window);
std::pair<services::Point, services::Size> view_bounds(GtkWindow* window, WebKitWebView* view);
void toggle_inspector(WebKitWebView* view);
// "home", "data", "documents" … as GLib knows them; `executable` is the running program's path.
std::expected<std::string, std::string> user_folder(std::string_view kind, const std::string& executable);
// org.freedesktop.FileManager1.ShowItems on the session bus; without a file manager there, the
// folder holding the item is opened with the desktop's default handler instead.
void reveal_in_file_manager(const std::string& path, std::function<void(std::expected<void, std::string>)> done);
std::expected<services::Image, std::string> decode_with_pixbuf(std::span<const std::uint8_t> bytes);

// Turns menu entries into GMenu models whose items activate actions of the application.
class MenuPresenter {
 public:
  explicit MenuPresenter(GtkApplication* application) : application_(application) {}
  ~MenuPresenter();
  MenuPresenter(const MenuPresenter&) = delete;
  MenuPresenter& operator=(const MenuPresenter&) = delete;

  void set_view(WebKitWebView* view) { view_ = view; }
  std::expected<void, std::string> set_menu_bar(const std::optional<services::MenuEntry>& menu, services::MenuActivated activated);
  std::expected<void, std::string> popup(GtkWindow* window, const services::MenuEntry& menu,
                                         std::optional<services::Point> at, services::MenuActivated activated);

 private:
  struct Actions {
    std::string prefix;
    std::set<std::string> names;
    services::MenuActivated activated;
  };
  GMenu* build(const services::MenuEntry& menu, Actions& actions);
  void clear(Actions& actions);
  void drop_popup();

  GtkApplication* application_;
  WebKitWebView* view_ = nullptr;
  Actions bar_{"bar-", {}, {}};
  Actions popup_{"popup-", {}, {}};
  GtkWidget* popup_menu_ = nullptr;
};

// Desktop notifications through GApplication (GNotification): each one's default action is the application's
// action "notification-clicked" with the notification's id.
class NotificationPresenter {
 public:
  explicit NotificationPresenter(GtkApplication* application);
  ~NotificationPresenter();
  NotificationPresenter(const NotificationPresenter&) = delete;
  NotificationPresenter& operator=(const NotificationPresenter&) = delete;

  // The application is the primary instance on the session bus, and a notification service runs there (or can
  // be started by the bus).
  bool available() const;
  void show(const services::Notification& notification, services::NotificationClicked clicked);
  void withdraw(std::string_view id);

 private:
  static void on_clicked(GSimpleAction*, GVariant* parameter, gpointer self);

  GtkApplication* application_;
  services::NotificationClicked clicked_;
};

}  // namespace orbela::platform::gtk
